#pragma once
// Virtual displays of the simulated desk: a display object made from a descriptor is online
// while the object lives; settings give it its modes. Its four classes can be missing
// ("CGVirtualDisplay", "CGVirtualDisplayDescriptor", "CGVirtualDisplaySettings",
// "CGVirtualDisplayMode"), and the desk can refuse creation or settings.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

struct VirtualDisplayDescriptor {
  std::string name;
  std::uint32_t maxPixelsWide = 0;
  std::uint32_t maxPixelsHigh = 0;
  Size sizeInMillimeters;
  std::uint32_t vendorID = 0;
  std::uint32_t productID = 0;
  std::uint32_t serialNum = 0;
};

struct VirtualDisplayMode {
  std::uint32_t width = 0;  // pixels
  std::uint32_t height = 0;
  double refreshRate = 0;
};

struct VirtualDisplaySettings {
  bool hiDPI = false;
  std::vector<VirtualDisplayMode> modes;
};

class VirtualDisplayObject {
 public:
  VirtualDisplayObject(DeskState& desk, DisplayID display) : desk_(desk), display_(display) {}
  // The display leaves the desk with its object.
  ~VirtualDisplayObject();
  VirtualDisplayObject(const VirtualDisplayObject&) = delete;
  VirtualDisplayObject& operator=(const VirtualDisplayObject&) = delete;

  DisplayID displayID() const { return display_; }
  // Gives the display these modes: with hiDPI, a HiDPI mode of half the points for each size,
  // followed by a plain mode of each size; false when the desk refuses them or there are none.
  bool applySettings(const VirtualDisplaySettings& settings);

 private:
  DeskState& desk_;
  DisplayID display_;
};

class VirtualDisplayFacility {
 public:
  explicit VirtualDisplayFacility(DeskState& desk) : desk_(desk) {}
  bool hasClass(const std::string& name) const;
  // A new display, online at once; nothing when the desk refuses.
  std::unique_ptr<VirtualDisplayObject> create(const VirtualDisplayDescriptor& descriptor);

  // The vendor number of the virtual displays Tarnivox makes.
  static constexpr std::uint32_t virtualVendor = 45917;

 private:
  // The desk's remembered arrangements for the virtual displays now live (under the desk's
  // lock); answers the journal lines to record once the lock is released.
  std::vector<std::string> applyRemembered(Desk& desk, std::map<DisplayID, std::uint32_t>& notices);

  DeskState& desk_;
};

}  // namespace tarnivox
