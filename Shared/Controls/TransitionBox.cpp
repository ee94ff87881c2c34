#include "Shared/Controls/TransitionBox.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace tarnivox {

TransitionBox::TransitionBox(QWidget* content, bool movesFromTop, Motion motion, bool shown, QWidget* parent)
    : QWidget(parent),
      content_(content),
      movesFromTop_(movesFromTop),
      motion_(motion),
      reveal_([this] { frame(); }, shown ? 1 : 0) {
  content_->setParent(this);
  // A fixed height would hold the box to its size hint, shorter than wrapped text needs at a
  // narrower width; such a box takes its height from `heightForWidth` instead.
  QSizePolicy policy(content_->sizePolicy().horizontalPolicy(),
                     content_->hasHeightForWidth() ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(content_->hasHeightForWidth());
  setSizePolicy(policy);
  // A content whose own layout changes (a row added or shown) changes the box's height too.
  content_->installEventFilter(this);
  frame();  // hides the box when it starts out
}

bool TransitionBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void TransitionBox::setShown(bool shown) {
  if (shown == isShown()) return;
  if (shown) hiding_.offer(true);
  reveal_.animateTo(shown ? 1 : 0, motion_);
}

void TransitionBox::frame() {
  // The fade needs an effect only while the box is on its way; at rest the content draws
  // plainly (an effect also shifts the content in renders of the whole window).
  const bool fading = reveal_.isRunning();
  if (fading && !fade_) {
    fade_ = new QGraphicsOpacityEffect;
    content_->setGraphicsEffect(fade_);  // owns it
  } else if (!fading && fade_) {
    content_->setGraphicsEffect(nullptr);
    fade_ = nullptr;
  }
  if (fade_) fade_->setOpacity(std::clamp(reveal_.value(), 0.0, 1.0));
  updateGeometry();
  place();
  if (!reveal_.isRunning() && reveal_.target() <= 0 && !hiding_.isHiding()) {
    hiding_.offer(false);
    emit wentOut();
  }
}

QSize TransitionBox::sizeHint() const {
  const QSize content = content_->sizeHint();
  const double shown = std::clamp(reveal_.value(), 0.0, 1.0);
  return QSize(content.width(), int(std::ceil(content.height() * shown)));
}

QSize TransitionBox::minimumSizeHint() const {
  return QSize(content_->minimumSizeHint().width(), sizeHint().height());
}

bool TransitionBox::hasHeightForWidth() const { return content_->hasHeightForWidth(); }

int TransitionBox::heightForWidth(int width) const {
  const double shown = std::clamp(reveal_.value(), 0.0, 1.0);
  return int(std::ceil(contentHeight(width) * shown));
}

int TransitionBox::contentHeight(int width) const {
  return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
}

void TransitionBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void TransitionBox::place() {
  const int full = contentHeight(width());
  const double hidden = 1 - std::clamp(reveal_.value(), 0.0, 1.0);
  const int top = movesFromTop_ ? -int(std::lround(full * hidden)) : 0;
  content_->setGeometry(0, top, width(), full);
}

}  // namespace tarnivox
