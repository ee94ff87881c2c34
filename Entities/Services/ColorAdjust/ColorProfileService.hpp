#pragma once
#include <optional>
#include <vector>

#include "Entities/ColorAdjust/ColorProfile.hpp"
#include "Entities/Common/FileURL.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Reads and sets displays' colour profiles. One shared instance, called on the main thread.
class ColorProfileService {
 public:
  virtual ~ColorProfileService() = default;

  // The installed display profiles in the platform's order, unsorted and possibly repeated.
  virtual std::vector<ColorProfile> installedProfiles() const = 0;
  // The display's custom profile; nothing for its factory profile or when it cannot be read.
  virtual std::optional<FileURL> customProfile(DisplayID display) const = 0;
  // Gives the display that custom profile, or its factory profile without one; true when the
  // platform accepted the change.
  virtual bool setProfile(const std::optional<FileURL>& profile, DisplayID display) = 0;
};

}  // namespace tarnivox
