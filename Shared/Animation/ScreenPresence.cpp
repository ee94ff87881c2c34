#include "Shared/Animation/ScreenPresence.hpp"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tarnivox {

ScreenPresence::ScreenPresence(QWidget& host, std::function<void()> changed, QObject* owner)
    : QObject(owner ? owner : &host), host_(host), changed_(std::move(changed)) {
  host_.installEventFilter(this);
  follow();
}

bool ScreenPresence::isSeen() const {
  if (!host_.isVisible()) return false;
  const QWidget* top = host_.window();
  if (top->windowState() & Qt::WindowMinimized) return false;
  // A window on the screen that has nothing of it exposed: unmapped, iconified, or fully
  // covered where the platform reports that. One never put on a screen (drawn offscreen) has
  // no exposure to wait for.
  const QWindow* window = top->windowHandle();
  return !(window && window->isVisible() && !window->isExposed());
}

void ScreenPresence::follow() {
  QWidget* top = host_.window();
  if (top != top_) {
    if (top_ && top_ != &host_) top_->removeEventFilter(this);
    top_ = top;
    if (top_ && top_ != &host_) top_->installEventFilter(this);
  }
  QWindow* window = top ? top->windowHandle() : nullptr;
  if (window != window_) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window_) window_->installEventFilter(this);
  }
}

bool ScreenPresence::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
      // Each of these is told once its change has been made: the answer reads it already.
      if (watched == &host_ || watched == top_ || watched == window_) {
        follow();
        changed_();
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarnivox
