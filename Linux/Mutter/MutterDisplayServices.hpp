#pragma once
// The display services of a GNOME Wayland session over GNOME's compositor's display
// configuration, each change one ApplyMonitorsConfig built from the whole current state with only
// the asked change in it (MutterChange):
//
// - arrangement: frames are the logical monitors' places in Mutter's layout coordinates with the
//   main display's top-left corner as the origin; moving displays puts the logical monitors there
//   (their mirrors with them) and makes the one that ends at the origin the primary one. Mutter
//   takes only logical monitors that touch; a layout that does not is refused by Mutter and
//   reported. A display mirrors another by joining its logical monitor at a size all of them offer;
//   it stops by taking a logical monitor of its own right of the others. Changes for the session
//   only go out as "temporary" and are not kept in Mutter's monitors.xml; the others as
//   "persistent".
// - rotation: the logical monitor's transform, turning the picture the same way as RandR does for
//   the same angle; the built-in panel is not turned (as on X11). A rotation waiting for the user
//   to keep it, and its going back, go out as "temporary"; keeping it sends the configuration as
//   it stands again as "persistent", so that Mutter's monitors.xml holds only what the user kept.
// - switching off and on: a display goes off by being left out, for this session; it comes back
//   with the mode, scale, transform and primary flag it had when it went off here, right of the
//   others (its preferred mode and scale when nothing is known). The last display never goes off.
//   No HDR.
//
// While Mutter takes no changes from us (ApplyMonitorsConfigAllowed false), every change is
// refused and the services say they are not supported.

#include <map>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Linux/Mutter/MutterDisplayRepository.hpp"

namespace tarnivox {

class MutterArrangementService : public DisplayArrangementService {
 public:
  explicit MutterArrangementService(MutterDisplayRepository& repository) : repository_(repository) {}

  std::vector<DisplayPlacement> placements() const override;
  // Throws DisplayArrangementError with the status (MutterStatus).
  void apply(const std::map<DisplayID, Point>& origins, bool permanently) override;
  void setMirror(DisplayID display, std::optional<DisplayID> master) override;
  using DisplayArrangementService::apply;

 private:
  void report(const std::optional<MutterRefusal>& refusal, const std::string& action) const;

  MutterDisplayRepository& repository_;
  Logger logger_{"Arrangement"};
};

class MutterRotationService : public DisplayRotationService {
 public:
  explicit MutterRotationService(MutterDisplayRepository& repository) : repository_(repository) {}

  bool isSupported(DisplayID display) const override;
  std::int64_t rotation(DisplayID display) const override;
  void setRotation(std::int64_t degrees, DisplayID display) override;
  void setTemporaryRotation(std::int64_t degrees, DisplayID display) override;
  void keepRotation(DisplayID display) override;

 private:
  void turn(std::int64_t degrees, DisplayID display, MutterDisplayConfig::Method method);

  MutterDisplayRepository& repository_;
  Logger logger_{"Rotation"};
};

class MutterDisplayControl : public DisplayConnectionService, public NoHDRModes {
 public:
  explicit MutterDisplayControl(MutterDisplayRepository& repository) : repository_(repository) {}

  bool isSupported() const override { return repository_.isConfigurable(); }
  // Throws DisplayConnectionError: unsupported, or failed with the status (MutterStatus).
  void setEnabled(bool enabled, DisplayID display) override;
  DisplayID mainDisplay() const override;

 private:
  MutterDisplayRepository& repository_;
  std::map<DisplayID, MutterShown> off_;
  Logger logger_{"Mutter"};
};

}  // namespace tarnivox
