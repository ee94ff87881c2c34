/*
 * Answers capture requests from the display list, which is asked for anew on each call, so no
 * geometry is cached here. `aim` turns a filter and configuration into the output, place and
 * rectangle to capture, or a reason for refusal. `makeStream` passes on `alive_` and `streams_`,
 * and `displaysChanged` walks that list to aim the streams again.
 */
#include "Linux/Capture/WlrScreenCapture.hpp"

#include <algorithm>
#include <cmath>

#include "Linux/Wayland/WaylandConnection.hpp"

namespace tarnivox {

bool WlrScreenCapture::offeredBy(const WaylandConnection& connection) {
  return !connection.globals(managerInterface).empty();
}

WlrScreenCapture::WlrScreenCapture(std::string socket, Displays displays)
    : socket_(std::move(socket)), displays_(std::move(displays)) {}

// Reset in the body, before the members are destroyed, so the token goes while `streams_` still
// exists.
WlrScreenCapture::~WlrScreenCapture() { alive_.reset(); }

ShareableContent WlrScreenCapture::shareableContent(bool) const {
  ShareableContent content;
  for (const auto& display : displays_())
    content.displays.push_back({display.id, static_cast<std::int64_t>(display.frame.width()),
                                static_cast<std::int64_t>(display.frame.height()), display.frame});
  return content;
}

std::vector<WindowListEntry> WlrScreenCapture::windowList(bool) const { return {}; }

std::optional<std::pair<std::int64_t, std::int64_t>> WlrScreenCapture::pixelSize(DisplayID display) const {
  for (const auto& shown : displays_())
    if (shown.id == display) return std::pair<std::int64_t, std::int64_t>{shown.pixelWidth, shown.pixelHeight};
  return std::nullopt;
}

std::optional<WlrCaptureStream::Aim> WlrScreenCapture::aim(const CaptureContentFilter& filter,
                                                          const CaptureConfiguration& configuration,
                                                          std::string& why) const {
  // A set `includedWindows` is refused even when it names no window.
  if (!filter.excludedWindows.empty() || filter.includedWindows) {
    why = std::string(cannotLeaveWindowsOut);
    return std::nullopt;
  }
  // Kept in a local because `display` points into it until the end.
  const auto all = displays_();
  const auto display = std::find_if(all.begin(), all.end(), [&](const Display& d) { return d.id == filter.display; });
  if (display == all.end()) {
    why = "The display is not available for capture";
    return std::nullopt;
  }
  WlrCaptureStream::Aim aim;
  aim.output = display->output;
  aim.position = QPoint(static_cast<int>(std::lround(display->frame.minX())),
                        static_cast<int>(std::lround(display->frame.minY())));
  // Rounded to whole points: a width of 1706.67 becomes 1707.
  aim.points = QSize(static_cast<int>(std::lround(display->frame.width())),
                     static_cast<int>(std::lround(display->frame.height())));
  if (configuration.sourceRect) {
    const auto& source = *configuration.sourceRect;
    // The rectangle counts from the display's own corner: on a display 1920 wide placed at x 1920,
    // a source at x 100 is inside. One partly outside passes unclipped.
    if (!source.intersects(Rect(0, 0, display->frame.width(), display->frame.height()))) {
      why = "The capture rectangle is outside the display";
      return std::nullopt;
    }
    aim.sourceRect = source;
    aim.sourcePixels = QSize(static_cast<int>(configuration.width), static_cast<int>(configuration.height));
  }
  return aim;
}

std::unique_ptr<CaptureStream> WlrScreenCapture::makeStream(const CaptureContentFilter& filter,
                                                            const CaptureConfiguration& configuration) {
  return makeListedStream(*this, alive_, streams_, socket_, filter, configuration);
}

void WlrScreenCapture::displaysChanged() {
  // Walks a copy, so a change to `streams_` during `reaim` cannot invalidate the loop.
  for (auto* stream : std::vector<WlrCaptureStream*>(streams_)) stream->reaim();
}

}  // namespace tarnivox
