#include "Screens/HUD/NotchHUDPanel.hpp"

#include <algorithm>

#include "Features/HUD/HUDModel.hpp"
#include "Screens/HUD/NotchHUDView.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/WindowServer/ServerWindow.hpp"

namespace tarnivox {

NotchHUDPanel::NotchHUDPanel(HUDModel& model, WindowServer& server, SettingsStore& defaults, bool composited)
    : model_(model),
      server_(server),
      defaults_(defaults),
      composited_(composited),
      self_(std::make_shared<NotchHUDPanel*>(this)) {
  model_.willPresent = [weak = std::weak_ptr(self_)](const HUDEvent& event) {
    const auto self = weak.lock();
    if (!self || !*self) return;
    if (const auto screen = (*self)->screenFor(event.display)) (*self)->place(*screen);
  };
}

NotchHUDPanel::~NotchHUDPanel() {
  *self_ = nullptr;
  model_.willPresent = nullptr;
}

ServerWindow& NotchHUDPanel::window() {
  makeWindow();
  return *window_;
}

NotchHUDView& NotchHUDPanel::view() {
  makeWindow();
  return *view_;
}

void NotchHUDPanel::makeWindow() {
  if (window_) return;
  window_ = std::make_unique<ServerWindow>(server_);
  window_->configure(windowLevel, collectionBehavior, !composited_, true);
  // Without a compositor whatever the shape leaves in is drawn black, as the island is.
  window_->setBackgroundColor(composited_ ? QColor(Qt::transparent) : QColor(Qt::black));
  window_->setHasShadow(false);
  window_->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
  // A notification outside the window manager's care: not framed, listed, cycled or focused.
  window_->setWindowFlag(Qt::BypassWindowManagerHint, true);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->setWindowTitle(QString::fromUtf8(title));
  window_->setKeptOnRealScreen(true);
  window_->setFrame(Rect(0, 0, NotchHUDView::panelWidth, NotchHUDView::panelHeight), false);
  // The type is written to a window that exists; later changes of its flags keep it.
  window_->winId();
  window_->setAttribute(Qt::WA_X11NetWmWindowTypeNotification, true);
  makeView(std::nullopt);
}

void NotchHUDPanel::makeView(std::optional<NotchMetrics> metrics) {
  view_ = new NotchHUDView(model_, defaults_, metrics, window_.get());
  view_->setShapesWindow(!composited_);
  // Nothing is left to show: the window goes until the next event orders it front.
  QObject::connect(view_, &NotchHUDView::collapsed, window_.get(), [window = window_.get()] { window->closeWindow(); });
}

std::optional<NotchMetrics> NotchHUDPanel::notch(const Screen& screen) {
  if (!(screen.safeAreaInsets.top > 0) || !screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) {
    return std::nullopt;
  }
  const double width =
      screen.frame.width() - screen.auxiliaryTopLeftArea->width() - screen.auxiliaryTopRightArea->width();
  return NotchMetrics{std::max(0.0, width), screen.safeAreaInsets.top};
}

Rect NotchHUDPanel::frame(const Screen& screen) {
  // The centre always comes from the full frame, so a Dock at a side does not shift the panel.
  const Rect& reference = notch(screen) ? screen.frame : screen.visibleFrame;
  return {screen.frame.midX() - NotchHUDView::panelWidth / 2, reference.minY(), NotchHUDView::panelWidth,
          NotchHUDView::panelHeight};
}

std::optional<Screen> NotchHUDPanel::screenFor(DisplayID display) const {
  if (auto screen = server_.screen(display)) return screen;
  if (const DisplayID master = DisplayServer(server_.desk()).mirrorsDisplay(display); master != 0) {
    if (auto screen = server_.screen(master)) return screen;
  }
  // The main screen is the first of the list.
  const auto screens = server_.screens();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

void NotchHUDPanel::place(const Screen& screen) {
  makeWindow();
  const auto metrics = notch(screen);
  if (metrics != view_->notch()) {
    // A new view only when the notch changes, so events on one screen animate on.
    delete view_;
    makeView(metrics);
    view_->show();
  }
  const Rect target = frame(screen);
  if (!(window_->frame() == target)) {
    window_->setFrame(target, false);
    ++frameChanges_;
  }
  window_->orderFrontRegardless();
}

}  // namespace tarnivox
