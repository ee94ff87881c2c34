/*
 * Paints and animates the small widgets of the studio page and gives the clickable card its
 * accessible interface. Setters store a value and ask for a repaint, and the paint handlers work
 * from that stored state. In a marked picture one animated value drives both the frame, drawn by
 * the widget itself, and the check mark, drawn by a child that calls back into its owner. A note
 * chip follows its popover through the `destroyed` signal, so its look and its pointer are reset
 * together.
 */
#include "Screens/MainWindow/Studio/StudioPageParts.hpp"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QFrame>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Controls/Popover.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr double borderWidth = 2;
constexpr double pictureRadius = 7;
constexpr double greyOpacity = 0.5;
constexpr int notePadding = 12;
constexpr double noteGroundRadius = 18;
constexpr double noteGroundOpacity = 0.12;

// Qt offers each factory the class name of an object, and a null result lets it go on to other
// factories. The string must match the card's full name with its namespace, so renaming either
// means changing it here. The check comes before the cast, which relies on it.
QAccessibleInterface* cardAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::StudioCardButton") || !object->isWidgetType()) return nullptr;
  // A card that can be chosen is a button, selected while chosen.
  auto* card = static_cast<StudioCardButton*>(object);
  return new SelectableAccessible(card, QAccessible::Button, [card]() -> std::optional<bool> {
    // The cursor doubles as the sign that a card can be chosen. With another cursor the card
    // reports no selection state at all, which differs from reporting "not selected".
    if (card->cursor().shape() != Qt::PointingHandCursor) return std::nullopt;
    return card->isSelected();
  });
}

}  // namespace

StudioCardButton::StudioCardButton(double radius, bool filled, QWidget* parent)
    : QAbstractButton(parent), radius_(radius), filled_(filled) {
  // A local static is initialised once, so the factory is installed with the first card and not
  // again for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(cardAccessible);
    return true;
  }();
  (void)installed;
  // More than decoration: the hover shade and the accessible selection state both test for this
  // cursor, so a holder that sets another one turns both off.
  setCursor(Qt::PointingHandCursor);
}

void StudioCardButton::setSelected(bool selected) {
  // Setting the same value again must not announce a change that did not happen.
  if (selected == selected_) return;
  // Stored before the announcement, because the accessible interface reads `isSelected()` when it
  // is asked for the state.
  selected_ = selected;
  announceSelectionChange(*this);
  update();
}

void StudioCardButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void StudioCardButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void StudioCardButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  const bool hover = shadesOnHover_ && hovered_ && isEnabled() && cursor().shape() == Qt::PointingHandCursor;
  // An unfilled card paints no ground until it is hovered, so whatever lies behind it shows
  // through.
  if (filled_ || hover) painter.fillPath(shape, hover ? PageStyle::hover(palette()) : PageStyle::card(palette()));
  if (selected_) {
    QPainterPath inner;
    // A pen straddles its path, so the path moves in by half the line, here 1, and the radius
    // shrinks by the same. Otherwise the widget's edge would clip the outer half of the border.
    const double half = borderWidth / 2;
    inner.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_ - half, radius_ - half);
    painter.strokePath(inner, QPen(Panel::accent(), borderWidth));
  }
}

StudioAbsentScreen::StudioAbsentScreen(double width, QWidget* parent) : QWidget(parent) {
  // The height keeps a 37:58 ratio and is rounded: a width of 116 gives 74.
  setFixedSize(int(std::lround(width)), int(std::lround(width * 37 / 58)));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudioAbsentScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a unit inward, the one-unit outline lies wholly inside the widget.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(frame, pictureRadius, pictureRadius);
  const QColor secondary = Panel::secondary(palette());
  painter.fillPath(shape, Panel::withOpacity(Panel::primary(palette()), 0.1));
  QPen dashed(Panel::withOpacity(secondary, 0.4), 1, Qt::CustomDashLine);
  // Dash lengths count in pen widths, so at width 1 this is 3 units drawn and 3 left open.
  dashed.setDashPattern({3, 3});
  painter.strokePath(shape, dashed);
  Symbols::paint(painter, "powerplug", frame.center(), 14, secondary);
}

// The check mark, a child of its picture's holder so that it lies over the picture.
class StudioMarkWidget : public QWidget {
 public:
  explicit StudioMarkWidget(StudioMarkedPicture* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    owner_->paintMark(painter, QRectF(rect()));
  }

 private:
  StudioMarkedPicture* owner_;
};

Motion studioToggleMotion() { return Motion::spring(0.25, 0.85); }

// `picture` needs its final size beforehand, as the layout is worked out once, here. The animation
// callback uses `markWidget_`, which is created only in the body, so nothing may move `progress_`
// before that. It updates both widgets because the frame and the mark are painted separately.
StudioMarkedPicture::StudioMarkedPicture(QWidget* picture, Mark mark, bool framed, QWidget* parent)
    : QWidget(parent),
      picture_(picture),
      mark_(mark),
      framed_(framed),
      disc_(Panel::accent()),
      progress_([this] {
        update();
        markWidget_->update();
      }) {
  picture_->setParent(this);
  picture_->move(margin, margin);
  markWidget_ = new StudioMarkWidget(this);
  // The box is 15 + 2 = 17 points square and ends at the widget's right edge: for a picture 100
  // wide it starts at 5 + 100 + 5 - 17 = 93 and ends at 110.
  const int box = int(std::ceil(markPoints)) + 2;
  markWidget_->setGeometry(margin + picture_->width() + margin - box, 0, box, box);
  markWidget_->raise();
  // Room for the frame below a framed picture; the mark needs none.
  setFixedSize(picture_->width() + 2 * margin, picture_->height() + (framed_ ? 2 : 1) * margin);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudioMarkedPicture::setDisc(const QColor& disc) {
  disc_ = disc;
  markWidget_->update();
}

void StudioMarkedPicture::setOn(bool on, std::optional<double> from) {
  const double target = on ? 1 : 0;
  // Without a starting value, or with one already at the target, the state changes with no motion.
  // Otherwise the jump to `from` below comes first, so that a new picture continues where an
  // earlier one stood, even in mid-spring.
  if (!from || *from == target) {
    progress_.jumpTo(target);
    return;
  }
  progress_.jumpTo(*from);
  progress_.animateTo(target, studioToggleMotion());
}

void StudioMarkedPicture::paintEvent(QPaintEvent*) {
  // The spring can run past its ends, so the value is clamped before it serves as an opacity.
  const double on = std::clamp(progress_.value(), 0.0, 1.0);
  if (!framed_ || on <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(on);
  // 3 points outside the picture, the 2-point line inside that outline.
  const QRectF outline = QRectF(picture_->geometry()).adjusted(-3, -3, 3, 3);
  painter.setPen(QPen(Panel::accent(), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(outline.adjusted(1, 1, -1, -1), 8, 8);
}

void StudioMarkedPicture::paintMark(QPainter& painter, const QRectF& box) const {
  const double on = std::clamp(progress_.value(), 0.0, 1.0);
  // A mark with a ring shows something in both states, so its backing stays opaque. A check-only
  // mark fades its backing in and out with the check.
  const double backing = mark_ == Mark::checkOrRing ? 1 : on;
  if (backing <= 0) return;
  const QPointF centre = box.center();
  // 15 * 0.44 + 1 = 7.6, a disc 15.2 across that still fits the 17-point box.
  const double radius = markPoints * 0.44 + 1;
  painter.setPen(Qt::NoPen);
  painter.setOpacity(backing);
  painter.setBrush(palette().color(QPalette::Window));
  painter.drawEllipse(centre, radius, radius);
  // Ring and check cross-fade: at 0.25 the ring is drawn at 0.75 and the check at 0.25.
  if (mark_ == Mark::checkOrRing && on < 1) {
    painter.setOpacity(1 - on);
    Symbols::paint(painter, "circle", centre, markPoints, Panel::secondary(palette()));
  }
  if (on > 0) {
    // Two layers: the mark's colour behind, the disc with the mark cut out of it in front.
    painter.setOpacity(on);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(centre, markPoints * 0.4, markPoints * 0.4);
    Symbols::paint(painter, "checkmark.circle.fill", centre, markPoints, disc_);
  }
}

namespace {

// Grey at half opacity, whatever the source draws.
class GreyEffect : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset);
    // This format guarantees 32 bits a pixel, which the QRgb access below depends on. The colours
    // are premultiplied, and grey as a weighted mean of them can't exceed the alpha, so the pixels
    // remain valid.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const int grey = qGray(line[x]);
        line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
      }
    }
    // Keeps the image at its logical size: at a ratio of 2, 200 pixels cover 100 units.
    image.setDevicePixelRatio(source.devicePixelRatio());
    const QTransform world = painter->worldTransform();
    // The pixmap and its offset are already in device coordinates, so the painter's own transform
    // would be applied a second time. It is put back after drawing.
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * greyOpacity);
    painter->drawImage(offset, image);
    painter->setWorldTransform(world);
  }
};

}  // namespace

// The widget takes ownership of the effect, and Qt deletes one that was set earlier.
void greyOut(QWidget& widget) { widget.setGraphicsEffect(new GreyEffect(&widget)); }

StudioNoteChip::StudioNoteChip(const QString& title, const QString& symbol, QString text, QWidget* parent)
    : PanelChip(title, PanelChip::Kind::plain, parent), text_(std::move(text)) {
  setSymbol(symbol);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (popover_)
      close();
    else
      open();
  });
}

void StudioNoteChip::open() {
  if (popover_) return;
  auto* label = new QLabel(text_);
  // Plain text shows characters such as "<" as written instead of reading them as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(Panel::captionFont());
  // 280 - 2 * 12 = 256, so that label and padding together make up the popover's width.
  label->setFixedWidth(popoverWidth - 2 * notePadding);
  setKind(PanelChip::Kind::selected);
  popover_ = openPopover(*this, label, text(), notePadding);
  // However it closes, the chip is plain again.
  connect(popover_, &QObject::destroyed, this, [this] {
    // Until the popover is destroyed, and not merely closed, the pointer stays set: `open()` does
    // nothing and a click calls `close()` again.
    popover_ = nullptr;
    setKind(PanelChip::Kind::plain);
  });
}

void StudioNoteChip::paintEvent(QPaintEvent* event) {
  {
    // A dark ground under the chip, so that the notes stand apart from the page's chips.
    QPainter painter(this);
    // The inner block ends this painter before the base class paints, since a widget can have only
    // one active painter at a time.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), noteGroundRadius, noteGroundRadius);
    painter.fillPath(ground, QColor::fromRgbF(0, 0, 0, noteGroundOpacity));
  }
  PanelChip::paintEvent(event);
}

void StudioNoteChip::close() {
  // Only asks the popover to close; the pointer and the chip's look are reset by the `destroyed`
  // handler.
  if (popover_) popover_->close();
}

void removeAllWidgets(QLayout& layout) {
  // `takeAt` returns null once the layout is empty, which ends the loop. Deleting an item leaves
  // its widget alive, so the widget is handled separately, and the delayed deletion lets this run
  // from a signal of one of those widgets.
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace tarnivox
