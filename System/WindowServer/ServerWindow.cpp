#include "System/WindowServer/ServerWindow.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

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
  // A window that window cycling leaves out is no window of its own for the user: the window
  // manager neither frames, places nor lists it (override-redirect on X11).
  if (collectionBehavior & CollectionBehavior::ignoresCycle) setWindowFlag(Qt::BypassWindowManagerHint, true);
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
  if (!platformStacksWindows()) return;
  if (blendsOpacity()) {
    setWindowOpacity(alpha_);
  } else {
    // Nothing blends the opacity: the window stays opaque and shows a share of its rows instead.
    updateScreenedMask();
    if (onScreen_) showUnlessBlank();
  }
}

bool ServerWindow::blendsOpacity() const { return !server_ || server_->composites(); }

QRegion ServerWindow::screenedRows(int width, int height, double share) {
  QRegion rows;
  if (width <= 0 || height <= 0 || !(share > 0)) return rows;
  if (share >= 1) return QRegion(0, 0, width, height);
  // Rows spread evenly: row y is shown when the running count of shown rows steps up there.
  std::vector<QRect> bands;
  for (int y = 0; y < height; ++y) {
    const auto before = static_cast<long>(std::floor(y * share));
    const auto after = static_cast<long>(std::floor((y + 1) * share));
    if (after == before) continue;
    if (!bands.empty() && bands.back().bottom() == y - 1)
      bands.back().setBottom(y);
    else
      bands.emplace_back(0, y, width, 1);
  }
  rows.setRects(bands.data(), static_cast<int>(bands.size()));
  return rows;
}

void ServerWindow::updateScreenedMask() {
  if (blendsOpacity() || alpha_ >= 1) {
    if (screened_) clearMask();
    screened_ = false;
    return;
  }
  screened_ = true;
  const QRegion rows = screenedRows(width(), height(), alpha_);
  if (!rows.isEmpty()) setMask(rows);
}

bool ServerWindow::isBlank() const { return screened_ && screenedRows(width(), height(), alpha_).isEmpty(); }

void ServerWindow::showUnlessBlank() {
  // An empty mask would show the whole window: a window that shows nothing stays unmapped.
  if (isBlank()) {
    hide();
    return;
  }
  show();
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
  if (screened_) updateScreenedMask();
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
  showUnlessBlank();
  if (!platformStacksWindows()) return;
  raise();
  // The application's windows of higher levels stay above it, the highest on top.
  if (!server_) return;
  const auto ordered = server_->orderedWindows();
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
    if ((*it)->level() > level_ && (*it)->isVisible()) (*it)->raise();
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
