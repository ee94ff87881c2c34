#pragma once
// The displays of the Linux world: the X server's through RandR, or, without a display server,
// the DRM connectors' alone, with what the other facilities ask of a display (its EDID, its X
// output, the external ones for DDC/CI, the main one).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Entities/Common/Base64.hpp"
#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayInfoService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Entities/Services/Display/ReferenceModeService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Linux/DDC/I2CDevBus.hpp"
#include "Linux/KWin/KWinDisplays.hpp"
#include "Linux/Mutter/MutterDisplays.hpp"
#include "Linux/RandR/RandRDisplays.hpp"
#include "Linux/Windowing/WorldScreens.hpp"
#include "Linux/X11Gamma/X11GammaTables.hpp"

namespace tarnivox {

class Clock;
class DRMConnectorSnapshot;

// What the display server (or, without one, the kernel) gives of the displays: the list, what
// changes the configuration, and what the other facilities ask of a display.
struct DisplaySide {
  std::unique_ptr<DisplayRepository> repository;
  std::function<void(std::function<std::optional<std::string>(const std::string&)>)> nameDisplays;
  // What a hot-plug notice does to the list: a change event where the list may have changed.
  std::function<void()> announceChange;
  // One change event whatever the list holds, so that its observer wakes and ends at the quit.
  std::function<void()> endObservation;
  std::unique_ptr<DisplayArrangementService> arrangement;
  std::unique_ptr<DisplayRotationService> rotation;
  std::unique_ptr<DisplayRotationService> protectionRotation;
  std::unique_ptr<DisplayConnectionService> control;
  HDRModeService* hdr = nullptr;
  std::unique_ptr<ReferenceModeService> referenceModes;
  std::function<DisplayID()> mainDisplay;
  // The display's EDID as the display reports it.
  std::function<std::optional<Bytes>(DisplayID)> edid;
  // Whether a display is the built-in panel, for the backlight; unset: as the list says.
  std::function<bool(DisplayID)> isBuiltIn;
  // The external displays, for DDC/CI's match.
  I2CDevBus::DisplaySource externals;
  // The X output of a display, for gamma; unset without an X server.
  X11GammaTables::OutputOf outputOf;
  // The signal's format and underscan where the display server changes them; unset: none.
  std::unique_ptr<SignalFormatService> signalFormat;
  // Where a Wayland compositor lays the displays out, for the windows on XWayland; unset where
  // the X server's own outputs are the displays.
  WorldScreens::Displays screens;
};

// The hardware facts of a display: what its EDID says.
class EDIDDisplayInfo : public DisplayInfoService {
 public:
  explicit EDIDDisplayInfo(std::function<std::optional<Bytes>(DisplayID)> edid) : edid_(std::move(edid)) {}

  std::optional<DisplayHardwareInfo> info(DisplayID display) const override {
    const auto edid = edid_(display);
    if (!edid) return std::nullopt;
    return DisplayHardwareInfo(*edid, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  }
  std::optional<DisplayLink> link(DisplayID) const override { return std::nullopt; }

 private:
  std::function<std::optional<Bytes>(DisplayID)> edid_;
};

// The X server's displays; `x11` keeps the connection, its services move to the side.
DisplaySide x11Displays(RandRDisplays& x11);
// KWin's outputs; `kwin` keeps the connection, its services move to the side.
DisplaySide kwinDisplays(KWinDisplays& kwin);
// The displays of the connectors `connectors` reads.
DisplaySide drmDisplays(std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock);
// GNOME's compositor's displays, with the EDIDs of the connectors `connectors` reads; `mutter`
// keeps the client, its services move to the side.
DisplaySide mutterDisplays(MutterDisplays& mutter, std::shared_ptr<DRMConnectorSnapshot> connectors);

}  // namespace tarnivox
