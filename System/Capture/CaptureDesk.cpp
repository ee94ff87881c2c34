/*
 * Builds the capture part of a desk from its JSON file, starting from the struct's defaults, which
 * stay wherever a member is absent or null. Errors are handled at two levels: a bad window is
 * caught, described in the problems list and skipped, while a malformed "capture" or "dock", or a
 * "windows" that is no array, throws DecodingError to the caller.
 */
#include "System/Capture/CaptureDesk.hpp"

namespace tarnivox {

namespace {

Rect rectOf(const Json& value, const char* what) {
  if (!value.is_array() || value.size() != 4) throw DecodingError(std::string(what) + " must be [x, y, width, height]");
  Rect rect(json::decode<double>(value[0]), json::decode<double>(value[1]), json::decode<double>(value[2]),
            json::decode<double>(value[3]));
  // Written as !(x >= 0) because a comparison with NaN is false, so this form refuses NaN as well
  // as negative sizes. Infinity passes that test and needs the isfinite checks.
  if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !(rect.size.width >= 0) ||
      !(rect.size.height >= 0) || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
    throw DecodingError(std::string(what) + " must be finite with a size of at least 0");
  return rect;
}

CaptureDesk::Window parseWindow(const Json& value) {
  json::requireObject(value, "window");
  CaptureDesk::Window window;
  window.id = json::required<std::uint32_t>(value, "id");
  if (window.id == 0) throw DecodingError("window id 0 is no window");
  window.pid = json::required<std::int32_t>(value, "pid");
  window.app = json::optional<std::string>(value, "app").value_or("");
  const auto frame = value.find("frame");
  if (frame == value.end()) throw DecodingError("a window needs its \"frame\"");
  window.frame = rectOf(*frame, "\"frame\"");
  window.layer = json::optional<std::int32_t>(value, "layer").value_or(0);
  window.minimized = json::optional<bool>(value, "minimized").value_or(false);
  window.fullScreen = json::optional<bool>(value, "fullScreen").value_or(false);
  // The default follows the minimized flag, which therefore has to be read first: a minimized
  // window without "onScreen" counts as off screen.
  window.onScreen = json::optional<bool>(value, "onScreen").value_or(!window.minimized);
  window.title = json::optional<std::string>(value, "title").value_or("");
  window.bundleID = json::optional<std::string>(value, "bundleID");
  return window;
}

}  // namespace

CaptureDesk CaptureDesk::fromJson(const Json& root, std::vector<std::string>& problems) {
  CaptureDesk desk;
  if (const auto it = root.find("capture"); it != root.end() && !it->is_null()) {
    json::requireObject(*it, "capture");
    desk.access = json::optional<bool>(*it, "access").value_or(true);
    desk.grantsOnRequest = json::optional<bool>(*it, "grantsOnRequest").value_or(true);
  }
  if (const auto it = root.find("windows"); it != root.end() && !it->is_null()) {
    if (!it->is_array()) throw DecodingError("\"windows\" must be an array");
    // Counted by index so that a problem can name the entry's place in the file, as in "windows[2]
    // skipped: ...".
    for (std::size_t index = 0; index < it->size(); ++index) {
      try {
        auto window = parseWindow((*it)[index]);
        // The first window with an id wins. A skipped entry does not reserve its id, since just
        // the accepted windows are compared.
        const bool taken = std::any_of(desk.windows.begin(), desk.windows.end(),
                                       [&](const Window& other) { return other.id == window.id; });
        if (taken) throw DecodingError("window " + std::to_string(window.id) + " listed twice");
        desk.windows.push_back(std::move(window));
      } catch (const DecodingError& error) {
        problems.push_back("windows[" + std::to_string(index) + "] skipped: " + error.what());
      }
    }
  }
  if (const auto it = root.find("dock"); it != root.end() && !it->is_null()) {
    json::requireObject(*it, "dock");
    // Kept as raw JSON of whatever type, even null, whereas a null "bar" below counts as absent.
    if (const auto orientation = it->find("orientation"); orientation != it->end()) desk.dock.orientation = *orientation;
    desk.dock.pid = json::optional<std::int32_t>(*it, "pid");
    if (const auto bar = it->find("bar"); bar != it->end() && !bar->is_null()) desk.dock.bar = rectOf(*bar, "\"bar\"");
  }
  return desk;
}

}  // namespace tarnivox
