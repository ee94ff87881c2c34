#include "Shared/Animation/ScreenPresence.hpp"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tarnivox {

ScreenPresence::ScreenPresence(QWidget& host, std::function<void()> changed, QObject* owner)
    : QObject(owner ? owner : &host), host_(host), changed_(std::move(changed)) {
  host_.installEventFilter(this);
  follow();
  seen_ = isSeen();
}

bool ScreenPresence::isSeen() const {
  if (!host_.isVisible()) return false;
  const QWidget* top = host_.window();
  if (top->windowState() & Qt::WindowMinimized) return false;
  // One drawn offscreen has no exposure to wait for; one on the screen needs some of it exposed:
  // not unmapped, iconified, or fully covered where the platform reports that.
  if (top->testAttribute(Qt::WA_DontShowOnScreen)) return true;
  const QWindow* window = top->windowHandle();
  return window && window->isVisible() && window->isExposed();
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
  if (watched != &host_ && watched != top_ && watched != window_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::PlatformSurface:
      // Another window, or another native window: only what is watched changes.
      follow();
      break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose: {
      // Each of these is told once its change has been made: the answer reads it already.
      follow();
      const bool seen = isSeen();
      if (seen != seen_) {
        seen_ = seen;
        changed_();
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarnivox
