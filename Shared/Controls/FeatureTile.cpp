/*
 * Draws a card around a symbol, two texts and an optional accessory, and runs the given action on
 * a left release or on Space or Return. The tile does not flip itself when pressed: its state
 * changes through setOn, which starts the spring, announces the change and repaints. The spring's
 * value drives the blend in paintEvent, while fill() and outline() answer from the flags alone.
 * Whether an action was given decides the cursor, focus, hover and accessible role.
 */
#include "Shared/Controls/FeatureTile.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

// Qt offers each object to the installed factories by class name, so nullptr leaves other classes
// to the rest. The name check is also what makes the static_cast below valid.
QAccessibleInterface* featureTileAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::FeatureTile") || !object->isWidgetType()) return nullptr;
  // A button tile is a button, selected while on; a container tile a group whose texts and
  // accessory stay reachable one by one.
  auto* tile = static_cast<FeatureTile*>(object);
  if (!tile->hasAction()) return new SelectableAccessible(tile, QAccessible::Grouping, {});
  return new SelectableAccessible(tile, QAccessible::Button, [tile] { return std::optional(tile->isOn()); });
}

}  // namespace

// The labels read face_ and not the parameter, which has been moved from by then; this relies on
// face_ being declared before title_ and caption_.
FeatureTile::FeatureTile(Face face, std::function<void()> action, QWidget* accessory, QWidget* parent)
    : QWidget(parent),
      face_(std::move(face)),
      action_(std::move(action)),
      title_(new QLabel(face_.title)),
      caption_(Panel::captionLabel(face_.caption)),
      lit_([this] { update(); }) {
  // The factory serves the whole process, so a local static registers it once, when the first tile
  // is built.
  static const bool installed = [] {
    QAccessible::installFactory(featureTileAccessible);
    return true;
  }();
  (void)installed;
  setMinimumHeight(minimumHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAccessibleName(face_.title);
  setAccessibleDescription(face_.caption);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(10);
  layout->addWidget(new SidebarTileView(face_.symbol, face_.tint));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  title_->setFont(Panel::nameFont());
  caption_->setMaximumHeight(2 * caption_->fontMetrics().lineSpacing() + 1);  // two lines at most
  texts->addStretch(1);  // the texts keep together, centred in a tile taller than they are
  texts->addWidget(title_);
  texts->addWidget(caption_);
  texts->addStretch(1);
  layout->addLayout(texts, 1);
  if (accessory) layout->addWidget(accessory, 0, Qt::AlignVCenter);
  if (action_) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }
}

void FeatureTile::setOn(bool on) {
  // Setting the same state again neither restarts the spring nor announces a change that did not
  // happen.
  if (on_ == on) return;
  on_ = on;
  lit_.animateTo(on ? 1 : 0, Motion::spring(0.2, 0.85));
  announceSelectionChange(*this);
  update();
}

void FeatureTile::setCaption(const QString& caption) {
  // The caption lives in three places, the face, the label and the accessible description, which
  // have to change together.
  face_.caption = caption;
  caption_->setText(caption);
  setAccessibleDescription(caption);
}

QColor FeatureTile::fill() const {
  if (on_) return Panel::withOpacity(face_.tint, onOpacity);
  if (hovered_) return PageStyle::hover(palette());
  return PageStyle::card(palette());
}

QColor FeatureTile::outline() const {
  return on_ ? Panel::withOpacity(face_.tint, onOutlineOpacity) : PageStyle::outline(palette());
}

void FeatureTile::enterEvent(QEnterEvent* event) {
  if (action_ && !hovered_) {
    hovered_ = true;
    update();
  }
  QWidget::enterEvent(event);
}

void FeatureTile::leaveEvent(QEvent* event) {
  if (hovered_) {
    hovered_ = false;
    update();
  }
  QWidget::leaveEvent(event);
}

void FeatureTile::mouseReleaseEvent(QMouseEvent* event) {
  // The rect() test drops a release that ends outside the tile, so a press can be called off by
  // dragging away.
  if (action_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    action_();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void FeatureTile::keyPressEvent(QKeyEvent* event) {
  if (action_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
    action_();
    return;
  }
  // Keys the tile does not use go to the base class, which lets them pass on to the parent.
  QWidget::keyPressEvent(event);
}

void FeatureTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // On and off blend as the spring runs; at rest the colours are those of fill() and outline().
  const double lit = lit_.value();
  // The blend starts from the hover or card fill, so a tile under the pointer lights up from the
  // colour it already shows.
  const QColor rest = hovered_ ? PageStyle::hover(palette()) : PageStyle::card(palette());
  const QColor fillColour = Panel::blend(rest, Panel::withOpacity(face_.tint, onOpacity), lit);
  const QColor outlineColour =
      Panel::blend(PageStyle::outline(palette()), Panel::withOpacity(face_.tint, onOutlineOpacity), lit);
  QPainterPath shape;
  // Moving in by half a pixel centres the 1-wide pen inside the edge: at x = 0.5 it covers 0 to 1,
  // so no half of the line is cut off.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
  painter.fillPath(shape, fillColour);
  painter.setPen(QPen(outlineColour, 1));
  painter.drawPath(shape);
}

}  // namespace tarnivox
