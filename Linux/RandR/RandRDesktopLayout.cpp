/*
 * Rearranges the CRTCs of a wanted layout so that the desktop holds together and starts at 0, 0.
 * CRTCs with the same origin are gathered into one Place, a main place is chosen, and each place
 * is marked as moved or not by comparing it with the old layout. Arrangement::settled works out
 * the new origins from that, and these are shifted and written back to the CRTCs of each place.
 */
#include "Linux/RandR/RandRDesktopLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Entities/Arrangement/DesktopSettling.hpp"

namespace tarnivox {

namespace {

// The CRTCs shown at one place, taking the room of the largest.
struct Place {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> crtcs;
};

bool shows(const RandRCrtcSetting& setting, std::uint32_t output) {
  return std::find(setting.outputs.begin(), setting.outputs.end(), output) != setting.outputs.end();
}

// A place X cannot hold stays past its limit, for the plan to refuse.
std::int32_t atMost32Bits(double value) {
  // The clamp comes before the cast because converting a double outside the 32-bit range is
  // undefined.
  return static_cast<std::int32_t>(std::clamp<double>(std::round(value), 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

RandRLayout settledLayout(const RandRLayout& from, RandRLayout to) {
  std::vector<Place> places;
  for (const auto& entry : to.crtcs) {
    const auto id = entry.first;
    const auto& setting = entry.second;
    // CRTCs that are off or have no known size take no room; they keep the position they came
    // with.
    if (!setting.isOn() || setting.width() == 0 || setting.height() == 0) continue;
    auto place = std::find_if(places.begin(), places.end(),
                              [&](const Place& p) { return p.x == setting.x && p.y == setting.y; });
    if (place == places.end()) place = places.insert(places.end(), Place{setting.x, setting.y, 0, 0, {}});
    place->width = std::max(place->width, setting.width());
    place->height = std::max(place->height, setting.height());
    place->crtcs.push_back(id);
  }
  if (places.empty()) return to;

  // The main display: the primary output's place, else the one at the screen's origin, else the first.
  const auto holds = [&](const Place& place, auto test) {
    return std::any_of(place.crtcs.begin(), place.crtcs.end(), [&](std::uint32_t crtc) { return test(crtc); });
  };
  // A primary of 0 means there is none, so the search finds nothing and the fallbacks below
  // decide.
  auto main = std::find_if(places.begin(), places.end(), [&](const Place& place) {
    return to.primary && holds(place, [&](std::uint32_t crtc) { return shows(to.crtcs.at(crtc), to.primary); });
  });
  if (main == places.end())
    main = std::find_if(places.begin(), places.end(), [](const Place& place) { return place.x == 0 && place.y == 0; });
  if (main == places.end()) main = places.begin();

  // Where the main display stood before, to tell which places the change moved.
  std::optional<std::pair<std::int64_t, std::int64_t>> mainBefore;
  // Uses the first CRTC of the main place that was already on. If none was, mainBefore stays empty
  // and positions are compared as they stand.
  for (const auto crtc : main->crtcs)
    if (const auto found = from.crtcs.find(crtc); !mainBefore && found != from.crtcs.end() && found->second.isOn())
      mainBefore = {found->second.x, found->second.y};
  // Compares offsets from the main display, so that shifting the whole desktop moves nothing. If
  // the main display goes from x = 0 to 1280 and another from 1920 to 3200, the offset is 1920
  // both times and the other has not moved. A CRTC that was off before counts as moved.
  const auto moved = [&](std::uint32_t crtc) {
    const auto found = from.crtcs.find(crtc);
    if (found == from.crtcs.end() || !found->second.isOn()) return true;
    const auto& now = to.crtcs.at(crtc);
    const auto [fromX, fromY] = mainBefore.value_or(std::pair<std::int64_t, std::int64_t>{0, 0});
    const auto [toX, toY] = mainBefore ? std::pair<std::int64_t, std::int64_t>{main->x, main->y}
                                       : std::pair<std::int64_t, std::int64_t>{0, 0};
    return found->second.x - fromX != now.x - toX || found->second.y - fromY != now.y - toY;
  };

  std::vector<Arrangement::SettlingDisplay> displays;
  for (std::size_t index = 0; index < places.size(); ++index) {
    const auto& place = places[index];
    // The index in `places` serves as the display's ID, which is how the origins returned are
    // matched to their CRTCs. One moved CRTC marks the whole place as moved.
    displays.push_back({static_cast<DisplayID>(index), Rect(place.x, place.y, place.width, place.height),
                        holds(place, moved)});
  }
  const auto origins = Arrangement::settled(displays, static_cast<DisplayID>(main - places.begin()));

  // X's screen starts at 0, 0.
  double left = std::numeric_limits<double>::infinity(), top = left;
  for (const auto& [index, origin] : origins) {
    left = std::min(left, origin.x);
    top = std::min(top, origin.y);
  }
  for (const auto& [index, origin] : origins) {
    for (const auto crtc : places[index].crtcs) {
      auto& setting = to.crtcs[crtc];
      // Subtracting the smallest origin brings the leftmost place to 0: origins of -1280 and 0
      // become 0 and 1280.
      setting.x = atMost32Bits(origin.x - left);
      setting.y = atMost32Bits(origin.y - top);
    }
  }
  return to;
}

}  // namespace tarnivox
