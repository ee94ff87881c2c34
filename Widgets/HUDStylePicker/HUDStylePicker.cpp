/*
 * Shows the HUD looks as a row of tiles, each a small painted desktop with a name and a caption,
 * and reports which one is clicked. An empty look stands for the system's own window throughout:
 * in the preview, in the tile and in the selection. The picker hands a click to its setter and
 * does not mark the tile itself; the mark moves only through `setSelection`, so the owner must
 * call that once the choice holds. The preview is drawn in fixed points, and the tile scales the
 * whole drawing when it is narrow.
 */
#include "Widgets/HUDStylePicker/HUDStylePicker.hpp"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

// A shape hanging from the top edge: square top corners, rounded bottom ones.
QPainterPath hanging(const QRectF& rect, double radius) {
  QPainterPath path;
  path.moveTo(rect.topLeft());
  path.lineTo(rect.topRight());
  path.lineTo(rect.right(), rect.bottom() - radius);
  path.quadTo(rect.bottomRight(), QPointF(rect.right() - radius, rect.bottom()));
  path.lineTo(rect.left() + radius, rect.bottom());
  path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - radius));
  path.closeSubpath();
  return path;
}

// A track of `width` at `origin` (its leading end, vertically centred) filled to the 70 per cent.
void track(QPainter& p, QPointF origin, double width, const QColor& empty, const QColor& filled) {
  // Both capsules share the leading end, and the filled one is painted second, over the empty one.
  const QRectF whole(origin.x(), origin.y() - 1, width, 2);
  Panel::fillCapsule(p, whole, empty);
  Panel::fillCapsule(p, QRectF(whole.topLeft(), QSizeF(width * HUDPreview::level, 2)), filled);
}

void percent(QPainter& p, const QRectF& box, Qt::Alignment alignment) {
  p.setFont(Panel::systemFont(6.5, QFont::DemiBold));
  p.setPen(Qt::white);
  // `TextDontClip` lets the figure run past its box, which may be narrower than the text.
  p.drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextDontClip), percentText(HUDPreview::level));
}

// Lays marks inwards from both ends, then hangs a black shape 38 wide from the middle. The islands
// are painted later over that shape and leave its width free of content in their top 12 points.
void menuBar(QPainter& p, const QRectF& frame) {
  const QRectF bar(frame.left(), frame.top(), frame.width(), 12);
  p.fillRect(bar, white(0.18));
  const QColor ink = white(0.75);
  const double middle = bar.center().y();
  double x = bar.left() + 8;
  // The desktop's applications button at the start of the bar.
  Symbols::paint(p, "square.grid.3x3", QPointF(x + 3.5, middle), 7, ink);
  x += 7 + 4;
  for (const double width : {12.0, 9.0, 11.0}) {
    Panel::fillCapsule(p, QRectF(x, middle - 1.5, width, 3), ink);
    x += width + 4;
  }
  x = bar.right() - 8;
  for (const double width : {14.0, 7.0, 6.0}) {
    // From the right end, the step comes before the drawing, since `x` is the mark's trailing edge
    // here.
    x -= width;
    Panel::fillCapsule(p, QRectF(x, middle - 1.5, width, 3), ink);
    x -= 4;
  }
  p.fillPath(hanging(QRectF(bar.center().x() - 19, bar.top(), 38, 12), 4), Qt::black);
}

// The parts add up to 7 + 7 + 4 + 30 + 7 = 55. The capsule starts 17 below the top, which leaves 5
// under the 12-point menu bar.
void systemWindow(QPainter& p, const QRectF& frame) {
  constexpr double padding = 7, sun = 7, spacing = 4, trackWidth = 30;
  const double width = padding + sun + spacing + trackWidth + padding;
  const QRectF capsule(frame.right() - 6 - width, frame.top() + 17, width, 16);
  Panel::fillCapsule(p, capsule, white(0.9));
  const double middle = capsule.center().y();
  Symbols::paint(p, "sun.max.fill", QPointF(capsule.left() + padding + sun / 2, middle), sun, black(0.7),
                 QFont::DemiBold);
  track(p, QPointF(capsule.left() + padding + sun + spacing, middle), trackWidth, black(0.15), black(0.7));
}

void compactIsland(QPainter& p, const QRectF& frame) {
  const QRectF island(frame.center().x() - 50, frame.top(), 100, 12);
  p.fillPath(hanging(island, 5), Qt::black);
  const double middle = island.center().y();
  // The 19 is half of the menu bar's black shape and the 26 is the room beside it. Sun, gap and
  // track take 6.5 + 3 + 14 = 23.5 of that, and the percentage gets the same room on the other
  // side.
  const double left = island.center().x() - 19 - 26;
  Symbols::paint(p, "sun.max.fill", QPointF(left + 3.25, middle), 6.5, Qt::white, QFont::DemiBold);
  track(p, QPointF(left + 6.5 + 3, middle), 14, white(0.25), Qt::white);
  percent(p, QRectF(island.center().x() + 19, island.top(), 26, 12), Qt::AlignRight);
}

void scaleIsland(QPainter& p, const QRectF& frame) {
  const QRectF island(frame.center().x() - 40, frame.top(), 80, 20);
  p.fillPath(hanging(island, 8), Qt::black);
  const double centre = island.center().x();
  const QRectF row(centre - 35, island.top(), 70, 12);
  Symbols::paint(p, "sun.max.fill", QPointF(row.left() + 3.25, row.center().y()), 6.5, Qt::white, QFont::DemiBold);
  percent(p, QRectF(row.right() - 16, row.top(), 16, 12), Qt::AlignRight);
  // `track` wants the centre line of a bar 2 high, so 2 of gap and 1 of half height put it from 14
  // to 16 below the top, inside the island's 20.
  track(p, QPointF(centre - 16, row.bottom() + 2 + 1), 32, white(0.25), Qt::white);
}

// Qt asks installed factories by class name; null passes the request on. The string must match the
// class's namespace and name, or the tile loses this interface and its selected state. The widget
// check comes before the cast.
QAccessibleInterface* hudTileAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::HUDStyleTile") || !object->isWidgetType()) return nullptr;
  auto* tile = static_cast<HUDStyleTile*>(object);
  return new SelectableAccessible(tile, QAccessible::Button, [tile] { return std::optional(tile->isSelected()); });
}

}  // namespace

QLinearGradient HUDPreview::wallpaper(const QRectF& rect) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
  gradient.setColorAt(0, QColor::fromRgbF(0.25f, 0.36f, 0.86f));
  gradient.setColorAt(1, QColor::fromRgbF(0.80f, 0.46f, 0.78f));
  return gradient;
}

// The desktop and menu bar go first because the look is painted over them. The clip rounds the
// corners for all of it and ends with the restore.
void HUDPreview::paint(QPainter& painter, const QRectF& frame, std::optional<HUDLook> look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(frame, cornerRadius, cornerRadius);
  painter.setClipPath(clip);
  painter.fillRect(frame, wallpaper(frame));
  menuBar(painter, frame);
  if (!look)
    systemWindow(painter, frame);
  else if (*look == HUDLook::compact)
    compactIsland(painter, frame);
  else
    scaleIsland(painter, frame);
  painter.restore();
}

HUDStyleTile::HUDStyleTile(std::optional<HUDLook> look, const QString& name, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), look_(look), caption_(caption) {
  // A static initialiser runs once, so the first tile installs the factory and later tiles skip
  // it.
  static const bool installed = [] {
    QAccessible::installFactory(hudTileAccessible);
    return true;
  }();
  (void)installed;
  setText(name);
  setAccessibleName(name);
  setAccessibleDescription(caption);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the tile, but a click does not take the focus.
  setFocusPolicy(Qt::TabFocus);
}

void HUDStyleTile::setSelected(bool selected) {
  // An unchanged state is not announced again. The field is set before the announcement, so a
  // reader that asks back at once gets the new state.
  if (selected == selected_) return;
  selected_ = selected;
  announceSelectionChange(*this);
  update();
}

QSize HUDStyleTile::sizeHint() const {
  const QFontMetricsF name(Panel::nameFont());
  const QFontMetricsF caption(Panel::captionFont());
  const double width = std::max({HUDPreview::width + 2 * padding, name.horizontalAdvance(text()),
                                 caption.horizontalAdvance(caption_)});
  const double height =
      HUDPreview::height + 2 * padding + previewBottom + spacing + name.height() + spacing + caption.height();
  // `toSize` rounds to the nearest whole number, which can cut up to half a point; the extra point
  // makes up for it: 90.4 gives 90, then 91.
  return QSizeF(width, height).toSize() + QSize(1, 1);
}

QSize HUDStyleTile::minimumSizeHint() const {
  // The preview scales down; the name and the caption show whole.
  const double texts = std::max(QFontMetricsF(Panel::nameFont()).horizontalAdvance(text()),
                                QFontMetricsF(Panel::captionFont()).horizontalAdvance(caption_));
  // The height stays at the full hint, because a narrow tile shrinks its preview but keeps the
  // room reserved for it.
  return QSize(int(std::ceil(std::max(minimumWidth, texts))), sizeHint().height());
}

void HUDStyleTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double full = HUDPreview::width + 2 * padding;
  const double scale = std::min(1.0, width() / full);
  const QRectF outer(0, 0, full, HUDPreview::height + 2 * padding);
  p.save();
  // Centres the scaled preview across and rests it on the bottom of its room, so the texts stay
  // put. With a room 100 high and a scale of 0.8, it moves down 20 and still ends at 100.
  p.translate((width() - full * scale) / 2, (1 - scale) * outer.height());
  p.scale(scale, scale);
  HUDPreview::paint(p, outer.adjusted(padding, padding, -padding, -padding), look_);
  if (selected_) {
    p.setPen(QPen(Panel::accent(), ringWidth));
    p.setBrush(Qt::NoBrush);
    // The ring's centre line moves in by half the pen, and its radius shrinks by as much, so the
    // outer edge keeps `ringRadius`.
    const double inset = ringWidth / 2;
    p.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), ringRadius - inset, ringRadius - inset);
  }
  p.restore();
  const QFontMetricsF nameMetrics(Panel::nameFont());
  // The scale is undone by now, so the texts are placed in widget points at their full size.
  double y = outer.bottom() + previewBottom + spacing;
  p.setFont(Panel::nameFont());
  p.setPen(Panel::primary(palette()));
  p.drawText(QRectF(0, y, width(), nameMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, text());
  y += nameMetrics.height() + spacing;
  p.setFont(Panel::captionFont());
  p.setPen(Panel::secondary(palette()));
  p.drawText(QRectF(0, y, width(), QFontMetricsF(Panel::captionFont()).height()), Qt::AlignHCenter | Qt::AlignVCenter,
             caption_);
}

HUDStylePicker::HUDStylePicker(Setter select, bool offersSystem, QWidget* parent)
    : QWidget(parent), select_(std::move(select)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->addStretch(1);
  const std::array<std::tuple<std::optional<HUDLook>, QString, QString>, 3> faces{{
      {std::nullopt, QStringLiteral("Системный"), QStringLiteral("Окно системы")},
      {HUDLook::compact, QStringLiteral("Компактный"), QStringLiteral("У верхнего края")},
      {HUDLook::scale, QStringLiteral("Со шкалой"), QStringLiteral("Шкала под вырезом")},
  }};
  for (const auto& [faceLook, name, caption] : faces) {
    // Without the system's face, an empty selection matches no tile.
    if (!faceLook && !offersSystem) continue;
    auto* tile = new HUDStyleTile(faceLook, name, caption);
    // `look` is a copy held by the slot, as the loop's own values are gone by the time of a click.
    // An empty setter is allowed and makes clicks do nothing.
    connect(tile, &QAbstractButton::clicked, this, [this, look = faceLook] {
      if (select_) select_(look);
    });
    tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Adding the tile to the layout makes the picker its parent and owner; `tiles_` only points to
    // it.
    layout->addWidget(tile, 0, Qt::AlignVCenter);
    tiles_.push_back(tile);
  }
  layout->addStretch(1);
}

void HUDStylePicker::setSelection(std::optional<HUDLook> selection) {
  // Two empty values compare equal, so an empty selection marks the system tile. Each tile ignores
  // an unchanged state, so repeated calls cost little, and the setter is not called from here.
  for (auto* tile : tiles_) tile->setSelected(tile->look() == selection);
}

}  // namespace tarnivox
