/*
 * Draws one refresh rate as a strip of dots over its text. The dot geometry comes from static
 * functions of the rate and a width, and paintEvent shifts the result into the padded content
 * area. Enter and leave only set a target for the animated hover value, which repaints the tile as
 * it moves.
 */
#include "Features/SwitchMode/RateTile.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Features/SwitchMode/TilePainting.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr double rateCurrentFill = 0.16;
constexpr double rateHoverFill = 0.1;
constexpr double restFill = 0.05;
// Opacity runs from 0.12 at the first dot to 0.12 + 0.68 = 0.8 at the last.
constexpr double firstDotOpacity = 0.12;
constexpr double dotOpacityRange = 0.68;
constexpr double preferredWidth = 92;

QString rateText(double hertz) { return hertzText(hertz) + QStringLiteral(" Гц"); }
}  // namespace

RateTile::RateTile(double hertz, bool isCurrent, QWidget* parent) : QAbstractButton(parent), hertz_(hertz) {
  usePointingHandWhileEnabled(*this);
  setCheckable(true);
  setChecked(isCurrent);
  setText(rateText(hertz));
  setAccessibleName(text());
  // The checked state follows the model alone: the picker builds the tiles afresh.
  connect(this, &QAbstractButton::clicked, this, [this, isCurrent] { setChecked(isCurrent); });
}

// 144 Hz gives 14.4 and so 14 dots, 360 Hz gives 36 and is held at 24, and a rate of 0 still gives
// 2. The lower bound matters to dots, which divides by the count less one.
int RateTile::dotCount(double hertz) {
  return std::clamp(int(std::lround(hertz / 10)), minimumDots, maximumDots);
}

// Spreads the dots so that the first touches the left edge and the last the right. At 60 Hz and a
// width of 76 there are 6 dots with left edges 13.6 apart, from 0 to 68. With many dots the step
// drops below dotSize and they overlap.
std::vector<RateTile::Dot> RateTile::dots(double hertz, double width) {
  const int n = dotCount(hertz);
  std::vector<Dot> out;
  for (int i = 0; i < n; ++i) {
    const double share = double(i) / double(n - 1);
    out.push_back({QRectF((width - dotSize) * share, (dotsHeight - dotSize) / 2, dotSize, dotSize),
                   firstDotOpacity + dotOpacityRange * share});
  }
  return out;
}

double RateTile::textHeight() const { return std::ceil(QFontMetricsF(Panel::systemFont(textPoints)).height()); }

QSize RateTile::sizeHint() const {
  return QSize(int(preferredWidth), int(std::ceil(2 * verticalPadding + dotsHeight + spacing + textHeight())));
}

// Leaves room for a single dot between the paddings, 2 × 8 + 8 = 24; at that width the dots all
// lie on one another.
QSize RateTile::minimumSizeHint() const { return QSize(int(2 * horizontalPadding + dotSize), sizeHint().height()); }

void RateTile::enterEvent(QEnterEvent* event) {
  hover_.animateTo(1, tileHoverMotion());
  update();
  QAbstractButton::enterEvent(event);
}

void RateTile::leaveEvent(QEvent* event) {
  hover_.animateTo(0, tileHoverMotion());
  update();
  QAbstractButton::leaveEvent(event);
}

void RateTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool current = isCurrent();
  const QColor primary = Panel::primary(palette());
  const QRectF bounds(rect());

  QPainterPath shape;
  shape.addRoundedRect(bounds, radius, radius);
  // The current tile ignores hover. For the others the fill slides from 0.05 to 0.1, so half way
  // through the fade it is 0.075.
  painter.fillPath(shape, current ? Panel::withOpacity(Panel::accent(), rateCurrentFill)
                                  : Panel::withOpacity(primary, restFill + (rateHoverFill - restFill) * hover_.value()));
  if (current) {
    painter.setPen(QPen(Panel::accent(), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so the path is moved in by 1 and its radius
    // reduced by 1 to keep the stroke inside the tile.
    painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
  }

  const QRectF content = bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
  painter.setPen(Qt::NoPen);
  const QColor dotColour = current ? Panel::accent() : primary;
  for (const auto& dot : dots(hertz_, content.width())) {
    painter.setBrush(Panel::withOpacity(dotColour, dot.opacity));
    painter.drawEllipse(dot.rect.translated(content.topLeft()));
  }

  // Text is drawn with the pen, which was switched off for the dots.
  painter.setPen(primary);
  const QRectF line(content.left(), content.top() + dotsHeight + spacing, content.width(), textHeight());
  drawFittedText(painter, line, Qt::AlignCenter, textPoints, current ? QFont::DemiBold : QFont::Normal, text());
}

}  // namespace tarnivox
