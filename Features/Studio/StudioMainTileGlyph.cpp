/*
 * Draws the current layout as white cells on an accent capsule, with a small bar marking the main
 * tile, and lets a click choose another. The model owns the choice: a click just asks for it, and
 * the model's signals bring the result back through reflectModel(), which slides the bar from the
 * old cell to the new one. Hit testing, tooltips, hover and painting all take their cells from
 * cellAt(), so they agree on the geometry.
 */
#include "Features/Studio/StudioMainTileGlyph.hpp"

#include <algorithm>

#include <QAccessible>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Features/Studio/StudioMainTileAccessible.hpp"
#include "Features/Studio/StudioLayoutGlyph.hpp"
#include "Features/Studio/StudioMainTileMap.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Features/Studio/StudioTilePointer.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double cellRadius = 1.5;
constexpr double markerThickness = 1.5;
constexpr double markerMargin = 1.5;
constexpr double glyphDisabledOpacity = 0.45;

// Returning null for other objects lets Qt go on to its other accessibility factories.
QAccessibleInterface* glyphAccessible(const QString&, QObject* object) {
  if (auto* glyph = qobject_cast<StudioMainTileGlyph*>(object))
    return new StudioMainTileAccessible(glyph, glyph->model(),
                                        StudioMainTileGlyph::layoutName(glyph->model().layout()));
  return nullptr;
}

}  // namespace

StudioMainTileGlyph::StudioMainTileGlyph(StudioModel& model, QWidget* parent)
    : QWidget(parent), model_(model), slide_([this] { update(); }, 1) {
  // The local static installs the factory once per process, however many glyphs are created.
  static const bool installed = [] {
    QAccessible::installFactory(glyphAccessible);
    return true;
  }();
  (void)installed;
  // Without tracking, moves arrive only while a button is held, and the hover marker and cursor
  // would not follow the pointer.
  setMouseTracking(true);
  for (auto signal : {&StudioModel::layoutChanged, &StudioModel::mainChoicesChanged, &StudioModel::stateChanged})
    connect(&model_, signal, this, &StudioMainTileGlyph::reflectModel);
  // Both start at the same cell and the slide starts at 1, so the first paint shows the marker at
  // rest.
  shownMain_ = previousMain_ = model_.mainTile();
}

QString StudioMainTileGlyph::layoutName(StudioLayout layout) { return StudioSection::name(layout); }

QRectF StudioMainTileGlyph::cellRect(StudioLayout layout, int tile, QSizeF area) {
  return StudioLayoutGlyph::cellRect(layout, tile, QRectF(QPointF(), area), spacing);
}

// The bar lies along the Dock's edge, 1.5 inside the cell and centred on it, and is at least 3
// long so it stays visible in tiny cells. For a 10 by 8 cell at the origin and a bottom Dock it is
// 5.5 by 1.5 at (2.25, 5).
QRectF StudioMainTileGlyph::markerRect(DockEdge edge, const QRectF& cell) {
  const QRectF room = cell.adjusted(markerMargin, markerMargin, -markerMargin, -markerMargin);
  if (edge == DockEdge::bottom) {
    const double w = std::max(3.0, cell.width() * 0.55);
    return QRectF(room.center().x() - w / 2, room.bottom() - markerThickness, w, markerThickness);
  }
  const double h = std::max(3.0, cell.height() * 0.5);
  const double x = edge == DockEdge::left ? room.left() : room.right() - markerThickness;
  return QRectF(x, room.center().y() - h / 2, markerThickness, h);
}

QSize StudioMainTileGlyph::sizeHint() const {
  return {qRound(areaWidth + 2 * sideInset), qRound(std::max(areaHeight, minimumHeight))};
}

QPointF StudioMainTileGlyph::areaOrigin() const {
  return {(width() - areaWidth) / 2, (height() - areaHeight) / 2};
}

QRectF StudioMainTileGlyph::cellAt(int tile) const {
  return cellRect(model_.layout(), tile).translated(areaOrigin());
}

bool StudioMainTileGlyph::isHost(int tile) const { return model_.layout().canHostDock(tile, model_.dockEdge()); }

// Each cell is widened by half the gap, so there is no dead strip between neighbours. On a shared
// border the lower tile number wins.
std::optional<int> StudioMainTileGlyph::cellUnder(QPointF position) const {
  const double reach = spacing / 2;
  for (int i = 0; i < model_.layout().count(); ++i)
    if (cellAt(i).adjusted(-reach, -reach, reach, reach).contains(position)) return i;
  return std::nullopt;
}

// A tile that cannot be chosen explains why; outside the cells the text is empty.
QString StudioMainTileGlyph::toolTipAt(QPointF position) const {
  const auto cell = cellUnder(position);
  if (!cell) return {};
  return isHost(*cell) ? QStringLiteral("Сделать основным экраном") : StudioMainTileMap::blockedReason(model_.dockEdge());
}

void StudioMainTileGlyph::reflectModel() {
  const int main = model_.mainTile();
  if (main != shownMain_) {
    // The old cell is saved before it is overwritten, and the slide returns to 0 first, since at 1
    // it would have no distance to run.
    previousMain_ = shownMain_;
    shownMain_ = main;
    slide_.jumpTo(0);
    slide_.animateTo(1, Motion::spring(0.45, 0.75));
  }
  // Repaints even when the main tile is unchanged, because the layout may be what changed.
  update();
}

bool StudioMainTileGlyph::event(QEvent* event) {
  if (StudioTilePointer::answerToolTip(*this, event, [this](QPointF at) { return toolTipAt(at); })) return true;
  return QWidget::event(event);
}

void StudioMainTileGlyph::mouseMoveEvent(QMouseEvent* event) {
  const auto cell = cellUnder(event->position());
  // Moves within one cell stop here, sparing a repaint for each mouse event.
  if (cell == hovered_) return;
  hovered_ = cell;
  setCursor(cell && isHost(*cell) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void StudioMainTileGlyph::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Also makes a return to the same cell count as a change in mouseMoveEvent().
  hovered_.reset();
  update();
}

void StudioMainTileGlyph::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

void StudioMainTileGlyph::mousePressEvent(QMouseEvent* event) {
  const auto cell = cellUnder(event->position());
  // Other buttons and presses outside the cells go to the base class, which lets the parent have
  // them. A left press on a blocked cell is still accepted, so it does nothing and goes no
  // further.
  if (event->button() != Qt::LeftButton || !cell) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (isHost(*cell)) model_.chooseMainTile(*cell);
  event->accept();
}

void StudioMainTileGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(glyphDisabledOpacity);
  const QRectF capsule(0, 0, width(), height());
  Panel::fillCapsule(painter, capsule, Panel::accent());
  const StudioLayout layout = model_.layout();
  const DockEdge edge = model_.dockEdge();
  // Clamped so the index always names a cell of the layout being drawn.
  const int main = std::min(layout.count() - 1, model_.mainTile());
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < layout.count(); ++i) {
    const QRectF cell = cellAt(i);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(cell, cellRadius, cellRadius);
    if (hovered_ == i && i != main && isHost(i)) {
      painter.save();
      // Multiplies the current opacity instead of replacing it, so a disabled glyph's hover marker
      // would be 0.45 * 0.45, about 0.2.
      painter.setOpacity(painter.opacity() * 0.45);
      Panel::fillCapsule(painter, markerRect(edge, cell), Panel::accent());
      painter.restore();
    }
  }
  // The previous tile may come from a larger layout: tile 3 of four becomes tile 1 when two
  // remain.
  const QRectF from = markerRect(edge, cellAt(std::min(layout.count() - 1, previousMain_)));
  const QRectF to = markerRect(edge, cellAt(main));
  const double t = slide_.value();
  // Drawn after the loop, so no cell covers the bar while it crosses between them.
  Panel::fillCapsule(painter, StudioTilePointer::blend(from, to, t), Panel::accent());
}

}  // namespace tarnivox
