/*
 * Builds the list of displays that can be captured from the repository's current snapshot and
 * hands out streams aimed at one of them. The list is not cached: displays() runs anew for the
 * shareable content, a pixel size or an aim, so answers follow the latest snapshot. The caller
 * owns the stream it is given; the facility keeps a bare pointer so that displaysChanged() can aim
 * it again, and the stream's callbacks hold a weak token in case it outlives the facility.
 */
#include "Linux/Mutter/MutterScreenCapture.hpp"

#include <algorithm>

#include "Linux/Mutter/MutterDisplayRepository.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

MutterScreenCapture::MutterScreenCapture(QDBusConnection bus, const MutterDisplayRepository& displays,
                                         WindowServer* windows, PipeWireRemote pipeWire, PipeWireLibraryAccess library)
    : bus_(std::move(bus)),
      repository_(displays),
      windows_(windows),
      remote_(std::move(pipeWire)),
      library_(std::move(library)) {}

MutterScreenCapture::~MutterScreenCapture() { *alive_ = false; }

std::vector<MutterScreenCapture::Display> MutterScreenCapture::displays() const {
  std::vector<Display> found;
  const auto screen = repository_.snapshot();
  if (!screen || !screen->state) return found;
  for (const auto& [connector, id] : screen->ids) {
    const auto frame = screen->frame(connector);
    const auto* logical = screen->state->logicalOf(connector);
    const auto* monitor = screen->state->monitor(connector);
    const auto* mode = monitor ? monitor->current() : nullptr;
    // A connector is listed only with a frame, a logical monitor and a current mode; without the
    // mode, for one, there is no pixel size to give.
    if (!frame || !logical || !mode) continue;
    // The pixels start as the mode has them and are turned below: a 1920x1080 mode becomes
    // 1080x1920 under transform 1 and stays 1920x1080 under transform 2.
    Display display{id, connector, *frame, mode->width, mode->height};
    // Transforms 1 and 3 (and their flipped forms) stand the picture on its side.
    if (logical->transform % 2 == 1) std::swap(display.pixelWidth, display.pixelHeight);
    if (windows_ != nullptr)
      if (const auto shown = windows_->screen(id)) display.frame = shown->frame;
    found.push_back(display);
  }
  return found;
}

ShareableContent MutterScreenCapture::shareableContent(bool onScreenOnly) const {
  return contentOf(displays(), windowList(onScreenOnly));
}

std::vector<WindowListEntry> MutterScreenCapture::windowList(bool onScreenOnly) const {
  return windows_ != nullptr ? ownWindows(*windows_, onScreenOnly) : std::vector<WindowListEntry>();
}

std::optional<std::pair<std::int64_t, std::int64_t>> MutterScreenCapture::pixelSize(DisplayID display) const {
  for (const auto& shown : displays())
    if (shown.id == display) return std::pair{shown.pixelWidth, shown.pixelHeight};
  return std::nullopt;
}

std::optional<MutterCaptureStream::Aim> MutterScreenCapture::aim(const CaptureContentFilter& filter,
                                                                std::string& why) const {
  for (const auto& display : displays())
    if (display.id == filter.display) return MutterCaptureStream::Aim{display.connector, display.frame};
  why = "The display is not available for capture";
  return std::nullopt;
}

std::unique_ptr<CaptureStream> MutterScreenCapture::makeStream(const CaptureContentFilter& filter,
                                                               const CaptureConfiguration& configuration) {
  auto stream = std::make_unique<MutterCaptureStream>(
      bus_, remote_, library_, filter, configuration,
      [this, alive = std::weak_ptr<bool>(alive_)](const CaptureContentFilter& f,
                                                  std::string& why) -> std::optional<MutterCaptureStream::Aim> {
        // The token expires with the facility, so a stream that lives on gets a reason here and
        // `this` is not touched.
        if (!alive.lock()) {
          why = "Screen capture has ended";
          return std::nullopt;
        }
        return aim(f, why);
      });
  // Not owned: the entry stays until the stream reports itself gone through onGone, which takes it
  // out.
  streams_.push_back(stream.get());
  stream->onGone = [this, alive = std::weak_ptr<bool>(alive_), raw = stream.get()] {
    if (alive.lock()) std::erase(streams_, raw);
  };
  return stream;
}

void MutterScreenCapture::displaysChanged() {
  // A stream that goes during reaim() is erased from streams_ by its onGone; walking a copy keeps
  // the loop's iterators valid.
  for (auto* stream : std::vector<MutterCaptureStream*>(streams_)) stream->reaim();
}

std::unique_ptr<MutterScreenCapture> makeMutterScreenCapture(QDBusConnection bus,
                                                             const MutterDisplayRepository& displays,
                                                             WindowServer* windows) {
  return std::make_unique<MutterScreenCapture>(std::move(bus), displays, windows, PipeWireRemote::sessionDaemon());
}

}  // namespace tarnivox
