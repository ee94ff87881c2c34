/*
 * Opens, tracks and closes picture-in-picture windows, one per source: a display, a single window,
 * or an application's windows on a display. The show methods look the source up in the current
 * screen content, build the window and a stream maker, and hand both to open, which records the
 * window in windows_ and starts its stream. A picture can be closed or replaced during a wait, so
 * resumed coroutines and callbacks check alive_ and windows_ before they act. Application pictures
 * are also polled each second to follow their windows.
 */
#include "Platform/PictureInPicture/PictureInPictureWindows.hpp"

#include <QCoreApplication>

#include <algorithm>

#include "Entities/Capture/CaptureSize.hpp"
#include "Platform/Capture/DisplayCaptureError.hpp"

namespace tarnivox {

namespace {

constexpr const char* kColorSpace = "Display P3";

// Width over pixels of a display: its point-to-pixel scale, 1 when it has no mode.
double pixelScale(ScreenCapture& capture, const ShareableDisplay& display) {
  // The width check keeps the division below from dividing by zero. Height is not looked at, so
  // one scale serves both axes.
  const auto pixels = capture.pixelSize(display.displayID);
  if (!pixels || display.width <= 0) return 1;
  // Pixels divided by points: a display 1920 points wide with a 3840 pixel mode gives 2.
  return static_cast<double>(pixels->first) / static_cast<double>(display.width);
}

// A size in points times a scale, in pixels; the capture refuses what is out of range.
std::pair<std::int64_t, std::int64_t> pixelsOf(Size size, double scale) {
  // With a scale of 2, a size of 800 by 600 points becomes 1600 by 1200 pixels. If either side has
  // no valid value the whole size is refused, so callers get a usable pair or an exception.
  const auto w = CaptureSize::pixels(size.width, scale);
  const auto h = CaptureSize::pixels(size.height, scale);
  if (!w || !h) throw std::invalid_argument("The capture size is out of range");
  return {*w, *h};
}

// The result points into `content` and is valid only as long as that list is. Callers that keep
// the display for a later lambda copy it first. Null when the display is not listed.
const ShareableDisplay* displayIn(const ShareableContent& content, DisplayID id) {
  const auto it = std::find_if(content.displays.begin(), content.displays.end(),
                               [&](const ShareableDisplay& d) { return d.displayID == id; });
  return it == content.displays.end() ? nullptr : &*it;
}

}  // namespace

std::string PictureInPictureWindows::Source::text() const {
  switch (kind) {
    case Kind::display: return "display(" + std::to_string(id) + ")";
    case Kind::window: return "window(" + std::to_string(id) + ")";
    case Kind::app: break;
  }
  return "app(" + app.name + ", " + std::to_string(app.processID) + ", " + std::to_string(app.display) + ")";
}

PictureInPictureWindows::PictureInPictureWindows(DisplayRepository& repository, VideoFilterWindows& filters,
                                                 Services services)
    : repository_(repository), filters_(filters), services_(services) {}

// The order matters. Dropping alive_ first turns queued deletions, timers and close handlers into
// no-ops, and clearing `notifies` keeps teardown from reporting. Otherwise a close handler could
// remove an entry from windows_ while this loop walks over it.
PictureInPictureWindows::~PictureInPictureWindows() {
  alive_.reset();
  appPolls_.clear();
  for (auto& [source, window] : windows_) {
    window->notifies = false;
    window->teardown();
  }
  windows_.clear();
}

// Both limits are inclusive: a titled window of 120 by 80 on layer 0 passes, one 119 wide does
// not. The window list and the application groups share this test, so they agree on what counts as
// a window.
bool PictureInPictureWindows::isShowable(const ShareableWindow& window) {
  return window.layer == 0 && !window.title.empty() && window.frame.width() >= 120 && window.frame.height() >= 80;
}

// The map keeps ownership, so the pointer is for immediate use and must be looked up again after a
// wait.
PictureInPictureWindow* PictureInPictureWindows::find(const Source& source) const {
  const auto it = windows_.find(source);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Compares identity, not mere presence: after a close and reopen the same source has a different
// window, and the older one must not act on the new entry. The null check matters because a
// missing source also yields null from find.
bool PictureInPictureWindows::isEntry(const Source& source, const PictureInPictureWindow* window) const {
  return window != nullptr && find(source) == window;
}

PictureInPictureWindow* PictureInPictureWindows::displayPicture(DisplayID display) const {
  return find({Source::Kind::display, display, {}});
}
PictureInPictureWindow* PictureInPictureWindows::windowPicture(std::uint32_t window) const {
  return find({Source::Kind::window, window, {}});
}
// Displays and windows are keyed by their number, applications by `app` with a number of 0. Every
// lookup has to fill the unused field the same way as the show methods do, or it misses the entry.
PictureInPictureWindow* PictureInPictureWindows::appPicture(const CaptureApp& app) const {
  return find({Source::Kind::app, 0, app});
}

PictureInPictureWindow::Services PictureInPictureWindows::windowServices() const {
  return {services_.server, services_.settings, services_.clock, services_.urlOpener};
}

// Puts off the deletion until the event loop runs again, since a window is often removed from
// inside its own close handler and must outlive that call. Each queued call clears the whole list,
// so after several retirements the later calls simply find it empty.
void PictureInPictureWindows::retire(Picture window) {
  retiredWindows_.push_back(std::move(window));
  std::weak_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [this, alive] {
        if (alive.lock()) retiredWindows_.clear();
      },
      Qt::QueuedConnection);
}

// The same delay for streams: they are retired from their own onStop, where deleting them at once
// would destroy an object still in the middle of a call. Null is ignored, as the window may have
// given up its stream already.
void PictureInPictureWindows::retire(std::unique_ptr<DisplayStream> stream) {
  if (!stream) return;
  retiredStreams_.push_back(std::move(stream));
  std::weak_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [this, alive] {
        if (alive.lock()) retiredStreams_.clear();
      },
      Qt::QueuedConnection);
}

void PictureInPictureWindows::remove(const Source& source) {
  const auto it = windows_.find(source);
  if (it == windows_.end()) return;
  retire(std::move(it->second));
  windows_.erase(it);
}

// Closes without telling the owner's callbacks. The entry goes first, so even a close handler that
// did run would fail its isEntry check. The local shared pointer keeps the window alive through
// the calls that follow.
void PictureInPictureWindows::closeSilently(const Source& source) {
  const auto it = windows_.find(source);
  if (it == windows_.end()) return;
  Picture window = it->second;
  remove(source);
  window->failure.reset();
  window->notifies = false;
  window->teardown();
  window->panel().closeWindow();
}

// Unlike closeSilently, this leaves the entry in place: the window's onClose needs to find it
// there, then removes it and calls the matching callback. The failure is cleared beforehand so
// that none is left on the window when it closes.
void PictureInPictureWindows::closeWithReport(PictureInPictureWindow& window) {
  window.failure.reset();
  window.notifies = true;
  window.closePanel();
}

// A snapshot of the current settings for a new stream. Streams already open get later changes
// through setCapture.
DisplayStream::Options PictureInPictureWindows::streamOptions() const {
  DisplayStream::Options options;
  options.frameInterval = frameInterval_;
  options.showsCursor = showsCursor_;
  options.colorSpace = kColorSpace;
  return options;
}

// Used for displays and applications: when the capture stops by itself, the window stays open and
// shows the reason in place of the picture. Its entry stays in windows_ too, so showing the source
// again brings this window forward instead of starting a new capture.
void PictureInPictureWindows::keepOpenOnStop(DisplayStream::Options& options, const Picture& window) {
  // Weak, because the window owns the stream that is given this handler; a shared pointer here
  // would keep the window alive in a circle.
  std::weak_ptr<PictureInPictureWindow> weakWindow = window;
  std::weak_ptr<bool> alive = alive_;
  options.onStop = [this, alive, weakWindow](const std::string& reason) {
    const auto picture = weakWindow.lock();
    if (!alive.lock() || !picture) return;
    retire(std::move(picture->stream));
    picture->layer()->setContents(nullptr);
    picture->state().setFailure(reason);
  };
}

// `window` is taken by value so that the coroutine holds it through the wait, even if the entry is
// removed meanwhile. Errors from making or starting the stream close the picture silently and are
// thrown on to the caller.
QCoro::Task<void> PictureInPictureWindows::open(Picture window, Source source, std::optional<DisplayID> fullScreenOn,
                                                StreamMaker make) {
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<PictureInPictureWindow> weakWindow = window;
  window->onClose = [this, alive, weakWindow, source](std::optional<std::string> failure) {
    const auto picture = weakWindow.lock();
    if (!alive.lock() || !picture || !isEntry(source, picture.get())) return;
    // Removed before the callbacks run, so a handler that asks whether the source is shown gets
    // no, and may open it again.
    remove(source);
    switch (source.kind) {
      case Source::Kind::display:
        if (onClosed) onClosed(source.id, failure);
        break;
      case Source::Kind::window:
        if (onWindowClosed) onWindowClosed(source.id);
        break;
      case Source::Kind::app:
        // Ends the polling along with the picture, as the timer lives in this entry.
        appPolls_.erase(source.app);
        if (onAppClosed) onAppClosed(source.app);
        break;
    }
  };
  // Recorded before the stream starts, so a second request during the wait finds this window and
  // brings it forward.
  windows_[source] = window;
  const auto failed = [&](const std::exception& error) {
    log_.error("Picture-in-picture of {} failed: {}", source.text(), error.what());
    if (isEntry(source, window.get())) closeSilently(source);
  };
  try {
    window->stream = make(*window);
  } catch (const std::exception& error) {
    failed(error);
    throw;
  }
  if (fullScreenOn) window->enterFullScreen(*fullScreenOn);
  // The panel appears only if full screen was not asked for or did not take effect.
  if (!window->state().isFullScreen()) window->makeKeyAndOrderFront();
  DisplayStream* stream = window->stream.get();
  try {
    co_await stream->start();
  } catch (const std::exception& error) {
    // With the owner gone, `failed` must not run, since it reads windows_ through `this`.
    if (!alive.lock()) throw;
    failed(error);
    throw;
  }
  if (!alive.lock()) co_return;
  // The start may succeed after the picture was closed or replaced. The stream is then stopped
  // once more so that no capture runs on without a picture; it may also be null if onStop has
  // already retired it.
  if (isEntry(source, window.get())) {
    log_.notice("Picture-in-picture of {} shown", source.text());
  } else if (window->stream) {
    co_await window->stream->stopAgain();
  }
}

QCoro::Task<void> PictureInPictureWindows::show(DisplayID display, std::string title,
                                                std::optional<DisplayID> fullScreenOn) {
  const Source source{Source::Kind::display, display, {}};
  if (auto* open = find(source)) {
    if (fullScreenOn)
      open->enterFullScreen(*fullScreenOn);
    else
      open->makeKeyAndOrderFront();
    co_return;
  }
  if (!hasCapturePermission()) throw DisplayCaptureError::noPermission();
  std::weak_ptr<bool> alive = alive_;
  std::vector<DisplayID> wanted(1, display);  // GCC 12 cannot keep a braced list in a coroutine frame
  const auto found = co_await DisplayStream::findDisplays(services_.capture, services_.clock, std::move(wanted));
  // Another call may have opened the same display during the search. That window is kept and this
  // call ends without an error.
  if (!alive.lock() || find(source) != nullptr) co_return;
  const ShareableDisplay shareable = found.at(display);
  const Size size{shareable.frame.width(), shareable.frame.height()};
  // Falls back to the display's own width and height when no pixel size is known.
  const auto pixels = services_.capture.pixelSize(display).value_or(std::pair{shareable.width, shareable.height});
  auto window = std::make_shared<PictureInPictureWindow>(
      windowServices(), display, size, Size{double(pixels.first), double(pixels.second)}, std::move(title),
      repository_.hardwareKey(display));
  auto options = streamOptions();
  keepOpenOnStop(options, window);
  auto configure = [this, shareable, options, display](PictureInPictureWindow& w) {
    auto stream = DisplayStream::ofDisplay(services_.capture, shareable, {}, w.layer(), options, services_.workers);
    filters_.attach(*stream, display, true);
    return stream;
  };
  co_await open(window, source, fullScreenOn, configure);
}

void PictureInPictureWindows::close(DisplayID display) { closeSilently({Source::Kind::display, display, {}}); }

bool PictureInPictureWindows::isShown(DisplayID display) const {
  return find({Source::Kind::display, display, {}}) != nullptr;
}

QCoro::Task<std::vector<CaptureWindow>> PictureInPictureWindows::shareableWindows() {
  const auto content = services_.capture.shareableContent(true);
  const auto ours = ScreenCapture::processID();
  std::vector<CaptureWindow> listed;
  for (const auto& window : content.windows) {
    // Leaves out this process's own windows, the pictures themselves among them.
    if (!isShowable(window) || window.ownerName.empty() || window.ownerPID == ours) continue;
    CaptureWindow entry{window.windowID, window.title, window.ownerName, std::nullopt, window.ownerPID};
    // A window belongs to the first display that contains its centre: one from x 1800 to 2200 has
    // its centre at 2000 and goes to a display spanning 1920 to 3840. If no display contains it,
    // the field stays empty.
    const Point middle = window.frame.center();
    for (const auto& display : content.displays)
      if (display.frame.contains(middle)) {
        entry.display = display.displayID;
        break;
      }
    listed.push_back(std::move(entry));
  }
  co_return listed;
}

QCoro::Task<void> PictureInPictureWindows::showWindow(CaptureWindow captured) {
  const Source source{Source::Kind::window, captured.id, {}};
  if (auto* open = find(source)) {
    open->makeKeyAndOrderFront();
    co_return;
  }
  if (!hasCapturePermission()) throw DisplayCaptureError::noPermission();
  const auto content = services_.capture.shareableContent(false);
  const auto it = std::find_if(content.windows.begin(), content.windows.end(),
                               [&](const ShareableWindow& w) { return w.windowID == captured.id; });
  if (it == content.windows.end()) throw DisplayCaptureError::windowNotFound(captured.id);
  if (find(source) != nullptr) co_return;
  const ShareableWindow shareable = *it;
  // The display that holds the window's centre (else the first) carries its capture.
  const ShareableDisplay* display = nullptr;
  for (const auto& d : content.displays)
    if (d.frame.contains(shareable.frame.center())) display = &d;
  if (display == nullptr && !content.displays.empty()) display = &content.displays.front();
  if (display == nullptr) throw DisplayCaptureError::windowNotFound(captured.id);
  const ShareableDisplay host = *display;
  const double scale = pixelScale(services_.capture, host);
  const Size size{shareable.frame.width(), shareable.frame.height()};
  const auto pixels = pixelsOf(size, scale);
  // Built from the application, not the window, so all windows of one application share their
  // saved options and frame. The prefix keeps them apart from the "apps." keys of
  // whole-application pictures.
  const std::string key = "window." + shareable.bundleID.value_or(captured.app);
  auto window = std::make_shared<PictureInPictureWindow>(windowServices(), std::nullopt, size,
                                                         Size{double(pixels.first), double(pixels.second)},
                                                         captured.title + " — " + captured.app, key);
  // The source rectangle is relative to the host display: a window at x 2000 on a display that
  // starts at 1920 gets x 80.
  auto options = streamOptions();
  // The stand-in captures a window through its display, cut to the window.
  options.sourceRect = shareable.frame.offsetBy(-host.frame.minX(), -host.frame.minY());
  std::weak_ptr<PictureInPictureWindow> weakWindow = window;
  std::weak_ptr<bool> alive = alive_;
  // A window picture closes when its capture stops, rather than staying open with a reason. The
  // stream is moved out first, so closing the window does not touch a stream that is still inside
  // this handler.
  options.onStop = [this, alive, weakWindow](const std::string& /*reason*/) {
    const auto picture = weakWindow.lock();
    if (!alive.lock() || !picture) return;
    retire(std::move(picture->stream));
    closeWithReport(*picture);
  };
  auto configure = [this, host, shareable, scale, pixels, options](PictureInPictureWindow& w) {
    CaptureContentFilter filter{host.displayID, {}, std::vector<std::uint32_t>{shareable.windowID}, scale};
    return std::make_unique<DisplayStream>(services_.capture, filter, "window " + std::to_string(shareable.windowID),
                                           pixels.first, pixels.second, w.layer(), options, services_.workers);
  };
  co_await open(window, source, std::nullopt, configure);
}

void PictureInPictureWindows::closeWindow(std::uint32_t windowNumber) {
  closeSilently({Source::Kind::window, windowNumber, {}});
}

// Works in two passes: the application's showable windows are offered to the snapshot, which picks
// the members and their rectangle, then the full records of just those members are collected.
// Empty when the display is gone or the snapshot finds nothing to show.
std::optional<PictureInPictureWindows::Group> PictureInPictureWindows::group(const CaptureApp& app,
                                                                             const ShareableContent& content) {
  const auto* display = displayIn(content, app.display);
  if (display == nullptr) return std::nullopt;
  std::vector<AppWindowsGroup::Window> candidates;
  for (const auto& window : content.windows)
    if (window.ownerPID == app.processID && !window.ownerName.empty() && isShowable(window))
      candidates.push_back({window.windowID, window.frame});
  const auto snapshot = AppWindowsGroup::snapshot(candidates, display->frame);
  if (!snapshot) return std::nullopt;
  Group found{{}, *snapshot};
  for (const auto& window : content.windows)
    if (window.ownerPID == app.processID && snapshot->windows.contains(window.windowID)) found.windows.push_back(window);
  return found;
}

QCoro::Task<void> PictureInPictureWindows::showApp(CaptureApp app) {
  const Source source{Source::Kind::app, 0, app};
  if (auto* open = find(source)) {
    open->makeKeyAndOrderFront();
    co_return;
  }
  if (!hasCapturePermission()) throw DisplayCaptureError::noPermission();
  const auto content = services_.capture.shareableContent(true);
  const auto* display = displayIn(content, app.display);
  if (display == nullptr) throw DisplayCaptureError::sourceNotFound(app.display);
  const auto found = group(app, content);
  if (!found) throw DisplayCaptureError::noAppWindows(app.processID);
  if (find(source) != nullptr) co_return;
  const ShareableDisplay host = *display;
  const double scale = pixelScale(services_.capture, host);
  const Rect rect = found->snapshot.rect;
  const auto pixels = pixelsOf(rect.size, scale);
  const std::string key = "apps." + found->windows.front().bundleID.value_or(app.name);
  auto window = std::make_shared<PictureInPictureWindow>(
      windowServices(), std::nullopt, rect.size, Size{double(pixels.first), double(pixels.second)}, app.name, key);
  auto options = streamOptions();
  options.sourceRect = rect;
  keepOpenOnStop(options, window);
  std::vector<std::uint32_t> members;
  for (const auto& w : found->windows) members.push_back(w.windowID);
  std::weak_ptr<bool> alive = alive_;
  auto configure = [this, host, members, scale, pixels, options, app](PictureInPictureWindow& w) {
    CaptureContentFilter filter{host.displayID, {}, members, scale};
    return std::make_unique<DisplayStream>(services_.capture, filter, "windows on " + std::to_string(app.display),
                                           pixels.first, pixels.second, w.layer(), options, services_.workers);
  };
  co_await open(window, source, std::nullopt, configure);
  // Polling begins only for a picture that survived the wait; otherwise a timer would be set up
  // for a closed one.
  if (!alive.lock() || !isEntry(source, window.get())) co_return;
  follow(app, found->snapshot, scale);
}

// Calling this again for the same application reuses the entry and replaces its snapshot, scale
// and timer. The timer holds its own copy of `app`, so it does not depend on the caller's
// reference.
void PictureInPictureWindows::follow(const CaptureApp& app, AppWindowsGroup::Snapshot snapshot, double scale) {
  auto& entry = appPolls_[app];
  entry.last = std::move(snapshot);
  entry.scale = scale;
  std::weak_ptr<bool> alive = alive_;
  entry.timer = services_.clock.repeat(std::chrono::seconds(1), [this, alive, app] {
    if (alive.lock()) followTick(app);
  });
}

void PictureInPictureWindows::followTick(const CaptureApp& app) {
  const auto entry = appPolls_.find(app);
  if (entry == appPolls_.end()) return;
  ShareableContent content;
  try {
    content = services_.capture.shareableContent(true);
  } catch (const std::exception&) {
    // The last snapshot is left as it was, so the next tick compares against the same state and
    // misses no change.
    return;  // tried again a second later, silently
  }
  auto* window = find({Source::Kind::app, 0, app});
  if (window == nullptr) {
    appPolls_.erase(entry);
    return;
  }
  const auto* display = displayIn(content, app.display);
  // A display that has gone is treated like an application without windows: both pass an empty
  // snapshot to the comparison.
  const auto found = display != nullptr ? group(app, content) : std::nullopt;
  const auto change = AppWindowsGroup::change(entry->second.last, found ? std::optional(found->snapshot) : std::nullopt);
  switch (change.kind) {
    case AppWindowsGroup::Change::Kind::none: return;
    case AppWindowsGroup::Change::Kind::close:
      log_.notice("{} has no windows left on {}; closing its picture", app.name, app.display);
      // The close handler erases this application's poll entry, so `entry` must not be used after
      // this call.
      closeWithReport(*window);
      return;
    case AppWindowsGroup::Change::Kind::update: break;
  }
  const Rect rect = found->snapshot.rect;
  // The stream is null once a stopped capture has been retired. The window is still open then, and
  // its size goes on following the group.
  if (window->stream) {
    std::optional<std::vector<std::uint32_t>> members;
    // The member list is sent only when it changed; an empty optional goes with a change of the
    // rectangle alone.
    if (change.members) {
      members.emplace();
      for (const auto& w : found->windows) members->push_back(w.windowID);
    }
    window->stream->update(*display, members, rect);
  }
  if (change.rect) {
    // Sizes from points times the scale are checked before they turn whole.
    const auto w = CaptureSize::pixels(rect.width(), entry->second.scale);
    const auto h = CaptureSize::pixels(rect.height(), entry->second.scale);
    if (w && h) window->sourceResized(rect.size, Size{double(*w), double(*h)});
  }
  // Stored only after an update, so each tick compares against the last state that was applied.
  entry->second.last = found->snapshot;
}

void PictureInPictureWindows::closeApp(const CaptureApp& app) {
  // The polling has to be ended here, because a silent close never reaches the close handler that
  // would otherwise erase it.
  appPolls_.erase(app);
  closeSilently({Source::Kind::app, 0, app});
}

void PictureInPictureWindows::setCapture(std::optional<int> frameRate, bool showsCursor) {
  // Frames per second become whole nanoseconds per frame, rounded down: 60 gives 16666666. No
  // rate, or one below 1, gives zero.
  frameInterval_ = frameRate && *frameRate >= 1 ? Duration(std::chrono::nanoseconds(1000000000LL / *frameRate))
                                                 : Duration::zero();
  showsCursor_ = showsCursor;
  // Open streams change at once, while windows whose stream has stopped are skipped. Pictures
  // opened later read the stored values through streamOptions.
  for (auto& [source, window] : windows_)
    if (window->stream) window->stream->update(frameInterval_, showsCursor_);
}

}  // namespace tarnivox
