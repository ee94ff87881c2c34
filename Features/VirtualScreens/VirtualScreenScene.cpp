#include "Features/VirtualScreens/VirtualScreenScene.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QPaintEvent>
#include <QPainter>

#include "Features/VirtualScreens/GhostScreen.hpp"
#include "Features/VirtualScreens/VirtualScreenArt.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Animation/FramePainting.hpp"
#include "Shared/Animation/ScreenPresence.hpp"

namespace tarnivox {

namespace {

using namespace std::chrono_literals;

constexpr double screenOffset = 80;   // the real screen left of the centre, the invisible one right
constexpr double windowDrop = 8;      // the window sits this much below a screen's centre
constexpr double pointerLead = 6;     // the ghost scene's pointer: right of the window's centre
constexpr double largestScale = 1.1;  // of the invisible screen, in the lost scene
constexpr double blurRoom = 12;       // around the invisible screen, for its blur
constexpr int blurSpill = 16;         // how far the blur reaches past the invisible screen's box
constexpr double pieceMargin = 4;     // around a piece's picture, for its shadow and smoothing
constexpr double pointerBox = 20;     // the pointer symbol's box
// A blurred invisible screen is made for blur radii this far apart (and the scale that goes
// with them): the loop then makes each picture once and keeps it.
constexpr double blurStep = 0.25;

double mix(double a, double b, double t) { return a + (b - a) * t; }
QPointF mix(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

QSize ghostBox() {
  return {int(VirtualScreenArt::screenSize.width() * largestScale + 2 * blurRoom),
          int(VirtualScreenArt::screenSize.height() * largestScale + 2 * blurRoom)};
}

int alpha(double opacity) { return int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)); }

// A picture of `size` device-independent pixels at `ratio`, transparent, drawn by `paint`.
QPixmap picture(QSizeF size, double ratio, const std::function<void(QPainter&)>& paint) {
  QPixmap out(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  paint(painter);
  return out;
}

// The pixels a piece of `size` drawn around `centre` may touch, its shadow included.
QRect around(QPointF centre, QSizeF size) {
  const QPointF corner = centre - QPointF(size.width() / 2 + pieceMargin, size.height() / 2 + pieceMargin);
  return QRectF(corner, size + QSizeF(2 * pieceMargin, 2 * pieceMargin)).toAlignedRect();
}

// Where a picture drawn around `centre` with `margin` goes, snapped to device pixels.
QRect pieceRect(QPointF centre, QSizeF size, double margin, double ratio) {
  const QPointF corner = centre - QPointF(size.width() / 2 + margin, size.height() / 2 + margin);
  const QPointF snapped(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio);
  return QRectF(snapped, size + QSizeF(2 * margin, 2 * margin)).toAlignedRect();
}

}  // namespace

VirtualScreenScene::Layout VirtualScreenScene::layout(Kind kind, int phase) {
  Layout out;
  if (kind == Kind::ghost) {
    out.ghostScale = phase >= 1 ? 1 : 0.85;
    out.ghostOpacity = phase >= 1 ? 1 : 0;
    out.window = phase >= 2 ? QPointF(screenOffset, windowDrop) : QPointF(-screenOffset, windowDrop);
    out.windowOpacity = phase >= 2 ? 0.4 : 1;
    out.pointer = QPointF(out.window.x() + pointerLead, 0);
    out.pointerOpacity = out.windowOpacity;
  } else {
    out.ghostScale = phase >= 2 ? largestScale : 1;
    out.ghostBlur = phase >= 2 ? 6 : 0;
    out.ghostOpacity = phase >= 2 ? 0.15 : 1;
    out.window = phase >= 2 ? QPointF(-screenOffset, windowDrop) : QPointF(screenOffset, windowDrop);
    out.windowOpacity = phase >= 2 ? 1 : 0.4;
    out.pointer = phase == 1 ? QPointF(96, -14) : QPointF(-30, 22);
    out.pointerOpacity = phase == 1 ? 0.4 : 1;
  }
  return out;
}

Duration VirtualScreenScene::delay(Kind kind, int phase) {
  if (phase == 1) return kind == Kind::ghost ? 600ms : 800ms;
  if (phase == 2) return kind == Kind::ghost ? 500ms : 600ms;
  return 2200ms;
}

Motion VirtualScreenScene::motion(Kind kind, int phase) {
  if (kind == Kind::ghost) {
    if (phase == 1) return Motion::spring(0.7, 0.75);
    if (phase == 2) return Motion::easeInOut(1.1);
    return Motion::easeInOut(0.6);
  }
  if (phase == 1) return Motion::easeInOut(1.2);
  if (phase == 2) return Motion::spring(0.9, 0.8);
  return Motion::easeInOut(0.5);
}

VirtualScreenScene::VirtualScreenScene(Kind kind, bool animates, QWidget* parent, double scale)
    : QWidget(parent), kind_(kind), animates_(animates), from_(layout(kind, stillPhase)),
      progress_([this] { sync(); }, 1), scale_(scale) {
  // Every pixel is drawn here, what lies behind included: a frame repaints nothing else.
  setAttribute(Qt::WA_OpaquePaintEvent);
  progress_.setAmbient(true);
  ghostStage_ = new QWidget(this);
  ghostStage_->hide();
  ghostStage_->resize(ghostBox() + QSize(2 * blurSpill, 2 * blurSpill));
  ghost_ = new GhostScreen(VirtualScreenArt::screenSize, ghostStage_);
  ghost_->setGeometry(QRect(QPoint(blurSpill, blurSpill), ghostBox()));
  blur_ = new QGraphicsBlurEffect(ghost_);
  blur_->setBlurHints(QGraphicsBlurEffect::QualityHint);
  ghost_->setGraphicsEffect(blur_);
  presence_ = new ScreenPresence(*this, [this] { reconsider(); });
}

// The widget's own teardown hides it: by then nothing of the scene is left to stop.
VirtualScreenScene::~VirtualScreenScene() { delete presence_; }

VirtualScreenScene* VirtualScreenScene::atPhase(Kind kind, int phase, QWidget* parent) {
  auto* scene = new VirtualScreenScene(kind, false, parent);
  scene->fixedPhase_ = phase;
  scene->stop();
  return scene;
}

void VirtualScreenScene::setAnimates(bool animates) {
  if (animates == animates_) return;
  animates_ = animates;
  reconsider();
}

bool VirtualScreenScene::isStill() const { return fixedPhase_ || !animates_ || AnimationDriver::shared().reducedMotion(); }

VirtualScreenScene::Layout VirtualScreenScene::shown() const {
  const Layout to = layout(kind_, phase_);
  const double t = progress_.value();
  return Layout{mix(from_.ghostScale, to.ghostScale, t),       mix(from_.ghostOpacity, to.ghostOpacity, t),
                mix(from_.ghostBlur, to.ghostBlur, t),         mix(from_.window, to.window, t),
                mix(from_.windowOpacity, to.windowOpacity, t), mix(from_.pointer, to.pointer, t),
                mix(from_.pointerOpacity, to.pointerOpacity, t)};
}

QSize VirtualScreenScene::sizeHint() const {
  return QSize(int(2 * screenOffset + VirtualScreenArt::screenSize.width() * largestScale) + 4,
               int(VirtualScreenArt::screenSize.height() * largestScale) + 4);
}

void VirtualScreenScene::reconsider() {
  if (isStill() || !presence_->isSeen()) {
    stop();
    return;
  }
  if (looping_) return;
  looping_ = true;
  phase_ = 0;
  from_ = layout(kind_, 0);
  progress_.jumpTo(1);
  enter(1);
}

void VirtualScreenScene::enter(int phase) {
  if (isStill()) {
    stop();
    return;
  }
  from_ = shown();
  phase_ = phase;
  progress_.jumpTo(0);
  auto& clock = AnimationDriver::shared().clock();
  step_ = clock.schedule(delay(kind_, phase), [this] {
    const Motion move = motion(kind_, phase_);
    progress_.animateTo(1, move);
    step_ = AnimationDriver::shared().clock().schedule(
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(move.duration())),
        [this] { enter((phase_ + 1) % phaseCount); });
  });
}

void VirtualScreenScene::stop() {
  looping_ = false;
  step_.reset();
  phase_ = fixedPhase_.value_or(stillPhase);
  from_ = layout(kind_, phase_);
  progress_.jumpTo(1);
  sync();
}

void VirtualScreenScene::sync() {
  if (!isVisible()) return;
  const double ratio = devicePixelRatioF();
  const Placed now = place(shown(), ratio);
  if (drawn_ == now) return;  // nothing moved by a device pixel, nothing faded by a step
  // Only what changed is drawn again: the places each piece leaves and takes.
  QRect changed;
  if (!drawn_) {
    changed = rect();
  } else {
    if (drawn_->ghost != now.ghost || drawn_->ghostAlpha != now.ghostAlpha || drawn_->ghostScale != now.ghostScale ||
        drawn_->ghostBlur != now.ghostBlur)
      changed |= drawn_->ghost | now.ghost;
    if (drawn_->windowAt != now.windowAt || drawn_->windowAlpha != now.windowAlpha)
      changed |= drawn_->window | now.window;
    if (drawn_->pointerAt != now.pointerAt || drawn_->pointerAlpha != now.pointerAlpha)
      changed |= drawn_->pointer | now.pointer;
  }
  drawn_ = now;
  update(changed & rect());
}

VirtualScreenScene::Placed VirtualScreenScene::place(const Layout& layout, double ratio) const {
  using VirtualScreenArt::screenSize;
  using VirtualScreenArt::windowSize;
  const QPointF centre = QRectF(rect()).center();
  const auto at = [&](QPointF offset) { return centre + offset * scale_; };
  Placed placed;
  placed.real = pieceRect(at(QPointF(-screenOffset, 0)), screenSize * scale_, pieceMargin, ratio);
  // The invisible screen's box keeps inside a scene narrower than it asks for, over the real screen.
  const QSizeF box = QSizeF(ghostBox()) * scale_;
  const QPointF ghostCentre = at(QPointF(screenOffset, 0));
  const double left = std::clamp(std::floor(ghostCentre.x() - box.width() / 2), 0.0,
                                 std::max(0.0, width() - box.width()));
  const double top = std::clamp(std::floor(ghostCentre.y() - box.height() / 2), 0.0,
                                std::max(0.0, height() - box.height()));
  placed.ghost = QRectF(QPointF(left, top) - QPointF(blurSpill, blurSpill) * scale_,
                        box + QSizeF(2 * blurSpill, 2 * blurSpill) * scale_)
                     .toAlignedRect();
  placed.window = around(at(layout.window), windowSize * scale_);
  placed.pointer = around(at(layout.pointer), QSizeF(pointerBox, pointerBox) * scale_);
  placed.windowAt = layout.window;
  placed.pointerAt = layout.pointer;
  placed.ghostAlpha = alpha(layout.ghostOpacity);
  placed.windowAlpha = layout.windowOpacity;
  placed.pointerAlpha = layout.pointerOpacity;
  // The blurred screen is made for steps of its blur, the clear one for every scale.
  const double blur = std::max(0.0, layout.ghostBlur);
  placed.ghostBlur = blur > 1 ? std::round(blur / blurStep) * blurStep : 0;
  placed.ghostScale = layout.ghostScale;
  if (placed.ghostBlur > 0) {
    // The scale that goes with the blur in the lost scene's motion, so that both step together.
    const Layout clear = VirtualScreenScene::layout(kind_, 0);
    const Layout blurred = VirtualScreenScene::layout(kind_, 2);
    if (blurred.ghostBlur > clear.ghostBlur) {
      const double t = (placed.ghostBlur - clear.ghostBlur) / (blurred.ghostBlur - clear.ghostBlur);
      placed.ghostScale = mix(clear.ghostScale, blurred.ghostScale, t);
    }
  }
  return placed;
}

void VirtualScreenScene::prepare(double ratio) {
  const qint64 paletteKey = palette().cacheKey();
  if (art_.ratio == ratio && art_.palette == paletteKey) return;
  ++artBuilds_;
  art_ = Art{};
  art_.ratio = ratio;
  art_.palette = paletteKey;
  using VirtualScreenArt::screenSize;
  const auto piece = [&](QSizeF size, const std::function<void(QPainter&, QPointF)>& paint) {
    const QSizeF full = size * scale_ + QSizeF(2 * pieceMargin, 2 * pieceMargin);
    return picture(full, ratio, [&](QPainter& painter) {
      painter.translate(full.width() / 2, full.height() / 2);
      painter.scale(scale_, scale_);
      paint(painter, QPointF(0, 0));
    });
  };
  art_.real = piece(screenSize, [](QPainter& painter, QPointF centre) { VirtualScreenArt::paintRealScreen(painter, centre); });
}

const QPixmap& VirtualScreenScene::clearGhost(double scale, double ratio) {
  auto found = art_.clear.find(scale);
  if (found != art_.clear.end()) return found->second;
  ++ghostBuilds_;
  const QSizeF stage = QSizeF(ghostStage_->size()) * scale_;
  const QPixmap made = picture(stage, ratio, [&](QPainter& painter) {
    // Where the invisible screen's widget in the stage draws it.
    painter.scale(scale_, scale_);
    painter.translate(QRectF(ghost_->geometry()).center());
    painter.scale(scale, scale);
    VirtualScreenArt::paintGhostScreen(painter, QPointF(0, 0), ghost_->outlineSize(), ghost_->palette());
  });
  return art_.clear.emplace(scale, made).first->second;
}

const QPixmap& VirtualScreenScene::blurredGhost(double scale, double blur, double ratio) {
  auto found = art_.blurred.find(blur);
  if (found != art_.blurred.end()) return found->second;
  ++ghostBuilds_;
  ghost_->setScale(scale);
  ghost_->setOpacity(1);
  blur_->setBlurRadius(blur);
  const QSizeF stage = QSizeF(ghostStage_->size()) * scale_;
  const QPixmap made = picture(stage, ratio, [&](QPainter& painter) {
    painter.scale(scale_, scale_);
    ghostStage_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  });
  return art_.blurred.emplace(blur, made).first->second;
}

// Drawn inside a band, whose state is restored after it.
void VirtualScreenScene::paintGhost(QPainter& painter, const Placed& placed, double ratio) {
  painter.setOpacity(placed.ghostAlpha / 255.0);
  if (placed.ghostBlur > 0) {
    painter.drawPixmap(placed.ghost.topLeft(), blurredGhost(placed.ghostScale, placed.ghostBlur, ratio));
    return;
  }
  // Clear, it is the picture of the scale it moves to, drawn larger or smaller on the way there.
  const double rest = layout(kind_, phase_).ghostScale;
  const QPixmap& picture = clearGhost(rest, ratio);
  if (placed.ghostScale == rest) {
    painter.drawPixmap(placed.ghost.topLeft(), picture);
    return;
  }
  const QPointF centre = QRectF(placed.ghost.topLeft(), picture.deviceIndependentSize()).center();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(centre);
  painter.scale(placed.ghostScale / rest, placed.ghostScale / rest);
  painter.translate(-centre);
  painter.drawPixmap(placed.ghost.topLeft(), picture);
}

void VirtualScreenScene::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const double ratio = paintRatio(painter, *this);
  prepare(ratio);
  const Placed now = place(shown(), ratio);
  if (ratio == devicePixelRatioF()) drawn_ = now;
  const QPixmap& behind = backdrop_.picture(*this, ratio);
  // In bands also for the copies: under a rounded mask (the tour's card) a copy is a fill of
  // many spans.
  paintInBands(painter, event->rect(), ratio, [&](QPainter& band) {
    band.drawPixmap(0, 0, behind);
    band.drawPixmap(now.real.topLeft(), art_.real);
    paintGhost(band, now, ratio);
  });
  // The window and the pointer are drawn as shapes, each layer of them at their opacity, in
  // bands of the part that changed.
  const QPointF centre = QRectF(rect()).center();
  const QRect moving = (now.window | now.pointer) & event->rect();
  if (!moving.isEmpty()) {
    painter.setOpacity(1);
    paintInBands(painter, moving, ratio, [&](QPainter& band) {
      band.translate(centre);
      band.scale(scale_, scale_);
      band.setOpacity(now.windowAlpha);
      VirtualScreenArt::paintMiniWindow(band, now.windowAt);
      band.setOpacity(now.pointerAlpha);
      VirtualScreenArt::paintPointer(band, now.pointerAt);
    });
  }
}

void VirtualScreenScene::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  drawn_.reset();
}

void VirtualScreenScene::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    art_ = Art{};
    backdrop_.reset();
    drawn_.reset();
    update();
  }
}

}  // namespace tarnivox
