#pragma once
// Switching displays off and on through RandR: off frees the display's CRTC (the output stays
// connected and the display leaves the list as if unplugged); on gives the output a free CRTC
// again with the mode, place and rotation it had when it went off here (after a restart, its
// preferred mode to the right of the others), and makes it primary again when it was. Its place
// is kept beside a display that stayed on, so that it comes back where it stood next to the
// others though they moved meanwhile (the screen shifted to start at 0, 0 again); a place another
// display has taken meanwhile is left to it, and the display goes right of the others. The last
// display that is on never goes off. X has no HDR switch: HDR is never supported. On XWayland
// nothing can be switched.

#include <map>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"

namespace tarnivox {

class RandRDisplayControl : public DisplayConnectionService, public NoHDRModes {
 public:
  explicit RandRDisplayControl(RandRDisplayRepository& repository);

  bool isSupported() const override { return repository_.isConfigurable(); }
  // Throws DisplayConnectionError: unsupported, or failed with the status (RandRStatus).
  void setEnabled(bool enabled, DisplayID display) override;
  DisplayID mainDisplay() const override;
  // Logs, once the world uses this control, that XWayland switches nothing off.
  void sayWhyUnsupported() const;

 private:
  // What a display showed when it went off here.
  struct Shown {
    std::uint32_t crtc = 0;
    std::uint32_t mode = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t rotation = 1;
    bool primary = false;
    // The output of a display that stayed on, and where this one stood from its top left corner.
    std::uint32_t neighbour = 0;
    std::int32_t fromNeighbourX = 0;
    std::int32_t fromNeighbourY = 0;
  };
  void disable(DisplayID display);
  void enable(DisplayID display);

  RandRDisplayRepository& repository_;
  std::map<DisplayID, Shown> off_;
  Logger logger_{"RandR"};
};

}  // namespace tarnivox
