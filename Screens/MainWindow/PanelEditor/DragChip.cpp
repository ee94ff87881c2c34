/*
 * Draws a floating capsule with a panel widget's tile and title, made to be moved about under the
 * pointer. Setting the widget decides the text and so the size, and centring then places the chip
 * by that size. The size, the capsule and the shadow share one margin and have to change together.
 */
#include "Screens/MainWindow/PanelEditor/DragChip.hpp"

#include <QPainter>

#include "Screens/ControlPanel/ControlPanelContent.hpp"
#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Shadow.hpp"

namespace tarnivox {

namespace {
// A widget's painting is clipped to its rectangle, so the blur and the downward drop need this
// room around the capsule.
constexpr int margin = int(DragChip::shadowRadius + DragChip::shadowDrop);
}  // namespace

DragChip::DragChip(QWidget* parent) : QWidget(parent) {
  // The pointer's events pass through to the widgets beneath the chip.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFont(Panel::systemFont(13, QFont::Medium));
}

void DragChip::setWidget(PanelWidget widget) {
  widget_ = widget;
  setAccessibleName(ControlPanelContent::face(widget).title);
  resize(sizeHint());
  update();
}

void DragChip::centreOn(QPointF centre) {
  // Resized first, because the offset below is half the current size; the centre is in the
  // parent's coordinates.
  resize(sizeHint());
  move((centre - QPointF(width() / 2.0, height() / 2.0)).toPoint());
}

QSize DragChip::sizeHint() const {
  const int text = fontMetrics().horizontalAdvance(ControlPanelContent::face(widget_).title);
  // One padding before the tile and two after the text, which leaves the rounded right end clear
  // of the title.
  const int width = padding + int(SidebarTile::size) + spacing + text + 2 * padding;
  const int height = 2 * padding + int(SidebarTile::size);
  return {width + 2 * margin, height + 2 * margin};
}

QRectF DragChip::capsule() const { return QRectF(rect()).adjusted(margin, margin, -margin, -margin); }

void DragChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF shape = capsule();
  const auto path = Panel::capsulePath(shape);
  paintShadow(p, path, Panel::withOpacity(Qt::black, shadowOpacity), shadowRadius, QPointF(0, shadowDrop));
  p.fillPath(path, Panel::withOpacity(palette().color(QPalette::Window), fillOpacity));
  const auto face = ControlPanelContent::face(widget_);
  SidebarTile::paint(p, shape.topLeft() + QPointF(padding, padding), face.symbol, face.tint);
  p.setPen(Panel::primary(palette()));
  const QRectF text(shape.left() + padding + SidebarTile::size + spacing, shape.top(),
                    shape.width() - padding - SidebarTile::size - spacing, shape.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, face.title);
}

}  // namespace tarnivox
