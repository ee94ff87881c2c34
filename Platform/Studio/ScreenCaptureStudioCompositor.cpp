/*
 * Runs a studio session: start builds the window and one capture stream per tile, then sets up the
 * pointer guard and the window sweep, and stop takes all of that down. A start waits several
 * times, and a stop, another start or destruction can happen during each wait. Two marks detect
 * this: generation_, which each stop raises, and alive_, whose weak copies expire with the object.
 * After a wait the expiry check comes first, because generation_ is itself a member and can't be
 * read once the object is gone. A stream that stops with an error ends the whole session and is
 * reported through onFailure.
 */
#include "Platform/Studio/ScreenCaptureStudioCompositor.hpp"

#include <cstdio>
#include <exception>
#include <set>

#include "Entities/Capture/CaptureSize.hpp"
#include "Platform/Capture/DisplayCaptureError.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

ScreenCaptureStudioCompositor::ScreenCaptureStudioCompositor(WindowServer& server, DeskScreenCapture& capture,
                                                             VideoFilterWindows& filters,
                                                             AccessibilityElements& accessibility, Clock& clock,
                                                             RowWorkers* workers)
    : server_(server), capture_(capture), filters_(filters), accessibility_(accessibility), clock_(clock),
      workers_(workers) {}

ScreenCaptureStudioCompositor::~ScreenCaptureStudioCompositor() {
  // Expires the weak copies first, so that a callback arriving while the monitor and streams are
  // taken down does nothing.
  alive_.reset();
  if (cursorMonitor_) server_.removePointerMonitor(*cursorMonitor_);
  for (const auto& stream : streams_) stream->stop();
}

QCoro::Task<void> ScreenCaptureStudioCompositor::start(DisplayID target, std::vector<StudioTileSource> tiles,
                                                       double refreshRate) {
  // Raises generation_, which cancels a start still waiting; the number read below therefore
  // belongs to this run alone.
  stop();
  if (!capture_.hasAccess()) throw DisplayCaptureError::noPermission();
  filters_.setStudioTarget(target);
  const std::int64_t run = generation_;
  std::weak_ptr<bool> alive = alive_;
  // This run's own streams. A later stop empties streams_, but a cancelled run must still be able
  // to reach what it started.
  std::vector<std::shared_ptr<DisplayStream>> own;
  std::exception_ptr failure;
  try {
    std::vector<DisplayID> sources;
    for (const auto& tile : tiles) sources.push_back(tile.source);
    const auto displays = co_await DisplayStream::findDisplays(capture_, clock_, sources);
    // The object is gone, so no member may be touched, not even to compare generation_.
    if (alive.expired()) co_return;
    if (generation_ != run) throw StudioStartCancelled();
    const auto screen = server_.screen(target);
    if (!screen) throw StudioCaptureError(target);

    window_ = std::make_unique<LayerWindow>(server_);
    window_->configure(windowLevel, collectionBehaviour, true, true);
    window_->setBackgroundColor(Qt::black);
    window_->setSharingType(WindowSharing::none);
    window_->setFrame(screen->frame, false);

    const std::int32_t fps = CaptureSize::frameRate(refreshRate);
    // The time between frames is the inverse of the rate: 60 frames a second give about 16.7 ms.
    frameInterval_ = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / fps));

    for (const auto& tile : tiles) {
      auto layer = std::make_shared<FrameLayer>();
      layer->frame = tile.frame;
      layer->gravity = FrameLayer::Gravity::resizeAspect;
      layer->cornerRadius = tileCornerRadius;
      window_->addLayer(layer);
      const auto& display = displays.at(tile.source);
      const auto pixels = capture_.pixelSize(tile.source).value_or(std::pair{display.width, display.height});
      // Pixels per point: a display 2880 pixels and 1440 points wide gives 2. The lower bound of 1
      // prevents a division by zero when the reported width is 0.
      const double scale = static_cast<double>(pixels.first) / static_cast<double>(std::max<std::int64_t>(display.width, 1));
      DisplayStream::Options options;
      options.frameInterval = frameInterval_;
      options.colorSpace = "sRGB";
      options.showsCursor = true;
      options.onStop = [this, alive](const std::string& reason) {
        if (!alive.expired()) streamDidStop(reason);
      };
      auto stream = std::make_shared<DisplayStream>(capture_, CaptureContentFilter{tile.source, {}, std::nullopt, scale},
                                                    std::to_string(tile.source), pixels.first, pixels.second, layer,
                                                    std::move(options), workers_);
      filters_.attach(*stream, target, false);
      // Stored before the wait below, so that a stop arriving while the stream is starting also
      // stops this one.
      streams_.push_back(stream);
      own.push_back(stream);
      log_.notice("Studio tile {} at {}×{}pt", tile.source, static_cast<std::int64_t>(tile.frame.width()),
                  static_cast<std::int64_t>(tile.frame.height()));
      co_await stream->start();
      if (alive.expired()) co_return;
      if (generation_ != run) throw StudioStartCancelled();
    }

    // The window is brought forward only after each tile's start has been awaited, so a start that
    // fails halfway doesn't cover the target.
    window_->orderFrontRegardless();
    std::vector<DisplayID> tileIDs;
    for (const auto& tile : tiles) tileIDs.push_back(tile.source);
    startCursorGuard(target, tileIDs);
    startWindowSweep();
    running_ = true;
    char rate[48];
    // A rate of zero or less is logged as 60; the text has six decimals, such as "60.000000".
    std::snprintf(rate, sizeof rate, "%f", refreshRate > 0 ? refreshRate : 60.0);
    log_.notice("Studio started on {}: {} tiles, {} Hz", target, tiles.size(), std::string(rate));
    co_return;
  } catch (...) {
    // The exception is kept for later because co_await isn't allowed inside a catch block, and the
    // clean-up below has to wait for streams.
    failure = std::current_exception();
  }
  if (alive.expired()) std::rethrow_exception(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    log_.notice("Studio start failed: {}", error.what());
  }
  // With the number unchanged, what stands is this run's and stop clears it. Otherwise a later
  // start may already own the window, the streams and the studio target, so only this run's own
  // streams are stopped again.
  if (generation_ == run) {
    stop();
  } else {
    for (const auto& stream : own) co_await stream->stopAgain();
  }
  std::rethrow_exception(failure);
}

// May be called at any time, also when nothing runs; the log line appears only if there was a
// window or a stream.
void ScreenCaptureStudioCompositor::stop() {
  // Makes a start that is waiting throw StudioStartCancelled when it resumes.
  ++generation_;
  const bool hadSomething = window_ != nullptr || !streams_.empty();
  for (const auto& stream : streams_) stream->stop();
  streams_.clear();
  if (window_) {
    window_->closeWindow();
    window_.reset();
  }
  if (cursorMonitor_) {
    server_.removePointerMonitor(*cursorMonitor_);
    cursorMonitor_.reset();
  }
  windowSweep_.reset();
  filters_.setStudioTarget(std::nullopt);
  running_ = false;
  if (hadSomething) log_.notice("Studio stopped");
}

void ScreenCaptureStudioCompositor::streamDidStop(const std::string& reason) {
  log_.notice("Studio stream stopped with error: {}", reason);
  // Stops before reporting, so the listener finds isRunning false and may start again without
  // meeting the old session.
  stop();
  if (onFailure) onFailure(reason);
}

bool ScreenCaptureStudioCompositor::isOnSomeDisplay(Point point) const {
  return DisplayServer(capture_.desk()).displayCountAt(point) > 0;
}

void ScreenCaptureStudioCompositor::startCursorGuard(DisplayID target, std::vector<DisplayID> tiles) {
  target_ = target;
  tiles_ = std::move(tiles);
  // The pointer may already be on the target here; guardCursor checks for that before it uses this
  // point.
  lastOutside_ = server_.mouseLocation();
  std::weak_ptr<bool> alive = alive_;
  cursorMonitor_ = server_.addPointerMonitor([this, alive](Point) {
    if (!alive.expired()) guardCursor();
  });
}

// Lets the pointer roam outside the target and remembers where it was. Once inside, it goes back
// to the last outside point, or to the centre of the first usable tile if that point is now on the
// target or on no display. Bounds are read anew on each move, so a changed display arrangement is
// respected. If no point qualifies, the pointer stays where it is.
void ScreenCaptureStudioCompositor::guardCursor() {
  const Point location = server_.mouseLocation();
  const DisplayServer displays(capture_.desk());
  const Rect bounds = displays.bounds(target_);
  if (!bounds.contains(location)) {
    lastOutside_ = location;
    return;
  }
  if (!bounds.contains(lastOutside_) && isOnSomeDisplay(lastOutside_)) {
    server_.warpPointer(lastOutside_);
    return;
  }
  for (const auto tile : tiles_) {
    const Point centre = displays.bounds(tile).center();
    if (!bounds.contains(centre) && isOnSomeDisplay(centre)) {
      // Remembered as the outside point, so the next entry returns here without another search.
      lastOutside_ = centre;
      server_.warpPointer(centre);
      return;
    }
  }
}

void ScreenCaptureStudioCompositor::startWindowSweep() {
  std::weak_ptr<bool> alive = alive_;
  windowSweep_ = clock_.repeat(sweepInterval, [this, alive] {
    if (!alive.expired()) moveWindowsOffTarget();
  });
}

// Works in two passes: the window list tells which processes have a window centred on the target,
// then Accessibility finds and moves those processes' windows.
void ScreenCaptureStudioCompositor::moveWindowsOffTarget() {
  const DisplayServer displays(capture_.desk());
  const Rect bounds = displays.bounds(target_);
  const std::int32_t own = ScreenCapture::processID();
  std::set<std::int32_t> owners;
  std::map<std::int32_t, std::string> names;
  for (const auto& entry : capture_.windowList(true)) {
    // Keeps ordinary windows (layer 0) of other processes; a window that merely overlaps the
    // target, with its centre elsewhere, is left alone.
    if (entry.layer != 0 || entry.ownerPID == own || !bounds.contains(entry.bounds.center())) continue;
    owners.insert(entry.ownerPID);
    names[entry.ownerPID] = entry.ownerName;
  }
  if (owners.empty()) return;
  if (!accessibility_.isProcessTrusted()) {
    // The flag limits this message to once per compositor, although the sweep repeats every two
    // seconds.
    if (!loggedNoAccessibility_) log_.notice("Studio: windows under the studio, no Accessibility to move them");
    loggedNoAccessibility_ = true;
    return;
  }
  if (tiles_.empty()) return;
  const DisplayID main = displays.mainDisplay();
  // Prefers the main display when it is one of the tiles, otherwise takes the first tile; tiles_
  // isn't empty here.
  const DisplayID destination = std::find(tiles_.begin(), tiles_.end(), main) != tiles_.end() ? main : tiles_.front();
  const Rect to = displays.bounds(destination);
  const double W = to.width(), H = to.height();
  const double T = capture_.desk().read([](const Desk& desk) { return desk.menuBar.height; });
  for (const auto pid : owners) {
    for (const auto window : accessibility_.windows(pid).value_or(std::vector<std::uint32_t>{})) {
      if (accessibility_.isMinimized(window).value_or(false) || accessibility_.isFullScreen(window).value_or(false)) continue;
      const auto position = accessibility_.position(window);
      const auto size = accessibility_.size(window);
      if (!position || !size) continue;
      // Checked again per window, because the process was chosen for one window and may have
      // others on different displays.
      if (!bounds.contains(Point{position->x + size->width / 2, position->y + size->height / 2})) continue;
      // Shrinks to what the tile can show below its menu bar: on a 1440 × 900 tile with a 25-point
      // bar, 1600 × 900 becomes 1440 × 875.
      const Size newSize{std::min(size->width, W), std::min(size->height, H - T)};
      if (!(newSize == *size)) accessibility_.setSize(window, newSize);
      // Keeps the window's offset from the target's corner, limited so that it fits the tile. On
      // that same tile, a 1000 × 600 window at offset (500, 10) lands at (440, 25): 1440 - 1000
      // limits x, and the menu bar's height raises y.
      const double dx = std::min(std::max(position->x - bounds.minX(), 0.0), std::max(W - newSize.width, 0.0));
      const double dy = std::min(std::max(position->y - bounds.minY(), T), std::max(H - newSize.height, T));
      accessibility_.setPosition(window, Point{to.minX() + dx, to.minY() + dy});
      const std::string& name = names[pid];
      log_.notice("Studio: moved a window of {} off the target onto tile {}", name.empty() ? "pid " + std::to_string(pid) : name,
                  destination);
    }
  }
}

}  // namespace tarnivox
