#include "Features/VirtualScreens/VirtualScreenScene.hpp"

#include <algorithm>

#include <QGraphicsBlurEffect>
#include <QPainter>

#include "Features/VirtualScreens/GhostScreen.hpp"
#include "Features/VirtualScreens/VirtualScreenArt.hpp"
#include "Shared/Animation/AnimationDriver.hpp"

namespace tarnivox {

namespace {

using namespace std::chrono_literals;

constexpr double screenOffset = 80;   // the real screen left of the centre, the invisible one right
constexpr double windowDrop = 8;      // the window sits this much below a screen's centre
constexpr double pointerLead = 6;     // the ghost scene's pointer: right of the window's centre
constexpr double largestScale = 1.1;  // of the invisible screen, in the lost scene
constexpr double blurRoom = 12;       // around the invisible screen, for its blur

double mix(double a, double b, double t) { return a + (b - a) * t; }
QPointF mix(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

// The window and the pointer, drawn over the invisible screen.
class SceneFront : public QWidget {
 public:
  explicit SceneFront(const VirtualScreenScene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const auto layout = scene_.shown();
    const QPointF centre = QRectF(rect()).center();
    painter.setOpacity(layout.windowOpacity);
    VirtualScreenArt::paintMiniWindow(painter, centre + layout.window);
    painter.setOpacity(layout.pointerOpacity);
    VirtualScreenArt::paintPointer(painter, centre + layout.pointer);
  }

 private:
  const VirtualScreenScene& scene_;
};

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

VirtualScreenScene::VirtualScreenScene(Kind kind, bool animates, QWidget* parent)
    : QWidget(parent), kind_(kind), animates_(animates), from_(layout(kind, stillPhase)),
      progress_([this] { sync(); }, 1) {
  using VirtualScreenArt::screenSize;
  ghost_ = new GhostScreen(screenSize, this);
  ghost_->resize(int(screenSize.width() * largestScale + 2 * blurRoom),
                 int(screenSize.height() * largestScale + 2 * blurRoom));
  blur_ = new QGraphicsBlurEffect(ghost_);
  blur_->setBlurHints(QGraphicsBlurEffect::QualityHint);
  ghost_->setGraphicsEffect(blur_);
  front_ = new SceneFront(*this, this);
  sync();
}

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
  if (isStill() || !isVisible()) {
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
  const Layout now = shown();
  ghost_->setScale(now.ghostScale);
  ghost_->setOpacity(now.ghostOpacity);
  blur_->setBlurRadius(now.ghostBlur);
  blur_->setEnabled(now.ghostBlur > 0.05);
  front_->update();
  update();
}

void VirtualScreenScene::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  VirtualScreenArt::paintRealScreen(painter, QRectF(rect()).center() + QPointF(-screenOffset, 0));
}

void VirtualScreenScene::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QPointF centre = QRectF(rect()).center() + QPointF(screenOffset, 0);
  // In a scene narrower than it asks for, the ghost keeps inside it, over the real screen.
  const int left = std::clamp(int(centre.x() - ghost_->width() / 2.0), 0, std::max(0, width() - ghost_->width()));
  const int top = std::clamp(int(centre.y() - ghost_->height() / 2.0), 0, std::max(0, height() - ghost_->height()));
  ghost_->move(left, top);
  front_->setGeometry(rect());
}

void VirtualScreenScene::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  reconsider();
}

void VirtualScreenScene::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  stop();
}

}  // namespace tarnivox
