/*
 * Keeps the state of the simulated window system: pointer, activation, window order and keyboard
 * focus. Windows attach themselves when constructed and are held as plain pointers the server does
 * not own, so whichever side dies first must cut the link. Ordering a window front just stamps it
 * from a rising counter; the stacking order is worked out from levels and stamps at each query.
 */
#include "System/WindowServer/WindowServer.hpp"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

#include "System/WindowServer/ServerWindow.hpp"

namespace tarnivox {

WindowServer::WindowServer(DeskState& desk) : desk_(desk), screens_(desk) {
  const auto all = screens_.screens();
  // No source can be set yet, so this is the middle of the desk's first screen.
  if (!all.empty()) pointer_ = all.front().frame.center();
}

WindowServer::~WindowServer() {
  // Windows outliving their server are left without one to report to.
  for (auto* window : windows_) {
    window->onScreen_ = false;
    // With a null server, the window's destructor skips detach and does not call into a destroyed
    // object.
    window->server_ = nullptr;
  }
}

std::vector<Screen> WindowServer::screens() const { return source_ ? source_->screens() : screens_.screens(); }

std::optional<Screen> WindowServer::screen(DisplayID display) const {
  if (!source_) return screens_.screen(display);
  for (auto& screen : source_->screens())
    if (screen.displayID == display) return std::move(screen);
  return std::nullopt;
}

Point WindowServer::mouseLocation() const {
  // While the source reads a real pointer, positions set by movePointer or warpPointer are stored
  // but not reported.
  if (source_)
    if (const auto real = source_->pointer()) return *real;
  return pointer_;
}

void WindowServer::movePointer(Point location) {
  pointer_ = location;
  // A monitor may remove itself or another one while it runs.
  std::vector<std::uint64_t> tokens;
  for (const auto& entry : pointerMonitors_) tokens.push_back(entry.first);
  for (const auto token : tokens)
    if (const auto it = pointerMonitors_.find(token); it != pointerMonitors_.end()) {
      // Calling a copy keeps the function alive if the monitor removes its own token. A monitor
      // added during the round first hears the next move.
      const auto monitor = it->second;
      monitor(location);
    }
}

std::uint64_t WindowServer::addPointerMonitor(std::function<void(Point)> monitor) {
  const auto token = nextMonitor_++;
  pointerMonitors_.emplace(token, std::move(monitor));
  return token;
}

void WindowServer::activateApplication(bool /*ignoringOtherApps*/) {
  const bool was = active_;
  active_ = true;
  // The callback runs only on the change from inactive to active, and already sees the application
  // as active.
  if (!was && onApplicationActivated) onApplicationActivated();
}

void WindowServer::setActivationPolicy(ActivationPolicy policy) {
  if (policy_ == policy) return;
  policy_ = policy;
  desk_.record(std::string("activation policy ") + (policy == ActivationPolicy::regular ? "regular" : "accessory"));
}

// The key window is remembered, so it has the keyboard again on reactivation unless it was closed
// or destroyed meanwhile.
void WindowServer::activateOtherApplication() { active_ = false; }

std::vector<ServerWindow*> WindowServer::orderedWindows() const {
  std::vector<ServerWindow*> shown;
  std::copy_if(windows_.begin(), windows_.end(), std::back_inserter(shown),
               [](const ServerWindow* window) { return window->isOnScreen(); });
  // Level outranks recency: a window of level 3 stamped 1 comes before one of level 0 stamped 9.
  std::sort(shown.begin(), shown.end(), [](const ServerWindow* a, const ServerWindow* b) {
    if (a->level() != b->level()) return a->level() > b->level();
    return a->orderStamp() > b->orderStamp();
  });
  return shown;
}

std::vector<ServerWindow*> WindowServer::capturedWindows(const Rect& area) const {
  std::vector<ServerWindow*> captured;
  for (auto* window : orderedWindows())
    if (!window->isExcludedFromCapture() && window->frame().intersects(area)) captured.push_back(window);
  return captured;
}

WindowServer::KeyRoute WindowServer::pressKey(const KeyPress& press) {
  ServerWindow* window = keyWindow();
  if (!window) return KeyRoute::otherApplication;
  // Answering menu only reports the route; no menu is called here, and the window's keyDown does
  // not see the press.
  if (press.isKeyEquivalent()) return window->performKeyEquivalent(press) ? KeyRoute::keyEquivalent : KeyRoute::menu;
  QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, QString::fromStdString(press.text));
  // sendEvent delivers before it returns, which is why the event can live on the stack.
  QCoreApplication::sendEvent(window, &event);
  return KeyRoute::keyDown;
}

void WindowServer::attach(ServerWindow* window) {
  window->number_ = nextNumber_++;
  windows_.push_back(window);
}

void WindowServer::detach(ServerWindow* window) {
  std::erase(windows_, window);
  // Without this, keyWindow() could hand out a pointer to a destroyed window.
  if (keyWindow_ == window) keyWindow_ = nullptr;
}

void WindowServer::orderFront(ServerWindow* window) { window->order_ = nextOrder_++; }

void WindowServer::orderOut(ServerWindow* window) {
  if (keyWindow_ == window) keyWindow_ = nullptr;
}

void WindowServer::makeKey(ServerWindow* window) {
  // A window that cannot become key leaves the present key window in place.
  if (window->canBecomeKey()) keyWindow_ = window;
}

ServerWindow* WindowServer::keyWindow() const { return active_ ? keyWindow_ : nullptr; }

}  // namespace tarnivox
