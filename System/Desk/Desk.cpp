/*
 * Finds displays by id and works out a display's place and shape from its current mode. bounds()
 * and hidesNotch() both start from current(), so with no usable current mode the size is zero and
 * the notch counts as not hidden. The pointers returned here point into the desk's own vectors and
 * last only until those change.
 */
#include "System/Desk/Desk.hpp"

#include <algorithm>

namespace tarnivox {

const Desk::Mode* Desk::Display::current() const {
  if (!currentMode) return nullptr;
  const auto it = std::find_if(modes.begin(), modes.end(), [&](const Mode& mode) { return mode.id == *currentMode; });
  return it == modes.end() ? nullptr : &*it;
}

Rect Desk::Display::bounds() const {
  const Mode* mode = current();
  double width = mode ? static_cast<double>(mode->width) : 0;
  double height = mode ? static_cast<double>(mode->height) : 0;
  if (rotation == 90 || rotation == 270) std::swap(width, height);
  return Rect(origin.x, origin.y, width, height);
}

bool Desk::Display::hidesNotch() const {
  const Mode* mode = current();
  if (!notch || !mode) return false;
  const auto hiDPI = [](const Mode& m) { return m.pixelWidth > m.width; };
  // With 1512 × 945 current and 1512 × 982 also listed, both HiDPI, the ratio is 945 / 982 =
  // 0.962, so the notch is hidden.
  return std::any_of(modes.begin(), modes.end(), [&](const Mode& taller) {
    if (taller.width != mode->width || hiDPI(taller) != hiDPI(*mode) || taller.height <= mode->height) return false;
    const double ratio = static_cast<double>(mode->height) / static_cast<double>(taller.height);
    return ratio >= 0.93 && ratio <= 0.985;
  });
}

Desk::Display* Desk::display(DisplayID id) {
  const auto it = std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.id == id; });
  return it == displays.end() ? nullptr : &*it;
}

const Desk::Display* Desk::display(DisplayID id) const { return const_cast<Desk*>(this)->display(id); }

bool Desk::isOnline(const Display& display) const { return display.enabled; }

}  // namespace tarnivox
