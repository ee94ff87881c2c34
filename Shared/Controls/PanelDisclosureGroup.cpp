/*
 * Shows a label row with a turning triangle and uncovers the content below it. The state flips at
 * once in expanded_, while reveal_ follows from 0 to 1 and drives the height, the triangle and the
 * layout. A click on the row goes through toggle and animates; the public setExpanded jumps.
 */
#include "Shared/Controls/PanelDisclosureGroup.hpp"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
const Motion toggleMotion = Motion::spring(0.2, 0.85);
}

PanelDisclosureGroup::PanelDisclosureGroup(QWidget* label, QWidget* content, QWidget* parent)
    : QWidget(parent), label_(label), content_(content), reveal_([this] {
        place();
        updateGeometry();
        update();
      }) {
  label_->setParent(this);
  content_->setParent(this);
  // Hidden explicitly, so that showing the group doesn't show the closed content with it.
  content_->setVisible(false);
  // Without tracking, moves arrive only with a button held and the hand cursor wouldn't follow the
  // pointer.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PanelDisclosureGroup::setExpanded(bool expanded) { setExpanded(expanded, false); }

void PanelDisclosureGroup::toggle() { setExpanded(!expanded_, true); }

void PanelDisclosureGroup::setExpanded(bool expanded, bool animated) {
  // Setting the current state again emits nothing and leaves a running animation alone.
  if (expanded == expanded_) return;
  expanded_ = expanded;
  // The content is laid out at its full height from the start and only uncovered; closed
  // content leaves the focus chain once it is out of sight.
  content_->setVisible(true);
  if (animated) {
    reveal_.animateTo(expanded ? 1 : 0, toggleMotion);
  } else {
    reveal_.jumpTo(expanded ? 1 : 0);
  }
  place();
  emit expandedChanged(expanded);
}

int PanelDisclosureGroup::rowHeight() const { return std::max(label_->sizeHint().height(), 18); }

int PanelDisclosureGroup::contentHeight(int width) const {
  return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
}

QRect PanelDisclosureGroup::labelRow() const { return QRect(0, 0, width(), rowHeight()); }

int PanelDisclosureGroup::heightForWidth(int width) const {
  const double shown = std::clamp(reveal_.value(), 0.0, 1.0);
  // The gap is revealed together with the content, so a closed group is exactly one row high. If
  // both come to 101, half open adds 50.5, rounded up to 51.
  return rowHeight() + int(std::ceil(shown * (contentSpacing + contentHeight(width - triangleWidth))));
}

QSize PanelDisclosureGroup::sizeHint() const {
  const int width = triangleWidth + std::max(label_->sizeHint().width(), content_->sizeHint().width());
  return QSize(width, heightForWidth(width));
}

QSize PanelDisclosureGroup::minimumSizeHint() const { return QSize(triangleWidth, rowHeight()); }

void PanelDisclosureGroup::resizeEvent(QResizeEvent*) { place(); }

void PanelDisclosureGroup::place() {
  const int row = rowHeight();
  label_->setGeometry(triangleWidth, 0, width() - triangleWidth, row);
  // Always the full height, whatever is revealed: the group's own bottom edge cuts the content
  // off, so it doesn't reflow during the animation.
  content_->setGeometry(triangleWidth, row + contentSpacing, width() - triangleWidth,
                        contentHeight(width() - triangleWidth));
  // Both tests are needed: while closing, expanded_ is already false but the content must stay
  // visible until the animation ends.
  if (!expanded_ && !reveal_.isRunning()) content_->setVisible(false);
}

void PanelDisclosureGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.translate(triangleWidth / 2.0, rowHeight() / 2.0);
  // Clamped so that the triangle stays between pointing right and pointing down.
  painter.rotate(90 * std::clamp(reveal_.value(), 0.0, 1.0));
  Symbols::paint(painter, "chevron.right", QPointF(0, 0), 10, Panel::secondary(palette()), QFont::Bold);
}

void PanelDisclosureGroup::mousePressEvent(QMouseEvent* event) {
  // Accepting the press makes the release come here too.
  event->setAccepted(event->button() == Qt::LeftButton && labelRow().contains(event->position().toPoint()));
}

void PanelDisclosureGroup::mouseMoveEvent(QMouseEvent* event) {
  if (labelRow().contains(event->position().toPoint())) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}

void PanelDisclosureGroup::mouseReleaseEvent(QMouseEvent* event) {
  // The position is tested again, so a press dragged off the row and released there doesn't
  // toggle.
  if (event->button() == Qt::LeftButton && labelRow().contains(event->position().toPoint())) {
    toggle();
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tarnivox
