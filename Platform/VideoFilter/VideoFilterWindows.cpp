/*
 * Keeps filter windows in covers_ and areas_, and a list of streams that must show a display's
 * current pass. A change of passes, wanted covers or studio target ends in reconcileCovers, which
 * closes and opens covers until they match; areas open and close on request. A new window is
 * stored, then started through run and runTask, and its stream joins attached_ so that later
 * passes reach it. Windows leaving a map are parked in retired_ and destroyed from the event loop.
 */
#include "Platform/VideoFilter/VideoFilterWindows.hpp"

#include <QCoreApplication>
#include <QPointer>

namespace tarnivox {

VideoFilterWindows::VideoFilterWindows(WindowServer& server, ScreenCapture& capture, SettingsStore* frames,
                                       RowWorkers* workers)
    : server_(server), capture_(capture), frames_(frames), workers_(workers) {}

// alive_ is the last member and so the first destroyed: a callback fired while the windows
// themselves go finds it expired and touches nothing here.
VideoFilterWindows::~VideoFilterWindows() {
  for (auto& [display, window] : covers_) window->close();
  for (auto& [display, window] : areas_) window->close();
}

VideoFilterPass VideoFilterWindows::pass(DisplayID display, bool geometry) const {
  const auto it = passes_.find(display);
  VideoFilterPass chosen = it != passes_.end() ? it->second : VideoFilterPass(VideoFilter{}, nullptr, 1.0f);
  return geometry ? chosen : chosen.withoutGeometry();
}

// Entries hold raw stream pointers, valid only while the lifetime token lives, so this runs before
// the list is walked.
void VideoFilterWindows::dropGoneStreams() {
  std::erase_if(attached_, [](const Attached& entry) { return entry.alive.expired(); });
}

void VideoFilterWindows::attach(DisplayStream& stream, DisplayID display, bool geometry) {
  dropGoneStreams();
  attached_.push_back({stream.lifetime(), &stream, display, geometry});
  stream.setPass(pass(display, geometry));
}

void VideoFilterWindows::setPasses(std::map<DisplayID, VideoFilterPass> passes) {
  // Equal passes are not sent to the streams again, but the covers are still checked, since
  // capture access or a screen's size may have changed.
  if (passes != passes_) {
    passes_ = std::move(passes);
    dropGoneStreams();
    for (const auto& entry : attached_) entry.stream->setPass(pass(entry.display, entry.geometry));
  }
  reconcileCovers();
}

void VideoFilterWindows::cover(std::set<DisplayID> displays) {
  wantedCovers_ = std::move(displays);
  reconcileCovers();
}

void VideoFilterWindows::setStudioTarget(std::optional<DisplayID> target) {
  studioTarget_ = target;
  reconcileCovers();
}

void VideoFilterWindows::reconcileCovers() {
  std::set<DisplayID> toShow;
  // Without capture access toShow stays empty and the next loop closes every cover. With 1, 2 and
  // 3 wanted, studio target 2 and changing passes for 1 and 2 only, just 1 remains.
  if (capture_.hasAccess())
    for (const auto display : wantedCovers_) {
      if (studioTarget_ == display) continue;
      const auto it = passes_.find(display);
      if (it != passes_.end() && !it->second.isIdentity()) toShow.insert(display);
    }
  for (auto it = covers_.begin(); it != covers_.end();) {
    // A wanted cover whose screen changed is closed as well; the last loop then tries to make a
    // new one for it.
    if (toShow.contains(it->first) && it->second->fitsScreen()) {
      ++it;
      continue;
    }
    it->second->close();
    retire(std::move(it->second));
    it = covers_.erase(it);
  }
  for (const auto display : toShow) {
    if (covers_.contains(display)) continue;
    auto window = FilterWindow::make(server_, capture_, display, false, {}, nullptr, workers_);
    if (!window) continue;
    // Stored before it runs: a start that fails at once calls remove, which looks for the window
    // in the map.
    auto& stored = covers_[display] = std::move(window);
    run(*stored);
  }
}

void VideoFilterWindows::showArea(DisplayID display) {
  if (areas_.contains(display)) return;
  auto window = FilterWindow::make(server_, capture_, display, true, std::to_string(display), frames_, workers_);
  if (!window) {
    if (onFailure) onFailure(display, "no screen of its own");
    return;
  }
  auto& stored = areas_[display] = std::move(window);
  std::weak_ptr<bool> alive = alive_;
  FilterWindow* raw = stored.get();
  // The pointer comparison keeps an old window's callback from dropping a newer area of the same
  // display. The window is still running this callback, so it is retired, not destroyed.
  stored->onClose = [this, alive, display, raw] {
    if (alive.expired()) return;
    const auto it = areas_.find(display);
    if (it != areas_.end() && it->second.get() == raw) {
      retire(std::move(it->second));
      areas_.erase(it);
    }
    if (onAreaClosed) onAreaClosed(display);
  };
  run(*stored);
}

void VideoFilterWindows::closeArea(DisplayID display) {
  const auto it = areas_.find(display);
  if (it == areas_.end()) return;
  it->second->close();
  retire(std::move(it->second));
  areas_.erase(it);
}

void VideoFilterWindows::setAreaPassesClicks(bool passesClicks, DisplayID display) {
  if (const auto it = areas_.find(display); it != areas_.end()) it->second->setPassesClicks(passesClicks);
}

FilterWindow* VideoFilterWindows::coverOf(DisplayID display) const {
  const auto it = covers_.find(display);
  return it == covers_.end() ? nullptr : it->second.get();
}

FilterWindow* VideoFilterWindows::areaOf(DisplayID display) const {
  const auto it = areas_.find(display);
  return it == areas_.end() ? nullptr : it->second.get();
}

void VideoFilterWindows::retire(std::unique_ptr<FilterWindow> window) {
  retired_.push_back(std::move(window));
  if (retired_.size() > 1) return;  // a clean-up is already on its way
  std::weak_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [this, alive] {
        if (!alive.expired()) retired_.clear();
      },
      Qt::QueuedConnection);
}

void VideoFilterWindows::run(FilterWindow& window) {
  const DisplayID display = window.display();
  QPointer<FilterWindow> weakWindow(&window);
  std::weak_ptr<bool> alive = alive_;
  window.onFailure = [this, weakWindow, alive, display](const std::string& reason) {
    if (!weakWindow) return;
    if (alive.expired()) return;
    remove(weakWindow.data());
    if (onFailure) onFailure(display, reason);
  };
  runTask(weakWindow, display, alive);
}

// The arguments are taken by value because they must outlive a suspension, in the coroutine's own
// frame. Nobody awaits the task, so failures are caught and reported here.
QCoro::Task<void> VideoFilterWindows::runTask(QPointer<FilterWindow> window, DisplayID display,
                                              std::weak_ptr<bool> alive) {
  try {
    auto attachStream = [this, display](DisplayStream& stream) { attach(stream, display, true); };
    co_await window->start(attachStream);
    // The service may have gone during the await, so log_ is touched only after the token is
    // checked.
    if (!alive.expired()) log_.notice("Filter window on {} up", display);
  } catch (const std::exception& error) {
    if (alive.expired()) co_return;
    log_.error("Filter window on {} failed: {}", display, error.what());
    if (window) remove(window.data());
    if (onFailure) onFailure(display, error.what());
  }
}

void VideoFilterWindows::remove(FilterWindow* window) {
  const DisplayID display = window->display();
  bool wasArea = false;
  if (const auto it = covers_.find(display); it != covers_.end() && it->second.get() == window) {
    retire(std::move(it->second));
    covers_.erase(it);
  }
  if (const auto it = areas_.find(display); it != areas_.end() && it->second.get() == window) {
    retire(std::move(it->second));
    areas_.erase(it);
    wasArea = true;
  }
  // The raw pointer still holds: retire destroys nothing before the event loop runs.
  window->close();
  if (wasArea && onAreaClosed) onAreaClosed(display);
}

}  // namespace tarnivox
