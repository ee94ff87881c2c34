#include "Shared/Controls/PanelChip.hpp"

#include <cmath>

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
const Motion kindMotion = Motion::spring(0.2, 0.85);
const Motion hoverMotion = Motion::easeOut(0.12);
}  // namespace

PanelChip::PanelChip(const QString& text, Kind kind, QWidget* parent)
    : QAbstractButton(parent),
      kind_(kind),
      previousKind_(kind),
      kindChange_([this] { update(); }, 1),
      hover_([this] { update(); }) {
  setText(text);
  setFont(Panel::systemFont(fontPoints, QFont::Medium));
  setAttribute(Qt::WA_Hover);
  usePointingHandWhileEnabled(*this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PanelChip::setKind(Kind kind) {
  if (kind == kind_) return;
  previousKind_ = kind_;
  kind_ = kind;
  kindChange_.jumpTo(0);
  kindChange_.animateTo(1, kindMotion);
}

void PanelChip::setSymbol(const QString& symbol) {
  if (symbol == symbol_) return;
  symbol_ = symbol;
  updateGeometry();
  update();
}

// The symbol's box and the gap after it when there is a label.
double PanelChip::symbolWidth() const {
  if (symbol_.isEmpty()) return 0;
  return font().pointSizeF() + (text().isEmpty() ? 0 : symbolSpacing);
}

QSize PanelChip::sizeHint() const {
  const QFontMetricsF metrics(font());
  const double width = std::ceil(symbolWidth() + metrics.horizontalAdvance(text()) + 2 * horizontalPadding);
  const double height = std::max(minimumHeight, std::ceil(metrics.height()));
  return QSize(int(width), int(height));
}

QSize PanelChip::minimumSizeHint() const { return QSize(int(2 * horizontalPadding), sizeHint().height()); }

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

bool PanelChip::hitButton(const QPoint& pos) const { return Panel::capsulePath(QRectF(rect())).contains(pos); }

void PanelChip::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  hover_.animateTo(hovered ? 1 : 0, hoverMotion);
}

double PanelChip::opacity() const {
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
  painter.save();
  painter.setOpacity(painter.opacity() * std::clamp(shown, 0.0, 1.0));
  paintBackground(painter, kind_, capsule);
  painter.restore();

  const double hover = isEnabled() ? hover_.value() : 0;
  if (hover > 0) {
    painter.fillPath(Panel::capsulePath(capsule), Panel::withOpacity(Panel::primary(palette()), hoverOpacity * hover));
  }

  const QColor colour = Panel::blend(foreground(previousKind_), foreground(kind_), shown);
  painter.setPen(colour);
  painter.setFont(font());
  QRectF textRect = capsule.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
  const QString label = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight,
                                                         std::max(0.0, textRect.width() - symbolWidth()));
  if (!symbol_.isEmpty()) {
    // Symbol and label together, centred in the capsule.
    const double content = symbolWidth() + QFontMetricsF(font()).horizontalAdvance(label);
    const double left = capsule.center().x() - content / 2;
    const double points = font().pointSizeF();
    Symbols::paint(painter, symbol_.toStdString(), QPointF(left + points / 2, capsule.center().y()), points, colour);
    painter.setPen(colour);
    textRect.setLeft(left + symbolWidth());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    return;
  }
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, label);
}

}  // namespace tarnivox
