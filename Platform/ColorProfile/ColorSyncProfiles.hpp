#pragma once
// On Linux: the simulated desk's colour profiles, still used there; nothing talks to colord.
// Display colour profiles through the colour-management framework: the installed display
// profiles, and each display's custom profile read, set and cleared. Nothing is kept between
// calls. A custom profile counts only as the file URL of a readable profile: anything else in
// the device's entries reads as absent and is refused when set.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/ColorAdjust/ColorProfileService.hpp"
#include "System/ColorSync/ColorSync.hpp"

namespace tarnivox {

class ColorSyncProfiles : public ColorProfileService {
 public:
  explicit ColorSyncProfiles(DeskState& desk) : colorSync_(desk) {}

  std::vector<ColorProfile> installedProfiles() const override;
  std::optional<FileURL> customProfile(DisplayID display) const override;
  // A set writes the profile under every entry that reading consults (the alias and the
  // device's default profile id), so that a read after a successful set gives it back.
  bool setProfile(const std::optional<FileURL>& profile, DisplayID display) override;

 private:
  Logger logger_{"ColorProfile"};
  ColorSync colorSync_;
};

}  // namespace tarnivox
