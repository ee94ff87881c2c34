/*
 * Draws the arrangement model's displays as tiles and turns pointer gestures into selection,
 * moves, mirroring and menu commands. Painting, hit tests and accessible handles each compute the
 * geometry anew from the model and the current size, so they agree without a cached layout. Model
 * signals lead to reflectModel, which matches wallpapers and handles to the placements and
 * repaints. A gesture lives in pressed_, dragging_ and link_ until release or endGesture clears
 * it. Each paint records the tiles' places in drawn_, from which settle starts its animation.
 */
#include "Widgets/DisplayMap/DisplayMap.hpp"

#include <cmath>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Shared/Style/MapColor.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Widgets/DisplayCard/DisplayWallpaper.hpp"
#include "Widgets/DisplayMap/DisplayTile.hpp"

namespace tarnivox {

namespace {

const Motion& spring() {
  static const Motion motion = Motion::spring(0.25, 0.85);
  return motion;
}

QRectF qt(const Rect& r) { return QRectF(r.minX(), r.minY(), r.width(), r.height()); }
Point point(QPointF p) { return Point{p.x(), p.y()}; }

// Position and size are mixed separately, so a tile may also change size on the way. t is not
// clamped: between 0 and 100, 0.25 gives 25 and 1.02 gives 102.
Rect lerp(const Rect& a, const Rect& b, double t) {
  const auto mix = [t](double x, double y) { return x + (y - x) * t; };
  return Rect(mix(a.minX(), b.minX()), mix(a.minY(), b.minY()), mix(a.width(), b.width()), mix(a.height(), b.height()));
}

// What assistive technologies see of a tile or a badge: a button with a name, selected when the
// tile is, whose press selects the tile (or ends the badge's mirroring). The map itself takes
// the pointer; the stand-in only gives the element its place on the screen.
class MapHandle : public QWidget {
 public:
  MapHandle(QWidget* parent, std::function<void()> press) : QWidget(parent), press_(std::move(press)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  void set(const QString& name, bool selected, std::function<void()> press) {
    setAccessibleName(name);
    selected_ = selected;
    press_ = std::move(press);
  }
  bool selected() const { return selected_; }
  // An empty function does nothing; a handle is created with one and gets its real action from
  // `set`.
  void press() const {
    if (press_) press_();
  }

 private:
  std::function<void()> press_;
  bool selected_ = false;
};

class MapHandleAccessible : public QAccessibleWidget {
 public:
  explicit MapHandleAccessible(MapHandle* handle) : QAccessibleWidget(handle, QAccessible::Button) {}
  QAccessible::State state() const override {
    auto s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = static_cast<MapHandle*>(widget())->selected();
    // Cleared whatever the base class reports, so that the element is not announced as hidden.
    s.invisible = false;
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) static_cast<MapHandle*>(widget())->press();
  }
};

// MapHandle has no Q_OBJECT, so Qt asks for it under the name of its base, "QWidget", and only the
// dynamic cast tells it from other plain widgets. Null lets Qt go on to its other factories.
QAccessibleInterface* mapHandleAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("QWidget") || !object->isWidgetType()) return nullptr;
  auto* handle = dynamic_cast<MapHandle*>(static_cast<QWidget*>(object));
  return handle ? new MapHandleAccessible(handle) : nullptr;
}

}  // namespace

DisplayMap::DisplayMap(ArrangementModel& model, Style style, bool linksMirrors, std::optional<MapInsets> insets,
                       QWidget* parent)
    : QWidget(parent),
      model_(model),
      style_(style),
      linksMirrors_(linksMirrors),
      insets_(insets.value_or(MapInsets{})),
      dots_(DisplayMapGeometry::metrics(style).dotStep),
      settleProgress_([this] { update(); }, 1) {
  // The factory serves the whole application, so the static's initialiser installs it with the
  // first map only.
  static const bool installed = [] {
    QAccessible::installFactory(mapHandleAccessible);
    return true;
  }();
  (void)installed;
  // A click has to give the map keyboard focus, or Escape would not reach keyPressEvent during a
  // gesture.
  setFocusPolicy(Qt::ClickFocus);
  // The hover cursor needs move events while no button is held.
  setMouseTracking(true);
  setAccessibleName(QStringLiteral("Расстановка экранов"));
  const auto reflect = [this] { reflectModel(); };
  connect(&model_, &ArrangementModel::placementsChanged, this, reflect);
  connect(&model_, &ArrangementModel::selectionChanged, this, reflect);
  connect(&model_, &ArrangementModel::dragStateChanged, this, reflect);
  connect(&model_, &ArrangementModel::physicalScaleChanged, this, [this] {
    // drawn_ still holds the places painted in the old scale, so the tiles glide from there to the
    // new one.
    settle();
    reflectModel();
  });
}

void DisplayMap::setLinksMirrors(bool links) {
  if (links == linksMirrors_) return;
  // A drag begun as a move must not end as a link, or the other way round. A press still below the
  // threshold is kept, because the mode matters only once it becomes a drag.
  if (dragging_) endGesture();
  linksMirrors_ = links;
}

void DisplayMap::setInsets(MapInsets insets) {
  if (insets == insets_) return;
  insets_ = insets;
  reflectModel();
}

DisplayMapGeometry DisplayMap::geometry() const {
  return DisplayMapGeometry::of(model_, style_, insets_, Size{double(width()), double(height())});
}

void DisplayMap::reflectModel() {
  keepWallpapers();
  placeHandles(geometry());
  update();
}

void DisplayMap::keepWallpapers() {
  // A map made before its window placed it finds the window's pictures once it is shown.
  if (auto* pictures = environmentModel<DesktopPictures>(this); pictures != pictures_) {
    // Each wallpaper keeps the source it was built with, so a new source means retiring all of
    // them; the loop below then makes fresh ones.
    pictures_ = pictures;
    for (auto& [display, wallpaper] : wallpapers_) retireWidget(wallpaper);
    wallpapers_.clear();
  }
  std::map<DisplayID, DisplayWallpaper*> kept;
  for (const auto& placement : model_.placements()) {
    // Virtual displays get no wallpaper, so `wallpaper` returns null for them and the tile painter
    // receives that null.
    if (placement.isVirtual) continue;
    if (const auto found = wallpapers_.find(placement.id); found != wallpapers_.end()) {
      // Moving the node keeps the widget and its decoded image. With wallpapers for 1 and 2 and
      // placements 2 and 3, 2 is moved over, 3 is created, and 1 stays behind in the old map to be
      // retired.
      kept.insert(wallpapers_.extract(found));
      continue;
    }
    auto* wallpaper = new DisplayWallpaper(placement.id, pictures_, this);
    // It serves as a picture source only; shown, it would paint itself over the map.
    wallpaper->hide();
    connect(wallpaper, &DisplayWallpaper::imageChanged, this, qOverload<>(&QWidget::update));
    kept.emplace(placement.id, wallpaper);
  }
  for (auto& [display, wallpaper] : wallpapers_) retireWidget(wallpaper);
  wallpapers_ = std::move(kept);
}

const DisplayWallpaper* DisplayMap::wallpaper(DisplayID display) const {
  const auto found = wallpapers_.find(display);
  return found == wallpapers_.end() ? nullptr : found->second;
}

void DisplayMap::settle() {
  // Starting from what was last painted, not from the geometry, lets a new settle take over a
  // running one without a jump.
  settleFrom_ = drawn_;
  settleProgress_.jumpTo(0);
  settleProgress_.animateTo(1, spring());
}

// Handles are reused by index, tiles first and badges after them, so one may pass from one display
// to another; `set` therefore replaces its name, selection and action together. Three tiles and
// one badge use four handles, and when the badge goes the fourth is retired.
void DisplayMap::placeHandles(const DisplayMapGeometry& g) {
  std::size_t used = 0;
  const auto next = [&]() -> MapHandle* {
    if (used == handles_.size()) {
      auto* handle = new MapHandle(this, {});
      handle->show();
      handles_.push_back(handle);
    }
    return static_cast<MapHandle*>(handles_[used++]);
  };
  for (const auto& tile : g.tiles) {
    auto* handle = next();
    // The id is copied because the tile belongs to a geometry that is gone by the time the handle
    // is pressed.
    const DisplayID id = tile.placement.id;
    handle->set(QString::fromStdString(tile.placement.name), tile.selected, [this, id] { model_.setSelection(id); });
    handle->setGeometry(qt(tile.rect).toAlignedRect());
  }
  // Badges act only in the window style, as in mousePressEvent, so the mini map offers no handle
  // for them.
  if (style_ == Style::window) {
    const double d = DisplayMapGeometry::metrics(style_).badgeDiameter;
    for (const auto& badge : g.badges) {
      auto* handle = next();
      const DisplayID master = badge.master;
      handle->set(QStringLiteral("Разъединить"), false, [this, master] { model_.stopMirroring(master); });
      handle->setGeometry(QRectF(badge.centre.x - d / 2, badge.centre.y - d / 2, d, d).toAlignedRect());
      // A reused handle may lie lower in the stack; raising it puts the badge above the tiles it
      // overlaps.
      handle->raise();
    }
  }
  // A badge's own press (unmirroring) may have led here.
  while (handles_.size() > used) {
    retireWidget(handles_.back());
    handles_.pop_back();
  }
}

// Returns a menu that may be empty, as it is outside the window style. Once popped up it deletes
// itself on closing; a menu that is not shown has to be deleted by the caller.
QMenu* DisplayMap::tileMenu(const DisplayPlacement& p) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (style_ != Style::window) return menu;
  const auto& all = model_.placements();
  // True when another display mirrors this one, so separating is offered on the master as well as
  // on the mirror.
  const bool mirrored = std::any_of(all.begin(), all.end(), [&](const auto& q) { return q.mirrorOf == p.id; });
  const DisplayID id = p.id;
  if (p.mirrors() || mirrored)
    connect(menu->addAction(Symbols::icon("rectangle.on.rectangle.slash", 14, Panel::primary(palette())),
                            QStringLiteral("Разъединить")),
            &QAction::triggered, this, [this, id] { model_.stopMirroring(id); });
  // A mirror is judged by its master: if that is already the main display, or is not among the
  // placements, the entry is left out.
  const auto* standsFor = model_.placement(p.mirrorOf.value_or(p.id));
  if (standsFor && !standsFor->isMain)
    connect(menu->addAction(Symbols::icon("menubar.rectangle", 14, Panel::primary(palette())),
                            QStringLiteral("Сделать основным")),
            &QAction::triggered, this, [this, id] { model_.makeMain(id); });
  return menu;
}

void DisplayMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const auto g = geometry();
  const Point at = point(event->position());
  // Badges are painted over the tiles, so they are tested first. The press itself ends the
  // mirroring, and with pressed_ left unset the following moves and release start no gesture.
  if (style_ == Style::window)
    if (const auto* badge = g.badgeAt(at, DisplayMapGeometry::metrics(style_).badgeDiameter)) {
      model_.stopMirroring(badge->master);
      return;
    }
  if (const auto* tile = g.tileAt(at)) {
    // The placement is copied, so the gesture does not depend on this local geometry or on later
    // changes in the model. Nothing is selected yet: that waits for the release or for the
    // threshold.
    pressed_ = tile->placement;
    pressAt_ = at;
    dragging_ = false;
  }
}

void DisplayMap::mouseMoveEvent(QMouseEvent* event) {
  const Point at = point(event->position());
  if (!pressed_) {
    const auto g = geometry();
    const bool overBadge = style_ == Style::window &&
                           g.badgeAt(at, DisplayMapGeometry::metrics(style_).badgeDiameter) != nullptr;
    setCursor(overBadge ? Qt::PointingHandCursor : g.tileAt(at) ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return;
  }
  // Measured from the press, not from the previous move, so the model gets the whole offset each
  // time.
  const Size translation{at.x - pressAt_.x, at.y - pressAt_.y};
  // The distance is straight-line: 3 across and 4 down count as 5. Once passed, the threshold no
  // longer applies, so returning to the start does not turn the drag back into a click.
  if (!dragging_ && std::hypot(translation.width, translation.height) < dragThreshold) return;
  dragging_ = true;
  setCursor(Qt::ClosedHandCursor);
  const DisplayPlacement& p = *pressed_;
  model_.setSelection(p.id);
  if (linksMirrors_) {
    // A mirror's stack shows its master's picture: the link starts from the master.
    link_ = Link{p.mirrorOf.value_or(p.id), at};
    update();
    return;
  }
  // In the mini style a mirror drags its master along in its place; in the window style the mirror
  // itself is dragged, which is how it can be pulled apart.
  const DisplayID target = style_ == Style::mini && p.mirrorOf ? *p.mirrorOf : p.id;
  const auto g = geometry();
  // The scale is looked up for the tile that was pressed, even when its master is the one moved;
  // without a scale, 1 is used.
  model_.dragChanged(target, translation, model_.canvasScale(p.id, g.rects).value_or(1));
}

void DisplayMap::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  // A copy, because pressed_ is reset before the placement is used.
  const DisplayPlacement p = *pressed_;
  // Below the threshold the gesture was a click: it selects and returns without endGesture, since
  // no drag was reported to the model.
  if (!dragging_) {
    pressed_.reset();
    model_.setSelection(p.id);
    return;
  }
  if (linksMirrors_) {
    const DisplayID source = link_ ? link_->source : p.mirrorOf.value_or(p.id);
    link_.reset();
    const auto g = geometry();
    // A release that hits no drop target changes no mirroring; the link line just disappears.
    if (const auto target = g.dropTarget(model_.placements(), source, point(event->position())))
      model_.mirror(*target, source);
  } else {
    // The order matters: settle takes the places on screen, with the tile where it was dropped,
    // then dragEnded lets the model finish the move. Only after that may endGesture run, because
    // it calls dragCancelled.
    settle();
    model_.dragEnded();
  }
  endGesture();
}

// The common way out for a finished drag, Escape, a deactivated window, a hidden map and a change
// of mode. The model is told even when no press is held here, as long as it still reports a drag.
void DisplayMap::endGesture() {
  // Read before the reset below, which would otherwise make it false.
  const bool was = pressed_.has_value();
  pressed_.reset();
  dragging_ = false;
  link_.reset();
  if (was || model_.drag()) model_.dragCancelled();
  setCursor(Qt::ArrowCursor);
  update();
}

void DisplayMap::keyPressEvent(QKeyEvent* event) {
  // Without a press, Escape goes on to the base class, so a parent can still use it.
  if (event->key() == Qt::Key_Escape && pressed_) return endGesture();
  QWidget::keyPressEvent(event);
}

void DisplayMap::changeEvent(QEvent* event) {
  // Once another window is active the release may not arrive here, which would leave the gesture
  // hanging.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && pressed_) endGesture();
  QWidget::changeEvent(event);
}

void DisplayMap::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  keepWallpapers();
}

void DisplayMap::hideEvent(QHideEvent* event) {
  if (pressed_) endGesture();
  QWidget::hideEvent(event);
}

void DisplayMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the handles depend on the size; the wallpapers stay, and the tiles take their new places
  // at the next paint.
  placeHandles(geometry());
}

void DisplayMap::contextMenuEvent(QContextMenuEvent* event) {
  if (style_ != Style::window) return;
  const auto g = geometry();
  if (const auto* tile = g.tileAt(point(event->pos()))) {
    auto* menu = tileMenu(tile->placement);
    // An empty menu is never shown, so it would not close and delete itself.
    if (menu->isEmpty())
      delete menu;
    else
      menu->popup(event->globalPos());
  }
}

void DisplayMap::paintBadge(QPainter& painter, Point centre) const {
  const double d = DisplayMapGeometry::metrics(style_).badgeDiameter;
  const QPointF c(centre.x, centre.y);
  painter.setPen(Qt::NoPen);
  // Three translucent discs, 3, 2 and 1 larger in radius than the badge, add up to a soft shadow:
  // about 0.13 opaque in the outer ring and about 0.35 where all three overlap. The shift of 1
  // moves it downwards.
  for (int i = 3; i >= 1; --i) {
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.4f / 3));
    painter.drawEllipse(c + QPointF(0, 1), d / 2 + i, d / 2 + i);
  }
  painter.setBrush(Panel::accent());
  painter.drawEllipse(c, d / 2, d / 2);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 1.5));
  // Half of the 1.5 pen is taken off the radius, so the white ring ends exactly at the badge's
  // edge.
  painter.drawEllipse(c, d / 2 - 0.75, d / 2 - 0.75);
  Symbols::paint(painter, "arrow.left.arrow.right", c, 0.46 * d, Qt::white, QFont::Bold);
}

// Needs g.overlay to be set, which paintEvent checks. Later parts cover earlier ones: the old
// place, the guides, the anchor with its caption, then the split label.
void DisplayMap::paintOverlay(QPainter& painter, const DisplayMapGeometry& g) {
  const auto& o = *g.overlay;
  // The old place.
  QPen dashed(MapColor::ghost().resolved(palette()), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  // Dash lengths count in pen widths, so dividing by 1.5 gives dashes of 5 and gaps of 4. The
  // guides' pen is 1 wide and needs no division.
  dashed.setDashPattern({5 / 1.5, 4 / 1.5});
  painter.save();
  painter.setOpacity(o.isMirror ? 0.6 : 0.28);
  QPainterPath ghost;
  ghost.addRoundedRect(qt(o.ghost).adjusted(0.75, 0.75, -0.75, -0.75), DisplayTile::cornerRadius,
                       DisplayTile::cornerRadius);
  painter.strokePath(ghost, dashed);
  painter.restore();

  // The guides span the whole map.
  QPainterPath guides;
  for (double x : o.verticalX) {
    guides.moveTo(x, 0);
    guides.lineTo(x, height());
  }
  for (double y : o.horizontalY) {
    guides.moveTo(0, y);
    guides.lineTo(width(), y);
  }
  QPen guidePen(MapColor::guide().resolved(palette()), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  guidePen.setDashPattern({4, 3});
  painter.strokePath(guides, guidePen);

  if (o.anchor) {
    const QPointF a(o.anchor->x, o.anchor->y);
    AnchorDot::paint(painter, a);
    if (style_ == Style::window && !o.isMirror) {
      const QFont font = Panel::systemFont(11.5);
      const QString text = QString::fromUtf8(anchorCaption);
      const QFontMetricsF metrics(font);
      // The box starts 14 to the right of the anchor and 12 below it, leaving 11 beside the
      // centred text on either side and 7 above and below.
      const QRectF box(a + QPointF(14, 12), QSizeF(metrics.horizontalAdvance(text) + 22, metrics.height() + 14));
      QPainterPath glass;
      glass.addRoundedRect(box, 12, 12);
      painter.fillPath(glass, Panel::withOpacity(palette().color(QPalette::Base), 0.85));
      painter.setFont(font);
      painter.setPen(Panel::primary(palette()));
      painter.drawText(box, Qt::AlignCenter, text);
    }
  }

  if (style_ == Style::window && o.isMirror) {
    const QString text = o.splits ? QStringLiteral("Отпустите, чтобы разъединить")
                                  : QStringLiteral("Тяните дальше, чтобы разъединить");
    const char* symbol = o.splits ? "rectangle.on.rectangle.slash" : "arrow.down.right";
    const QColor ink = o.splits ? QColor(Qt::white) : Panel::primary(palette());
    const QColor fill = o.splits ? Panel::accent() : palette().color(QPalette::Base);
    const QFont font = Panel::systemFont(splitLabelPoints, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double symbolWidth = splitLabelPoints + 6;
    // The 28 is a margin of 14 at each end, and symbolWidth is the symbol plus a gap of 6. The
    // text rectangle below starts at 14 + symbolWidth, so these numbers have to change together.
    const QSizeF size(metrics.horizontalAdvance(text) + symbolWidth + 28, metrics.height() + 16);
    QRectF capsule(QPointF(), size);
    capsule.moveCenter(QPointF(o.splitLabelCentre.x, o.splitLabelCentre.y));
    // Grown by 2 and lowered by 2, the shadow is level with the capsule at the top, shows 2 at the
    // sides and 4 at the bottom.
    Panel::fillCapsule(painter, capsule.translated(0, 2).adjusted(-2, -2, 2, 2), QColor::fromRgbF(0, 0, 0, 0.12f));
    Panel::fillCapsule(painter, capsule, fill);
    Symbols::paint(painter, symbol, QPointF(capsule.left() + 14 + splitLabelPoints / 2, capsule.center().y()),
                   splitLabelPoints, ink, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(capsule.adjusted(14 + symbolWidth, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
}

// Drawing order is stacking order: background, dots, tiles, badges, overlay, link. The rounded
// clip set first holds for all of them.
void DisplayMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto g = geometry();
  const auto m = DisplayMapGeometry::metrics(style_);
  const auto& background = style_ == Style::window ? MapColor::windowBackground() : MapColor::miniBackground();
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), m.clipRadius, m.clipRadius);
  painter.setClipPath(clip);
  painter.fillPath(clip, background.resolved(palette()));
  dots_.paint(painter, size(), MapColor::dot().resolved(palette()));

  const double t = settleProgress_.value();
  // Rebuilt at each paint, so displays that have left the model drop out of it.
  drawn_.clear();
  for (const auto& tile : g.tiles) {
    Rect r = tile.rect;
    // While settling, a tile is drawn between its recorded place and its current one: from x 100
    // to 200 at t 0.5 it stands at 150. A tile with no recorded place appears at its target at
    // once.
    if (settleProgress_.isRunning())
      if (const auto from = settleFrom_.find(tile.placement.id); from != settleFrom_.end()) r = lerp(from->second, r, t);
    // The blended place is recorded, not the target, because settle must start from what is
    // visible.
    drawn_[tile.placement.id] = r;
    painter.save();
    painter.setOpacity(tile.dragged ? draggedOpacity : 1);
    DisplayTile::paint(painter, qt(r), tile.placement, tile.selected, style_, palette(), wallpaper(tile.placement.id));
    painter.restore();
  }
  for (const auto& badge : g.badges) paintBadge(painter, badge.centre);
  if (g.overlay) paintOverlay(painter, g);
  // The link runs from the middle of the source tile to the pointer, and is skipped when the
  // source has no tile in the current geometry.
  if (link_)
    if (const auto source = g.rects.find(link_->source); source != g.rects.end()) {
      const QPointF from(source->second.midX(), source->second.midY());
      const QPointF to(link_->end.x, link_->end.y);
      QPen pen(Panel::accent(), 2, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
      pen.setDashPattern({3, 2});
      painter.setPen(pen);
      painter.drawLine(from, to);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Panel::accent());
      painter.drawEllipse(to, linkDot / 2, linkDot / 2);
    }
}

}  // namespace tarnivox
