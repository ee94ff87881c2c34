/*
 * Draws one tab and turns clicks, keys, the window shortcut and assistive actions into the same
 * call, press(), which runs the action given at construction. Pressing does not change the tab's
 * own state: whoever handles the action has to call setOn. Measuring starts from the label's width
 * and height; the size hints, the label's rectangle, the rail and the painting are all derived
 * from these, so a change to the label's parts has to be made in both measuring and painting.
 */
#include "Screens/MainWindow/PageTabButton.hpp"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include "Screens/MainWindow/Display/DisplayPageContent.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// A page tab: a button that is selected while its tab shows, its value "вкл." while marked.
class TabAccessible : public SelectableAccessible {
 public:
  explicit TabAccessible(PageTabButton* tab)
      : SelectableAccessible(tab, QAccessible::PageTab, [tab] { return std::optional(tab->isOn()); }), tab_(tab) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return tab_->isMarked() ? QStringLiteral("вкл.") : QString();
    if (kind == QAccessible::Name) return tab_->title();
    return SelectableAccessible::text(kind);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) tab_->press();
  }

 private:
  PageTabButton* tab_;
};

// Returning null lets Qt go on to its other factories. The name is compared with the namespace
// included, as Qt's meta-object reports it, so renaming or moving the class means changing this
// string; the match is also what makes the cast below valid.
QAccessibleInterface* tabAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::PageTabButton") || !object->isWidgetType()) return nullptr;
  return new TabAccessible(static_cast<PageTabButton*>(object));
}

constexpr double symbolPoints = PageTabButton::fontPoints;

}  // namespace

PageTabButton::PageTabButton(QString title, std::string symbol, int number, std::function<void()> action,
                             double verticalPadding, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      symbol_(std::move(symbol)),
      number_(number),
      action_(std::move(action)),
      verticalPadding_(verticalPadding),
      shortcut_(new QShortcut(this)) {
  // A function-local static runs its initialiser once, so the first tab built installs the factory
  // for all later ones.
  static const bool installed = [] {
    QAccessible::installFactory(tabAccessible);
    return true;
  }();
  (void)installed;
  setCursor(Qt::PointingHandCursor);
  // The tab is reached with the Tab key, while a click leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(title_);
  shortcut_->setContext(Qt::WindowShortcut);
  connect(shortcut_, &QShortcut::activated, this, [this] { press(); });
  reflectNumber();
}

void PageTabButton::reflectNumber() {
  // Qt's digit keys have consecutive codes, so number 3 gives Ctrl+3. The number has to stay
  // within 0 to 9, since the code after Key_9 is no digit.
  shortcut_->setKey(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + number_)));
  setToolTip(DisplayPageContent::tabHelp(title_, number_));
}

void PageTabButton::setNumber(int number) {
  if (number_ == number) return;
  number_ = number;
  reflectNumber();
}

// Two enabled shortcuts with the same keys in one window are ambiguous to Qt, which then emits
// activated for neither; a second bar must therefore have its own switched off.
void PageTabButton::setShortcutEnabled(bool enabled) { shortcut_->setEnabled(enabled); }

bool PageTabButton::isShortcutEnabled() const { return shortcut_->isEnabled(); }

void PageTabButton::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  // Announced after the state is stored, so an assistive technology that asks back reads the new
  // value.
  announceSelectionChange(*this);
  update();
}

void PageTabButton::setMarked(bool marked) {
  if (marked_ == marked) return;
  marked_ = marked;
  // The event is built only while an assistive technology is listening; its text matches what
  // TabAccessible gives as the value.
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, marked ? QStringLiteral("вкл.") : QString());
    QAccessible::updateAccessibility(&event);
  }
  update();
}

QFont PageTabButton::labelFont() const {
  return Panel::systemFont(fontPoints, on_ ? QFont::DemiBold : QFont::Medium);
}

double PageTabButton::labelWidth() const {
  // Measured in the heavier face, so the label keeps its width when the tab is chosen.
  const QFontMetricsF metrics(Panel::systemFont(fontPoints, QFont::DemiBold));
  // A point to spare, so the measured title is never cut short by rounding.
  double width = symbolPoints + spacing + metrics.horizontalAdvance(title_) + 1;
  // The dot and its gap add 6 + 6 = 12 points.
  if (marked_) width += spacing + dotSize;
  return width;
}

double PageTabButton::labelHeight() const { return QFontMetricsF(labelFont()).height(); }

QSize PageTabButton::sizeHint() const {
  // Rounded up so that the label never loses a fraction of a point: a width of 70.2 becomes 71,
  // plus 4 on each side makes 79.
  return QSize(int(std::ceil(labelWidth())) + 2 * horizontalPadding, int(std::ceil(labelHeight() + 2 * verticalPadding_)));
}

QSize PageTabButton::minimumSizeHint() const {
  // Room for the symbol alone, 13 + 8 = 21 points; between this and the size hint the title is
  // elided.
  return QSize(int(symbolPoints) + 2 * horizontalPadding, sizeHint().height());
}

QRectF PageTabButton::labelRect() const {
  // The cap keeps the label inside the side padding when the button is narrower than its hint.
  const double width = std::min(labelWidth(), double(this->width() - 2 * horizontalPadding));
  return QRectF((this->width() - width) / 2, verticalPadding_, width, labelHeight());
}

QRectF PageTabButton::railRect() const {
  const QRectF label = labelRect();
  // With a padding of 8 and a label from 8 to 24, the rail starts at 24 - 2.5 + 8 + 1 = 30.5 and
  // ends at 33, one point below the padded height of 32.
  return QRectF(label.left(), label.bottom() - railHeight + verticalPadding_ + 1, label.width(), railHeight);
}

void PageTabButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (showsHoverFill()) {
    // Rounded at the top only, so the fill sits on the bar's rule.
    const QRectF r = rect();
    QPainterPath shape;
    shape.moveTo(r.bottomLeft());
    shape.lineTo(r.left(), r.top() + hoverRadius);
    shape.quadTo(r.topLeft(), QPointF(r.left() + hoverRadius, r.top()));
    shape.lineTo(r.right() - hoverRadius, r.top());
    shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + hoverRadius));
    shape.lineTo(r.bottomRight());
    shape.closeSubpath();
    p.fillPath(shape, PageStyle::card(palette()));
  }
  const QRectF label = labelRect();
  const QColor ink = on_ ? Panel::primary(palette()) : Panel::secondary(palette());
  Symbols::paint(p, symbol_, QPointF(label.left() + symbolPoints / 2, label.center().y()), symbolPoints,
                 on_ ? Panel::accent() : Panel::secondary(palette()), QFont::Medium);
  const double textLeft = label.left() + symbolPoints + spacing;
  double textRight = label.right();
  // Keeps the title clear of the dot: with the label ending at 100, the text stops at 88 and the
  // dot fills 94 to 100.
  if (marked_) textRight -= spacing + dotSize;
  p.setFont(labelFont());
  p.setPen(ink);
  // At the minimum width the label is 13 points wide but the text would start at 19.5, so the
  // negative width is raised to 0.
  const QRectF textRect(textLeft, label.top(), std::max(0.0, textRight - textLeft), label.height());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(labelFont()).elidedText(title_, Qt::ElideRight, textRect.width()));
  if (marked_) {
    p.setPen(Qt::NoPen);
    p.setBrush(Panel::green());
    p.drawEllipse(QRectF(label.right() - dotSize, label.center().y() - dotSize / 2, dotSize, dotSize));
  }
}

void PageTabButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void PageTabButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void PageTabButton::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release and only inside the button, so dragging off before letting go cancels the
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

void PageTabButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    press();
    return;
  }
  // Other keys go to the base class, which leaves them unaccepted so that a parent can handle
  // them.
  QWidget::keyPressEvent(event);
}

}  // namespace tarnivox
