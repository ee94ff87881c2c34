#include "System/WindowServer/ServerWindow.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "System/WindowServer/RealScreens.hpp"

namespace tarnivox {

namespace {

// Qt's offscreen platform can neither raise windows nor make them translucent, and says so on
// every call; the window server keeps both facts itself.
bool platformStacksWindows() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

}  // namespace

ServerWindow::ServerWindow(WindowServer& server)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), server_(&server) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  setGeometry(0, 0, 0, 0);
  server_->attach(this);
}

ServerWindow::~ServerWindow() {
  if (server_) server_->detach(this);
}

void ServerWindow::configure(std::int32_t level, std::uint32_t collectionBehavior, bool opaque,
                             bool ignoresMouseEvents) {
  setOpaque(opaque);
  setBackgroundColor(Qt::black);
  setHasShadow(false);
  setIgnoresMouseEvents(ignoresMouseEvents);
  setLevel(level);
  setCollectionBehavior(collectionBehavior);
  setAnimationBehavior(AnimationBehavior::none);
}

void ServerWindow::setLevel(std::int32_t level) { level_ = level; }

void ServerWindow::setAlphaValue(double alpha) {
  alpha_ = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
  if (platformStacksWindows()) setWindowOpacity(alpha_);
}

void ServerWindow::setOpaque(bool opaque) {
  opaque_ = opaque;
  setAttribute(Qt::WA_TranslucentBackground, !opaque);
}

void ServerWindow::setBackgroundColor(const QColor& color) {
  background_ = color;
  update();
}

void ServerWindow::setHasShadow(bool shadow) {
  if (shadow_ == shadow) return;
  shadow_ = shadow;
  updateFlags();
}

void ServerWindow::setIgnoresMouseEvents(bool ignores) {
  if (ignoresMouse_ == ignores) return;
  ignoresMouse_ = ignores;
  setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
  updateFlags();
}

void ServerWindow::updateFlags() {
  const bool wasShown = isVisible();
  setWindowFlag(Qt::NoDropShadowWindowHint, !shadow_);
  setWindowFlag(Qt::WindowTransparentForInput, ignoresMouse_);
  if (wasShown) show();  // changing flags hides a shown widget
}

void ServerWindow::setFrame(const Rect& frame, bool display) {
  frame_ = frame;
  const Rect shown = keptOnRealScreen_ ? RealScreens::keptOnScreen(frame) : frame;
  setGeometry(static_cast<int>(std::lround(shown.minX())), static_cast<int>(std::lround(shown.minY())),
              static_cast<int>(std::lround(shown.width())), static_cast<int>(std::lround(shown.height())));
  if (display && isVisible()) repaint();
}

void ServerWindow::setKeptOnRealScreen(bool kept) {
  if (keptOnRealScreen_ == kept) return;
  keptOnRealScreen_ = kept;
  setFrame(frame_, false);
}

void ServerWindow::orderFrontRegardless() {
  onScreen_ = true;
  if (server_) server_->orderFront(this);
  show();
  if (platformStacksWindows()) raise();
}

void ServerWindow::makeKeyAndOrderFront() {
  orderFrontRegardless();
  if (server_) server_->makeKey(this);
  if (isKeyWindow()) {
    activateWindow();
    setFocus(Qt::OtherFocusReason);
  }
}

void ServerWindow::closeWindow() {
  onScreen_ = false;
  if (server_) server_->orderOut(this);
  hide();
}

void ServerWindow::keyPressEvent(QKeyEvent* event) {
  keyDown(KeyPress{event->key(), event->modifiers(), event->text().toStdString()});
  event->accept();
}

void ServerWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
}

}  // namespace tarnivox
