/*
 * Draws one display tile in layers, each over the last: shadow, body, notch, label, selection
 * border. `paint` keeps no state between calls; the placement, selection, style and palette passed
 * in decide the look, and the painter's state is restored at the end. Strokes are inset by half
 * their width so that they stay within the tile's rectangle. The anchor dot is a separate small
 * drawing with no tie to a tile.
 */
#include "Widgets/DisplayMap/DisplayTile.hpp"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "Shared/Style/MapColor.hpp"
#include "Shared/Style/Shadow.hpp"
#include "Shared/Style/Panel.hpp"
#include "Widgets/DisplayCard/DisplayWallpaper.hpp"

namespace tarnivox {

namespace {

QPainterPath shape(const QRectF& rect) {
  QPainterPath path;
  path.addRoundedRect(rect, DisplayTile::cornerRadius, DisplayTile::cornerRadius);
  return path;
}

// Cuts the fraction off instead of rounding: 1919.9 shows as 1919.
QString wholePoints(double value) { return QString::number(static_cast<long long>(std::trunc(value))); }

}  // namespace

QString DisplayTile::label(const DisplayPlacement& placement, DisplayMapStyle style) {
  const QString name = QString::fromStdString(placement.name);
  if (style == DisplayMapStyle::mini) return name;
  if (placement.isVirtual) return QStringLiteral("%1 · виртуальный").arg(name);
  return name + QStringLiteral(" · ") + wholePoints(placement.frame.width()) + QChar(0x00D7) +
         wholePoints(placement.frame.height());
}

// The notch is held as fractions of the display, so it scales with the tile. A height of 0.03 on a
// tile 50 high gives 1.5 and is raised to 2.
QRectF DisplayTile::notchRect(const DisplayPlacement& placement, QSizeF size) {
  if (!placement.notch) return {};
  const Rect& n = *placement.notch;
  return QRectF(n.minX() * size.width(), n.minY() * size.height(), n.width() * size.width(),
                std::max(n.height() * size.height(), minimumNotchHeight));
}

void DisplayTile::paint(QPainter& painter, const QRectF& rect, const DisplayPlacement& placement, bool selected,
                        DisplayMapStyle style, const QPalette& palette, const DisplayWallpaper* wallpaper) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath path = shape(rect);
  // Selection comes first, so a selected virtual display has an accent shadow too; an unselected
  // one has none. The shadow goes down before the body, which then covers its middle.
  if (selected)
    paintShadow(painter, path, Panel::withOpacity(Panel::accent(), 0.6), 9, {0, shadowOffset});
  else if (!placement.isVirtual)
    paintShadow(painter, path, QColor::fromRgbF(0, 0, 0, 0.45f), 8, {0, shadowOffset});

  const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  if (placement.isVirtual) {
    painter.fillPath(path, MapColor::virtualFill().resolved(palette));
    QPen dashed(MapColor::virtualStroke().resolved(palette), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths, hence the division by 1.5: dashes of 5 points with gaps of
    // 3.
    dashed.setDashPattern({5 / 1.5, 3 / 1.5});
    painter.strokePath(shape(rect.adjusted(0.75, 0.75, -0.75, -0.75)), dashed);
  } else {
    // The clip keeps the picture inside the rounded corners and is dropped again before the
    // outline is stroked.
    painter.save();
    painter.setClipPath(path);
    if (wallpaper)
      wallpaper->paintPicture(painter, rect);
    else
      DisplayWallpaper::paintFallback(painter, rect);
    painter.restore();
    painter.strokePath(shape(inner), QPen(QColor::fromRgbF(1, 1, 1, 0.55f), 1));
  }

  // An absent notch gives an empty rectangle and is skipped here.
  if (const QRectF notch = notchRect(placement, rect.size()); !notch.isEmpty()) {
    const QRectF n = notch.translated(rect.topLeft());
    QPainterPath cut;
    cut.moveTo(n.topLeft());
    cut.lineTo(n.topRight());
    cut.lineTo(n.right(), n.bottom() - notchRadius);
    cut.quadTo(n.bottomRight(), QPointF(n.right() - notchRadius, n.bottom()));
    cut.lineTo(n.left() + notchRadius, n.bottom());
    cut.quadTo(n.bottomLeft(), QPointF(n.left(), n.bottom() - notchRadius));
    cut.closeSubpath();
    painter.save();
    // Clipped to the tile, so the notch's square top corners cannot stick out past the rounded
    // ones.
    painter.setClipPath(path);
    painter.fillPath(cut, Qt::black);
    painter.restore();
  }

  // The label, bottom-leading, shrinking to 0.8 of its size before it is cut short.
  const double points = style == DisplayMapStyle::window ? 11 : 10;
  QFont font = Panel::systemFont(points, QFont::DemiBold);
  const QString text = label(placement, style);
  const double available = rect.width() - 6 - 4;
  if (available > 0) {
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // At 11 points, text 100 wide in 90 shrinks to 9.9. In 60 it stops at 8.8, and the elision
    // below cuts the rest, so the metrics must be taken after this line.
    if (natural > available) font.setPointSizeF(points * std::max(smallestLabelScale, available / natural));
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, available);
    const QPointF baseline(rect.left() + 6, rect.bottom() - 5 - metrics.descent());
    painter.setFont(font);
    if (!placement.isVirtual) {
      // A dark copy one point lower sets the white text off from the picture.
      painter.setPen(QColor::fromRgbF(0, 0, 0, 0.6f));
      painter.drawText(baseline + QPointF(0, 1), shown);
      painter.setPen(Qt::white);
    } else {
      painter.setPen(Panel::primary(palette));
    }
    painter.drawText(baseline, shown);
  }

  if (selected) {
    const double half = selectedBorder / 2;
    painter.strokePath(shape(rect.adjusted(half, half, -half, -half)), QPen(Panel::accent(), selectedBorder));
  }
  painter.restore();
}

// The sizes are diameters while `drawEllipse` takes radii, hence the halves. The halo goes first
// so that the dot lies on top of it.
void AnchorDot::paint(QPainter& painter, QPointF centre) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Panel::withOpacity(MapColor::anchor(), 0.3));
  painter.drawEllipse(centre, halo / 2, halo / 2);
  painter.setBrush(MapColor::anchor());
  painter.drawEllipse(centre, diameter / 2, diameter / 2);
  painter.restore();
}

}  // namespace tarnivox
