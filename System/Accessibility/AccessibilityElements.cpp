/*
 * Answers questions about other applications' windows, and moves them, directly on the desk's
 * capture window list. Trust is asked anew on each call, so revoking it takes effect at once.
 * Single-window reads go through attribute() and writes through edit(), which keep the trust check
 * and the lookup by id in one place.
 */
#include "System/Accessibility/AccessibilityElements.hpp"

#include <cstdio>

namespace tarnivox {

namespace {

// The pointer leads into the desk's own list, so copy what you need before the read callback ends.
const CaptureDesk::Window* deskWindow(const Desk& desk, std::uint32_t id) {
  for (const auto& window : desk.capture.windows)
    if (window.id == id) return &window;
  return nullptr;
}

std::string journalNumber(double value) {
  char text[32];
  // "%g" keeps six significant digits and drops trailing zeros: 100.0 gives "100" and 1234567
  // gives "1.23457e+06".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// A trusted caller gets an empty list for a process without windows; nullopt is kept for missing
// trust.
std::optional<std::vector<std::uint32_t>> AccessibilityElements::windows(std::int32_t pid) const {
  if (!isProcessTrusted()) return std::nullopt;
  return desk_.read([&](const Desk& desk) {
    std::vector<std::uint32_t> ids;
    for (const auto& window : desk.capture.windows)
      if (window.pid == pid) ids.push_back(window.id);
    return ids;
  });
}

// An empty result means either no trust or no such window; callers cannot tell the two apart. T is
// named explicitly by the callers, so the value is copied out of the desk.
template <class T, class Read>
std::optional<T> AccessibilityElements::attribute(std::uint32_t window, Read read) const {
  if (!isProcessTrusted()) return std::nullopt;
  return desk_.read([&](const Desk& desk) -> std::optional<T> {
    const auto* found = deskWindow(desk, window);
    if (found == nullptr) return std::nullopt;
    return read(*found);
  });
}

std::optional<bool> AccessibilityElements::isMinimized(std::uint32_t window) const {
  return attribute<bool>(window, [](const CaptureDesk::Window& w) { return w.minimized; });
}

std::optional<bool> AccessibilityElements::isFullScreen(std::uint32_t window) const {
  return attribute<bool>(window, [](const CaptureDesk::Window& w) { return w.fullScreen; });
}

std::optional<Point> AccessibilityElements::position(std::uint32_t window) const {
  return attribute<Point>(window, [](const CaptureDesk::Window& w) { return w.frame.origin; });
}

std::optional<Size> AccessibilityElements::size(std::uint32_t window) const {
  return attribute<Size>(window, [](const CaptureDesk::Window& w) { return w.frame.size; });
}

bool AccessibilityElements::edit(std::uint32_t window, const std::function<void(CaptureDesk::Window&)>& change,
                                 const std::string& journal) {
  if (!isProcessTrusted()) return false;
  // The change runs inside the modify callback, on the first window with this id, so it must be
  // short and must not keep the reference it is given.
  const bool found = desk_.modify([&](Desk& desk, auto&) {
    for (auto& w : desk.capture.windows)
      if (w.id == window) {
        change(w);
        return true;
      }
    return false;
  });
  // The caller builds the text before the outcome is known, so it is written only when a window
  // really changed.
  if (found) desk_.record(journal);
  return found;
}

// Moves the origin alone and leaves the size as it is. Window 7 moved to 100, 50.5 is journalled
// as "ax position 7 (100, 50.5)".
bool AccessibilityElements::setPosition(std::uint32_t window, Point position) {
  return edit(window, [&](CaptureDesk::Window& w) { w.frame.origin = position; },
              "ax position " + std::to_string(window) + " (" + journalNumber(position.x) + ", " + journalNumber(position.y) + ")");
}

bool AccessibilityElements::setSize(std::uint32_t window, Size size) {
  return edit(window, [&](CaptureDesk::Window& w) { w.frame.size = size; },
              "ax size " + std::to_string(window) + " " + journalNumber(size.width) + "x" + journalNumber(size.height));
}

}  // namespace tarnivox
