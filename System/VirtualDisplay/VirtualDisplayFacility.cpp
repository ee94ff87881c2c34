/*
 * Adds virtual displays to the simulated desk and takes them off again. Creation appends a display
 * to the desk's list under a fresh id, and the returned object keeps just that id and the desk, so
 * settings and destruction look the display up anew. Changes to the displays run inside a modify
 * call, which also gathers reconfiguration flags per display id. A new display can in turn set off
 * remembered mirroring or modes on displays already there.
 */
#include "System/VirtualDisplay/VirtualDisplayFacility.hpp"

#include <algorithm>
#include <array>

namespace tarnivox {

VirtualDisplayObject::~VirtualDisplayObject() {
  desk_.modify([&](Desk& desk, auto& notices) {
    // The removed flag is raised only if the display was still listed, so an entry that is already
    // gone gives no notice.
    if (std::erase_if(desk.displays, [&](const Desk::Display& d) { return d.id == display_; }) > 0)
      notices[display_] |= ReconfigurationFlag::removed;
    // Displays that mirrored this one would otherwise keep an id that is no longer listed; 0 ends
    // the mirroring. They get no flag of their own here.
    for (auto& display : desk.displays)
      if (display.mirrorOf == display_) display.mirrorOf = 0;
  });
}

bool VirtualDisplayObject::applySettings(const VirtualDisplaySettings& settings) {
  desk_.record("apply virtual display settings " + std::to_string(display_));
  return desk_.modify([&](Desk& desk, auto& notices) {
    auto* display = desk.display(display_);
    // All refusals come before the old modes are cleared, so a false answer leaves the display as
    // it was. The check for empty modes also guarantees that front() below has an element.
    if (!display || desk.refusesVirtualDisplaySettings || settings.modes.empty()) return false;
    const Desk::Mode* before = display->current();
    // A copy: the modes are listed anew below.
    const Desk::Mode previousMode = before ? *before : Desk::Mode{};
    const Desk::Mode* previous = before ? &previousMode : nullptr;
    display->modes.clear();
    std::int32_t id = 1;
    // A HiDPI display offers every size twice: as a HiDPI mode of half the points first, then
    // (after all of those) as a plain mode of as many points as pixels.
    const auto list = [&](std::int64_t divisor) {
      // The ids run on across both passes. Sizes 3840x2160 and 1920x1080 with HiDPI give id 1 with
      // 1920x1080 points, id 2 with 960x540, then the plain ids 3 and 4. The division is
      // whole-numbered, so an odd pixel size loses its half point.
      for (const auto& mode : settings.modes)
        display->modes.push_back({id++, mode.width / divisor, mode.height / divisor, mode.width, mode.height,
                                  mode.refreshRate, true, false});
    };
    if (settings.hiDPI && desk.virtualHiDPIModes) list(2);
    list(1);
    // The first listed mode is the fallback. The loop below replaces it when the earlier mode is
    // offered again, whatever its new id; the width in points tells a HiDPI mode from the plain
    // one with the same pixels.
    display->currentMode = display->modes.front().id;
    if (previous)
      for (const auto& mode : display->modes)
        if (mode.pixelWidth == previous->pixelWidth && mode.pixelHeight == previous->pixelHeight &&
            mode.refreshRate == previous->refreshRate && mode.width == previous->width) {
          display->currentMode = mode.id;
          break;
        }
    notices[display_] |= ReconfigurationFlag::setMode;
    return true;
  });
}

std::vector<std::string> VirtualDisplayFacility::applyRemembered(Desk& desk,
                                                                std::map<DisplayID, std::uint32_t>& notices) {
  std::vector<std::string> lines;
  std::vector<DisplayID> live;
  // The order of the desk's list decides which virtual display is the first, second and so on for
  // the arrangements below.
  for (const auto& display : desk.displays)
    if (display.madeAtRunTime && display.vendor == virtualVendor && desk.isOnline(display)) live.push_back(display.id);
  for (const auto& remembered : desk.rememberedArrangements) {
    // The count must match exactly: an arrangement for two virtual displays is skipped while one
    // is live, and again once there are three.
    if (remembered.whenVirtualDisplays != static_cast<int>(live.size())) continue;
    auto* display = desk.display(remembered.display);
    if (!display || !desk.isOnline(*display)) continue;
    if (remembered.mirrorsVirtual) {
      // The remembered number counts from 1, so 2 picks live[1]. A number outside the list skips
      // the whole entry, even if it also holds a mode.
      const int index = *remembered.mirrorsVirtual - 1;
      if (index < 0 || index >= static_cast<int>(live.size())) continue;
      display->mirrorOf = live[static_cast<std::size_t>(index)];
      notices[display->id] |= ReconfigurationFlag::mirror;
      lines.push_back("remembered arrangement: " + std::to_string(display->id) + " mirrors " +
                      std::to_string(display->mirrorOf));
    } else if (remembered.mode) {
      const bool listed = std::any_of(display->modes.begin(), display->modes.end(),
                                      [&](const Desk::Mode& mode) { return mode.id == *remembered.mode; });
      // Ids are dealt anew when settings are applied, so a remembered id may not exist; skipping
      // it keeps currentMode on a listed mode.
      if (!listed) continue;
      display->currentMode = *remembered.mode;
      notices[display->id] |= ReconfigurationFlag::setMode;
      lines.push_back("remembered arrangement: " + std::to_string(display->id) + " mode " +
                      std::to_string(*remembered.mode));
    }
  }
  return lines;
}

bool VirtualDisplayFacility::hasClass(const std::string& name) const {
  static constexpr std::array<std::string_view, 4> classes{"CGVirtualDisplay", "CGVirtualDisplayDescriptor",
                                                           "CGVirtualDisplaySettings", "CGVirtualDisplayMode"};
  return std::find(classes.begin(), classes.end(), name) != classes.end() && !desk_.isMissing(name);
}

std::unique_ptr<VirtualDisplayObject> VirtualDisplayFacility::create(const VirtualDisplayDescriptor& descriptor) {
  desk_.record("create virtual display " + descriptor.name);
  // The attempt is already journalled here, so refused creations show up too. No id is allocated
  // until both checks have passed.
  if (desk_.read([](const Desk& desk) { return desk.refusesVirtualDisplays; })) return nullptr;
  if (desk_.injectedFailure(ConfigurationStep::createVirtualDisplay)) return nullptr;
  const DisplayID id = desk_.allocateDisplayID();
  std::vector<std::string> remembered;
  desk_.modify([&](Desk& desk, auto& notices) {
    Desk::Display display;
    display.id = id;
    display.vendor = descriptor.vendorID;
    display.model = descriptor.productID;
    display.serial = descriptor.serialNum;
    display.screenName = descriptor.name;
    display.physicalSizeMM = descriptor.sizeInMillimeters;
    display.madeAtRunTime = true;
    double right = 0;
    // The new display goes to the right of everything online, with its top at 0. Displays spanning
    // 0 to 1440 and 1440 to 3360 put it at x 3360; with nothing right of 0 it sits at 0.
    for (const auto& other : desk.displays)
      if (desk.isOnline(other)) right = std::max(right, other.bounds().maxX());
    display.origin = {right, 0};
    desk.displays.push_back(display);
    notices[id] |= ReconfigurationFlag::added;
    // This must follow the push, because the new display itself can count among the live ones that
    // the arrangements are matched against.
    remembered = applyRemembered(desk, notices);
  });
  for (auto& line : remembered) desk_.record(std::move(line));
  return std::make_unique<VirtualDisplayObject>(desk_, id);
}

}  // namespace tarnivox
