#pragma once
// Each display's modes gathered into resolution groups, the user's pinned resolutions per
// monitor, and switching a display to a mode. The views and the command executor pass the modes
// display: the display whose modes are listed and switched, which for a panel with HiDPI on is
// its backing display. Pins belong to the hardware key of the display id they are made on.
//
// Pins live under "pinnedResolutions" as a dictionary from hardware key to the list of pinned
// group ids, in the order they were pinned; a key never holds an empty list. Pins of monitors
// that are not connected, and ids no group has, stay and simply match nothing.
//
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/CustomResolution.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class DisplayModesModel : public QObject {
  Q_OBJECT

 public:
  using GroupMap = std::map<DisplayID, std::vector<ResolutionGroup>>;
  using PinMap = std::map<std::string, std::vector<std::string>>;

  static constexpr std::string_view pinnedKey = "pinnedResolutions";

  DisplayModesModel(DisplayRepository& repository, SettingsStore& defaults, QObject* parent = nullptr);

  // The groups of every display asked about, as its last refresh built them. Entries of
  // displays that left stay.
  const GroupMap& groups() const { return groups_; }
  // One display's groups; empty before its first refresh.
  const std::vector<ResolutionGroup>& groups(DisplayID display) const;
  const PinMap& pinned() const { return pinned_; }
  // The display's panel size in pixels as its last refresh read it; nothing before its first
  // refresh and when the display reports none.
  std::optional<PixelSize> panelPixels(DisplayID display) const;

  // Lists the display's modes (and reads its panel size) again.
  void refresh(DisplayID display);
  std::set<std::string> pinnedIDs(DisplayID display) const;
  // Pins the group on the display's monitor, or unpins it when it is pinned.
  void togglePin(const ResolutionGroup& group, DisplayID display);

  // Switches to the group's preferred mode (the current refresh rate when the group offers it)
  // unless the current mode already lies in the group. True when the display switched: false
  // when nothing needed switching and when the switch was refused (logged).
  bool select(const ResolutionGroup& group, const Display& display);
  // Switches to the mode unless it is the current one; true when the display switched.
  bool select(const DisplayMode& mode, const Display& display);

  // Switches each display to its group whose point density comes closest to the reference
  // display's current density. Needs the physical sizes: a display without a known size, or
  // with a side of zero or less, is left alone (and without the reference's, nothing happens).
  void alignScale(const std::vector<Display>& displays, const Display& reference);

  // ---- Hooks the composition root sets ------------------------------------------------------
  // After every switch that happened.
  std::function<void()> onApplied;
  // The user's custom resolutions of a display, and their removal.
  std::function<std::vector<CustomResolution>(DisplayID)> customResolutions = [](DisplayID) {
    return std::vector<CustomResolution>{};
  };
  std::function<void(const CustomResolution&, DisplayID)> removeCustomResolution;
  // A display's physical size in millimetres, when known.
  std::function<std::optional<Size>(DisplayID)> physicalSize = [](DisplayID) { return std::optional<Size>(); };
  // The display whose modes are switched for a display (its HiDPI backing, when it has one).
  std::function<Display(const Display&)> modesDisplay = [](const Display& display) { return display; };

 signals:
  void groupsChanged();
  void pinnedChanged();

 private:
  void loadPins();
  void storePins();

  DisplayRepository& repository_;
  SettingsStore& defaults_;
  GroupMap groups_;
  std::map<DisplayID, std::optional<PixelSize>> panelPixels_;
  PinMap pinned_;
  Logger logger_{"DisplayModes"};
};

}  // namespace tarnivox
