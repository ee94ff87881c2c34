/*
 * Paints a checkable tile: a small landscape, a border and a title. The scene's colours go through
 * the transform at paint time, so it runs again with each repaint. Width decides height:
 * heightForWidth adds spacing and title to the preview's height, and previewRect works back from
 * the size the tile really got. A click runs the action but leaves the checked state alone; the
 * caller changes that through setSelected.
 */
#include "Shared/Controls/LookTile.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

// Scene colours before the transform.
constexpr LookTile::Color kSkyTop{0.13f, 0.27f, 0.60f};
constexpr LookTile::Color kSkyMiddle{0.52f, 0.56f, 0.84f};
constexpr LookTile::Color kSkyBottom{1.00f, 0.70f, 0.42f};
constexpr LookTile::Color kSun{1.00f, 0.95f, 0.76f};
constexpr LookTile::Color kFarHills{0.40f, 0.34f, 0.56f};
constexpr LookTile::Color kNearHills{0.13f, 0.36f, 0.33f};
constexpr LookTile::Color kForeground{0.03f, 0.08f, 0.10f};

// Components outside 0…1 are kept: the colour becomes extended-range sRGB, not clamped.
QColor colourOf(const LookTile::Color& c) { return QColor::fromRgbF(c[0], c[1], c[2]); }

}  // namespace

void LookTile::Columns::apply(QGridLayout& grid) {
  grid.setHorizontalSpacing(int(spacing));
  for (int column = 0; column < count; ++column) {
    grid.setColumnStretch(column, 1);
    grid.setColumnMinimumWidth(column, int(minimumWidth));
  }
}

void LookTile::Columns::place(QGridLayout& grid, LookTile* tile, int index) {
  // Quotient and remainder give row and column: index 6 goes to row 1, column 2.
  grid.addWidget(tile, index / count, index % count);
}

LookTile::Transform LookTile::through(ChannelTables tables) {
  // Copying a std::function copies what it captured, so the tables sit behind a shared pointer and
  // copies of the transform share one constant set.
  return [tables = std::make_shared<const ChannelTables>(std::move(tables))](Color c) {
    const auto out = tables->apply({c[0], c[1], c[2]});
    return Color{out.red, out.green, out.blue};
  };
}

LookTile::LookTile(const QString& title, bool selected, Transform transform, std::function<void()> action,
                   QWidget* parent)
    : LiteralButton(parent), transform_(std::move(transform)), hover_([this] { update(); }) {
  setText(title);
  setCheckable(true);
  setChecked(selected);
  usePointingHandWhileEnabled(*this);
  setAccessibleName(title);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // An empty action is not connected, since calling an empty std::function throws.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void LookTile::setSelected(bool selected) {
  setChecked(selected);
  update();
}

int LookTile::titleHeight() const {
  // Measured in the heavier font of a selected title, whatever the state, so selecting a tile does
  // not change its height.
  return int(std::ceil(QFontMetricsF(Panel::systemFont(titlePoints, QFont::DemiBold)).height()));
}

// At a width of 80 this is 80 / 1.6 + 5 = 55, plus the title.
int LookTile::heightForWidth(int width) const { return int(std::ceil(width / aspect + spacing)) + titleHeight(); }

QSize LookTile::sizeHint() const { return QSize(80, heightForWidth(80)); }

QSize LookTile::minimumSizeHint() const { return QSize(int(Columns::minimumWidth), heightForWidth(int(Columns::minimumWidth))); }

QRectF LookTile::previewRect() const {
  // The preview keeps 1.6 : 1 and fits the space above the title.
  const double available = std::max(0.0, height() - spacing - titleHeight());
  double w = width();
  double h = w / aspect;
  // Too little height narrows the preview and centres it: 160 wide with 50 available would need
  // 100, so it becomes 80 by 50, starting at x = 40.
  if (h > available) {
    h = available;
    w = h * aspect;
  }
  return QRectF((width() - w) / 2, 0, w, h);
}

void LookTile::paintScene(QPainter& painter, const QRectF& canvas) const {
  const auto shown = [&](const Color& c) { return colourOf(transform_ ? transform_(c) : c); };
  const double x = canvas.x(), y = canvas.y(), W = canvas.width(), H = canvas.height();
  // The gradient ends at 72 % of the height; below that the bottom colour simply continues.
  QLinearGradient sky(QPointF(x, y), QPointF(x, y + 0.72 * H));
  sky.setColorAt(0, shown(kSkyTop));
  sky.setColorAt(0.5, shown(kSkyMiddle));
  sky.setColorAt(1, shown(kSkyBottom));
  painter.fillRect(canvas, sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shown(kSun));
  // Both sides come from the height, so the sun stays a circle on a canvas of another shape.
  painter.drawEllipse(QRectF(x + 0.6 * W, y + 0.3 * H, 0.3 * H, 0.3 * H));
  // Takes fractions of the canvas, with y growing downwards. The outline runs from the bottom left
  // corner up to leftY, along the curve to `end`, then down to the bottom right corner.
  const auto hill = [&](double leftY, QPointF control, QPointF end, const Color& colour) {
    QPainterPath path;
    path.moveTo(x, y + H);
    path.lineTo(x, y + leftY * H);
    path.quadTo(QPointF(x + control.x() * W, y + control.y() * H), QPointF(x + end.x() * W, y + end.y() * H));
    path.lineTo(x + W, y + H);
    path.closeSubpath();
    painter.fillPath(path, shown(colour));
  };
  // From back to front: each hill covers part of the one before.
  hill(0.66, {0.3, 0.32}, {1, 0.72}, kFarHills);
  hill(0.86, {0.72, 0.46}, {1, 0.74}, kNearHills);
  hill(0.84, {0.2, 0.74}, {1, 1}, kForeground);
}

void LookTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF preview = previewRect();
  QPainterPath clip;
  clip.addRoundedRect(preview, radius, radius);
  painter.save();
  // The scene fills its whole rectangle, so the rounded corners come from this clip alone. It is
  // dropped again before the border is drawn.
  painter.setClipPath(clip);
  paintScene(painter, preview);
  painter.restore();

  const QColor primary = Panel::primary(palette());
  const double line = isSelected() ? 2 : 1;
  // The unselected border goes from 0.1 opacity at rest to 0.3 under the pointer; the clamp keeps
  // it there if the animated value leaves 0…1.
  const QColor border =
      isSelected() ? Panel::accent() : Panel::withOpacity(primary, 0.1 + 0.2 * std::clamp(hover_.value(), 0.0, 1.0));
  painter.setPen(QPen(border, line));
  painter.setBrush(Qt::NoBrush);
  // Moved in by half the pen's width so that the whole stroke lies inside the preview: a line of 2
  // is inset by 1, with a corner radius of 8.
  painter.drawRoundedRect(preview.adjusted(line / 2, line / 2, -line / 2, -line / 2), radius - line / 2,
                          radius - line / 2);

  // One line; shrinks to 80 % before it is cut short.
  const QRectF titleRect(0, preview.bottom() + spacing, width(), titleHeight());
  const FittedLine title = fitOneLine(Panel::systemFont(titlePoints, isSelected() ? QFont::DemiBold : QFont::Normal),
                                      text(), titleRect.width(), shrinkLimit);
  painter.setFont(title.font);
  painter.setPen(primary);
  painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title.text);
}

void LookTile::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  hover_.animateTo(1, Motion::easeOut(hoverSeconds));
}

void LookTile::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  hover_.animateTo(0, Motion::easeOut(hoverSeconds));
}

}  // namespace tarnivox
