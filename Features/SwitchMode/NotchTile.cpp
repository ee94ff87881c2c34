/*
 * Draws a small picture of a screen top for one notch choice, with the title below. The picture is
 * built by preview as a plain list of shapes from the choice and a width, and paintEvent fills
 * them in list order inside a rounded clip. Hover and selection affect only the border and the
 * title weight, not the picture.
 */
#include "Features/SwitchMode/NotchTile.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Features/SwitchMode/TilePainting.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
// Two kinds of measure are mixed here: the limits, notchWidth, windowLeft and windowWidth are
// shares of the preview's width, the rest are fixed lengths.
constexpr double menuBarHeight = 16;
constexpr double itemHeight = 3;
constexpr double itemRadius = 1.5;
constexpr double itemTop = 6.5;
constexpr double itemMargin = 8;
constexpr double itemGap = 6;
constexpr double leftItems[] = {10, 22, 18, 26};
constexpr double rightItems[] = {14, 10, 18};
constexpr double leftLimit = 0.4;
constexpr double rightLimit = 0.6;
constexpr double notchWidth = 0.2;
constexpr double notchHeight = 22;
// The notch starts this far above the top edge, so its upper rounded corners are cut off and its
// lower edge falls at 22 - 6 = 16, level with the bottom of an unshifted menu bar.
constexpr double notchRise = 6;
constexpr double notchRadius = 5;
constexpr double windowLeft = 0.14;
constexpr double windowWidth = 0.72;
constexpr double windowGap = 8;
// Taller than the room left on purpose of the clip: the window starts at 24, or 40 when shifted,
// and runs past the 54 high preview, so its lower edge is not seen.
constexpr double windowHeight = 60;
constexpr double windowRadius = 5;

const QColor wallpaperStart = QColor::fromRgbF(0.2f, 0.27f, 0.62f);
const QColor wallpaperEnd = QColor::fromRgbF(0.55f, 0.42f, 0.75f);
}  // namespace

// A checkable button flips its own state before clicked is emitted, so the handler puts back the
// value given here. It is connected first and therefore runs before handlers the owner adds.
NotchTile::NotchTile(NotchChoice choice, const QString& title, bool isSelected, QWidget* parent)
    : QAbstractButton(parent), choice_(choice) {
  usePointingHandWhileEnabled(*this);
  setCheckable(true);
  setChecked(isSelected);
  setText(title);
  setAccessibleName(title);
  // The selection follows the model alone: the picker builds its tiles afresh.
  connect(this, &QAbstractButton::clicked, this, [this, isSelected] { setChecked(isSelected); });
}

std::vector<NotchTile::Shape> NotchTile::preview(NotchChoice choice, double w) {
  std::vector<Shape> shapes;
  QLinearGradient wallpaper(0, 0, w, previewHeight);
  wallpaper.setColorAt(0, wallpaperStart);
  wallpaper.setColorAt(1, wallpaperEnd);
  shapes.push_back({QRectF(0, 0, w, previewHeight), 0, wallpaper});

  const bool black = choice == NotchChoice::menuBar;
  // The reduced screen moves the menu bar, its items and the window down by one bar height,
  // leaving a black band above; the wallpaper and the notch stay in place.
  const double shift = choice == NotchChoice::resolution ? menuBarHeight : 0;
  if (choice != NotchChoice::off) shapes.push_back({QRectF(0, 0, w, menuBarHeight), 0, QColor(Qt::black)});
  if (!black) shapes.push_back({QRectF(0, shift, w, menuBarHeight), 0, Panel::withOpacity(Qt::white, 0.35)});

  const QColor item = black ? Panel::withOpacity(Qt::white, 0.85) : Panel::withOpacity(Qt::black, 0.65);
  const double top = shift + itemTop;
  double x = itemMargin;
  // Items stop short of the notch. At a width of 120 the limit is 48: the first item ends at 18,
  // the second at 46, and the third would end at 70, so two are drawn.
  for (const double width : leftItems) {
    if (x + width >= leftLimit * w) break;
    shapes.push_back({QRectF(x, top, width, itemHeight), itemRadius, item});
    x += width + itemGap;
  }
  // The same from the right edge inwards: at 120 the limit is 72, items start at 98 and 82, and
  // the third would start at 58 and is left out.
  double end = w - itemMargin;
  for (const double width : rightItems) {
    if (end - width <= rightLimit * w) break;
    shapes.push_back({QRectF(end - width, top, width, itemHeight), itemRadius, item});
    end -= width + itemGap;
  }
  shapes.push_back({QRectF(windowLeft * w, shift + menuBarHeight + windowGap, windowWidth * w, windowHeight),
                    windowRadius, Panel::withOpacity(Qt::white, 0.85)});
  // Comes last so that it covers the bar and the wallpaper; on a black band it merges with it.
  shapes.push_back({QRectF((w - notchWidth * w) / 2, -notchRise, notchWidth * w, notchHeight), notchRadius,
                    QColor(Qt::black)});
  return shapes;
}

double NotchTile::titleHeight() const { return std::ceil(QFontMetricsF(Panel::systemFont(titlePoints)).height()); }

QSize NotchTile::sizeHint() const {
  return QSize(int(preferredWidth), int(std::ceil(previewHeight + spacing + titleHeight())));
}

// The width may shrink to 40, where no menu item fits beside the notch any more, but the height
// may not, as the preview and title heights are fixed.
QSize NotchTile::minimumSizeHint() const { return QSize(40, sizeHint().height()); }

void NotchTile::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void NotchTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void NotchTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool selected = isSelected();
  const QRectF frame(0, 0, width(), previewHeight);
  QPainterPath clip;
  clip.addRoundedRect(frame, radius, radius);
  painter.save();
  painter.setClipPath(clip);
  painter.setPen(Qt::NoPen);
  for (const auto& shape : preview(choice_, frame.width())) {
    painter.setBrush(shape.brush);
    if (shape.radius > 0)
      painter.drawRoundedRect(shape.rect, shape.radius, shape.radius);
    else
      painter.drawRect(shape.rect);
  }
  // Drops the clip, which would otherwise cut the border along the frame's edge and hide the title
  // below it.
  painter.restore();
  strokeTileBorder(painter, frame, radius, selected, hovered_ ? 1.0 : 0.0, palette());

  painter.setPen(Panel::primary(palette()));
  drawFittedText(painter, QRectF(0, previewHeight + spacing, width(), titleHeight()), Qt::AlignCenter, titlePoints,
                 selected ? QFont::DemiBold : QFont::Normal, text());
}

}  // namespace tarnivox
