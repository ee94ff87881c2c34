/*
 * Paints a capsule button whose look cross-fades between kinds and under the pointer, and
 * describes it to assistive technologies. Setters return early when nothing changes; otherwise
 * they repaint, and those that alter the width also call updateGeometry. Two animated values drive
 * painting: kindChange_ mixes previousKind_ into kind_, and hover_ weighs the hover layer. The
 * width helpers serve both sizeHint and paintEvent, so a new mark must be added to the helper and
 * to the drawing alike.
 */
#include "Shared/Controls/PanelChip.hpp"

#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Controls/FocusRing.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
const Motion kindMotion = Motion::spring(0.2, 0.85);
const Motion hoverMotion = Motion::easeOut(0.12);
}  // namespace

namespace {

// A chip is a button that can be pressed, named by its label unless it has a name of its own,
// and selected while it is of the selected kind.
class ChipAccessible : public SelectableAccessible {
 public:
  // The selected state is given as a function that reads the chip's kind when called, so no copy
  // can go stale.
  explicit ChipAccessible(PanelChip* chip)
      : SelectableAccessible(chip, QAccessible::Button,
                             [chip] { return std::optional(chip->kind() == PanelChip::Kind::selected); }),
        chip_(chip) {}

  QString text(QAccessible::Text kind) const override {
    // A name from the base class wins; the visible label is only the fallback.
    auto text = SelectableAccessible::text(kind);
    if (kind == QAccessible::Name && text.isEmpty()) text = chip_->text();
    return text;
  }
  // Press is put before the base class's actions, and doAction passes on whatever isn't press, so
  // both lists must stay in step.
  QStringList actionNames() const override { return QStringList{pressAction()} + SelectableAccessible::actionNames(); }
  void doAction(const QString& action) override {
    if (action == pressAction())
      chip_->click();
    else
      SelectableAccessible::doAction(action);
  }

 private:
  PanelChip* chip_;
};

QAccessibleInterface* chipAccessible(const QString& className, QObject* object) {
  // The name must carry the namespace, as the meta-object reports it. Null tells Qt that this
  // factory doesn't handle the object.
  if (className != QLatin1String("tarnivox::PanelChip") || !object->isWidgetType()) return nullptr;
  return new ChipAccessible(static_cast<PanelChip*>(object));
}

}  // namespace

PanelChip::PanelChip(const QString& text, Kind kind, QWidget* parent)
    : LiteralButton(parent),
      kind_(kind),
      previousKind_(kind),
      kindChange_([this] { update(); }, 1),
      hover_([this] { update(); }) {
  // A function-local static is initialised once, so the first chip installs the factory and later
  // chips don't add it again.
  static const bool installed = [] {
    QAccessible::installFactory(chipAccessible);
    return true;
  }();
  (void)installed;
  setText(text);
  setFont(Panel::systemFont(fontPoints, QFont::Medium));
  setAttribute(Qt::WA_Hover);
  usePointingHandWhileEnabled(*this);
  FocusRing::setShape(*this, FocusRing::Shape::capsule);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PanelChip::setKind(Kind kind) {
  if (kind == kind_) return;
  // The old kind must be saved before kind_ is overwritten, since painting fades from it. A change
  // in mid-fade starts again from the full look of the kind being left.
  previousKind_ = kind_;
  kind_ = kind;
  kindChange_.jumpTo(0);
  kindChange_.animateTo(1, kindMotion);
  // Only entering or leaving `selected` is announced: plain to hot changes the look but not the
  // selection.
  if ((kind == Kind::selected) != (previousKind_ == Kind::selected)) announceSelectionChange(*this);
}

void PanelChip::setSymbol(const QString& symbol) {
  if (symbol == symbol_) return;
  symbol_ = symbol;
  updateGeometry();
  update();
}

void PanelChip::setSymbolColour(std::optional<QColor> colour) {
  if (colour == symbolColour_) return;
  symbolColour_ = colour;
  update();
}

void PanelChip::setSymbolRotation(double degrees) {
  if (degrees == symbolRotation_) return;
  symbolRotation_ = degrees;
  update();
}

void PanelChip::setTrailing(const QString& tag, const QStringList& symbols) {
  if (tag == tag_ && symbols == trailingSymbols_) return;
  tag_ = tag;
  trailingSymbols_ = symbols;
  updateGeometry();
  update();
}

// The marks after the label and the gaps before each of them.
double PanelChip::trailingWidth() const {
  double width = 0;
  if (!tag_.isEmpty())
    width += trailingSpacing + QFontMetricsF(Panel::systemFont(tagPoints, QFont::DemiBold)).horizontalAdvance(tag_);
  // Each symbol brings its own gap: two symbols without a tag take 2 * (4 + 8.5) = 25.
  width += double(trailingSymbols_.size()) * (trailingSpacing + trailingSymbolPoints);
  return width;
}

// The symbol's box and the gap after it when there is a label.
double PanelChip::symbolWidth() const {
  if (symbol_.isEmpty()) return 0;
  // The symbol is as wide as the font's point size: at 11.5 it takes 16.5 with a label and 11.5
  // alone.
  return font().pointSizeF() + (text().isEmpty() ? 0 : symbolSpacing);
}

QSize PanelChip::sizeHint() const {
  const QFontMetricsF metrics(font());
  // Rounded up so that the label isn't shortened at its own preferred size: a lone 11.5 symbol
  // with 10 of padding on both sides gives 31.5, so 32.
  const double width =
      std::ceil(symbolWidth() + metrics.horizontalAdvance(text()) + trailingWidth() + 2 * horizontalPadding);
  const double height = std::max(minimumHeight, std::ceil(metrics.height()));
  return QSize(int(width), int(height));
}

QSize PanelChip::minimumSizeHint() const {
  // A shortening chip may shrink to its padding, 20 wide; paintEvent then elides the label to the
  // room left.
  return shortensLabel_ ? QSize(int(2 * horizontalPadding), sizeHint().height()) : sizeHint();
}

void PanelChip::setShortensLabel(bool shortens) {
  if (shortensLabel_ == shortens) return;
  shortensLabel_ = shortens;
  updateGeometry();
}

void PanelChip::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QAbstractButton::enterEvent(event);
}

void PanelChip::leaveEvent(QEvent* event) {
  setHovered(false);
  QAbstractButton::leaveEvent(event);
}

void PanelChip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QAbstractButton::changeEvent(event);
}

// Only the capsule takes clicks, not the corners of the widget's rectangle outside it.
bool PanelChip::hitButton(const QPoint& pos) const { return Panel::capsulePath(QRectF(rect())).contains(pos); }

void PanelChip::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  hover_.animateTo(hovered ? 1 : 0, hoverMotion);
}

double PanelChip::opacity() const {
  // Disabled is tested first, so it decides the opacity even if the button is also down.
  if (!isEnabled()) return disabledOpacity;
  return isDown() ? pressedOpacity : 1;
}

void PanelChip::paintBackground(QPainter& painter, Kind kind, const QRectF& capsule) const {
  const QPainterPath path = Panel::capsulePath(capsule);
  switch (kind) {
    case Kind::plain:
      painter.fillPath(path, Panel::chip.resolved(palette()));
      break;
    case Kind::selected:
      painter.fillPath(path, Panel::accent());
      break;
    case Kind::hot:
      painter.fillPath(path, Panel::amber(capsule));
      break;
  }
}

QColor PanelChip::foreground(Kind kind) const {
  switch (kind) {
    case Kind::plain:
      return Panel::primary(palette());
    case Kind::selected:
      return Qt::white;
    case Kind::hot:
      return Panel::onAmber();
  }
  return Panel::primary(palette());
}

void PanelChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity());
  const QRectF capsule(rect());
  const double shown = kindChange_.value();

  // Cross-fade from the old kind's background to the new one's.
  if (shown < 1) paintBackground(painter, previousKind_, capsule);
  // The new background goes over the old one, which is drawn at the chip's full opacity. Its share
  // multiplies that opacity instead of replacing it: a disabled chip halfway through gets 0.45 *
  // 0.5 = 0.225. The restore brings the chip's opacity back for the layers that follow.
  painter.save();
  painter.setOpacity(painter.opacity() * std::clamp(shown, 0.0, 1.0));
  paintBackground(painter, kind_, capsule);
  painter.restore();

  // A disabled chip shows no hover layer, though hover_ keeps its value and counts again once the
  // chip is enabled.
  const double hover = isEnabled() ? hover_.value() : 0;
  if (hover > 0) {
    painter.fillPath(Panel::capsulePath(capsule), Panel::withOpacity(Panel::primary(palette()), hoverOpacity * hover));
  }

  const QColor colour = Panel::blend(foreground(previousKind_), foreground(kind_), shown);
  painter.setPen(colour);
  painter.setFont(font());
  QRectF textRect = capsule.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
  const double marks = trailingWidth();
  // Symbol and marks keep their room and only the label gives way. In a chip 100 wide with a 16.5
  // symbol box and no marks, the label gets 80 - 16.5 = 63.5. The lower bound of 0 covers chips
  // too narrow for their marks.
  const QString label = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight,
                                                         std::max(0.0, textRect.width() - symbolWidth() - marks));
  if (symbol_.isEmpty() && marks == 0) {
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, label);
    return;
  }
  // Symbol, label and marks together, centred in the capsule.
  const double labelWidth = QFontMetricsF(font()).horizontalAdvance(label);
  // The label is measured after eliding, so the group is centred as it is drawn: 16.5 of symbol
  // and 40 of label in a chip 100 wide start at 50 - 28.25 = 21.75.
  double x = capsule.center().x() - (symbolWidth() + labelWidth + marks) / 2;
  const double middle = capsule.center().y();
  if (!symbol_.isEmpty()) {
    const double points = font().pointSizeF();
    const QPointF centre(x + points / 2, middle);
    painter.save();
    // Moving the origin to the symbol's centre makes it turn in place; the restore keeps the label
    // upright.
    painter.translate(centre);
    painter.rotate(symbolRotation_);
    Symbols::paint(painter, symbol_.toStdString(), QPointF(0, 0), points, symbolColour_.value_or(colour));
    painter.restore();
    x += symbolWidth();
  }
  painter.setPen(colour);
  // The extra 1 keeps rounding from cutting the last letter; x still advances by the measured
  // width alone.
  painter.drawText(QRectF(x, capsule.top(), labelWidth + 1, capsule.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
  x += labelWidth;
  const QColor faded = Panel::withOpacity(colour, trailingOpacity);
  if (!tag_.isEmpty()) {
    const QFont tagFont = Panel::systemFont(tagPoints, QFont::DemiBold);
    const double tagWidth = QFontMetricsF(tagFont).horizontalAdvance(tag_);
    x += trailingSpacing;
    painter.setFont(tagFont);
    painter.setPen(faded);
    painter.drawText(QRectF(x, capsule.top(), tagWidth + 1, capsule.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tag_);
    x += tagWidth;
  }
  for (const auto& symbol : trailingSymbols_) {
    // Gap, then symbol, as trailingWidth counts them. Symbols::paint takes a centre, hence the
    // half size.
    x += trailingSpacing;
    Symbols::paint(painter, symbol.toStdString(), QPointF(x + trailingSymbolPoints / 2, middle), trailingSymbolPoints,
                   faded);
    x += trailingSymbolPoints;
  }
}

}  // namespace tarnivox
