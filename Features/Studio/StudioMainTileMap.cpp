/*
 * Draws a miniature of the target display cut into studio tiles and lets the user pick the one
 * that carries the menu bar and Dock. geometry() turns the layout and canvas into rectangles, and
 * painting, hit tests and tooltips go through it, so they agree. Input handlers change hovered_
 * and cursor_ or hand a pick to StudioModel; the widget does not store the pick itself. The model
 * answers with signals that lead to reflectModel(), which refreshes the chip, starts the glide of
 * the main tile's frame and sets the lifts.
 */
#include "Features/Studio/StudioMainTileMap.hpp"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "Entities/Studio/StudioPlan.hpp"
#include "Features/Studio/StudioMainTileAccessible.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/Studio/StudioTilePointer.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/DotGrid.hpp"
#include "Shared/Style/MapColor.hpp"
#include "Shared/Style/Shadow.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// Both margins are totals, left plus right and top plus bottom: geometry() subtracts them once and
// centres the screen in what is left.
constexpr double boardMarginX = 64;
constexpr double boardMarginY = 36;
// In display points, so it shrinks with the board: at k = 0.1125 it is 1.35 board points wide.
constexpr double gutter = 12;

// The screen's colour, which follows the light or dark appearance.
QColor panelColour(Panel::Appearance a) {
  return a == Panel::Appearance::dark ? QColor::fromRgbF(0.02f, 0.02f, 0.02f) : QColor::fromRgbF(0.12f, 0.12f, 0.12f);
}

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}
QColor white(double opacity) { return rgb(1, 1, 1, opacity); }
QColor black(double opacity) { return rgb(0, 0, 0, opacity); }

struct Palette {
  QColor start;
  QColor end;
};
// The four entries match the index % 4 in paintWallpaper(); a fifth palette needs both changed.
const std::array<Palette, 4>& wallpapers() {
  static const std::array<Palette, 4> list{{{rgb(0.36, 0.55, 1.0), rgb(0.16, 0.22, 0.62)},
                                            {rgb(0.55, 0.42, 0.98), rgb(0.22, 0.15, 0.55)},
                                            {rgb(0.2, 0.72, 0.78), rgb(0.1, 0.32, 0.56)},
                                            {rgb(1.0, 0.55, 0.4), rgb(0.6, 0.2, 0.4)}}};
  return list;
}
// dockSize() assumes exactly these five icons when it works out the capsule's length, so the two
// must change together.
const std::array<QColor, 5>& dockIcons() {
  static const std::array<QColor, 5> list{rgb(0.24, 0.56, 1.0), rgb(0.2, 0.78, 0.4), rgb(1.0, 0.62, 0.2),
                                          rgb(1.0, 0.3, 0.35), rgb(0.62, 0.4, 1.0)};
  return list;
}

// Takes the shorter side so that the Dock fits narrow and flat tiles alike. A 200 by 160 tile
// gives 11.2; below about 43 points the floor of 3 takes over.
double dockIcon(QSizeF tile) { return std::max(3.0, std::min(tile.width(), tile.height()) * 0.07); }
// Rounded to whole points, with a floor of 6: a tile 160 high gets 12, one 60 high gets 6.
double bandHeight(const QRectF& tile) { return std::max(6.0, std::round(tile.height() * 0.075)); }

void paintWallpaper(QPainter& painter, int index, const QRectF& r) {
  const Palette& p = wallpapers()[static_cast<std::size_t>(index % 4)];
  QLinearGradient linear(r.topLeft(), r.bottomRight());
  linear.setColorAt(0, p.start);
  linear.setColorAt(1, p.end);
  painter.fillRect(r, linear);
  // A white glow of radius 140 in the top right corner, laid over the gradient and fading to
  // nothing.
  QRadialGradient glow(r.topRight(), 140);
  glow.setColorAt(0, white(0.22));
  glow.setColorAt(1, white(0));
  painter.fillRect(r, glow);
}

// The miniature menu bar: the logo, as many of three menu titles as fit, two status icons.
void paintMenuBar(QPainter& painter, const QRectF& r) {
  const double h = r.height();
  painter.fillRect(r, white(0.9));
  const QColor ink = black(0.78);
  constexpr std::array<double, 3> titles{1.5, 1.1, 1.3};
  const double logo = 0.62 * h;
  // The width needed for n titles, in bar heights: 4.62h with none, 10.02h with three. With h = 12
  // and a bar 110 wide, three need 120.24 and two need 98.64, so two are drawn.
  const auto ideal = [&](int n) {
    double width = 1.2 * h + logo + 0.5 * h * (n + 3) + 0.5 * h + 0.8 * h;
    for (int i = 0; i < n; ++i) width += titles[static_cast<std::size_t>(i)] * h;
    return width;
  };
  // This can end at zero on a narrow bar; the logo and the status icons are drawn regardless.
  int n = 3;
  while (n > 0 && ideal(n) > r.width()) --n;
  double x = r.left() + 0.6 * h;
  // The desktop's applications button at the start of the bar.
  Symbols::paint(painter, "square.grid.3x3", {x + logo / 2, r.center().y()}, logo, ink, QFont::DemiBold);
  x += logo + 0.5 * h;
  QColor faint = ink;
  faint.setAlphaF(ink.alphaF() * 0.55f);
  for (int i = 0; i < n; ++i) {
    const double w = titles[static_cast<std::size_t>(i)] * h;
    Panel::fillCapsule(painter, QRectF(x, r.center().y() - 0.15 * h, w, 0.3 * h), faint);
    x += w + 0.5 * h;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(faint);
  // The status icons are laid out from the right edge inwards, 0.4h wide with 0.5h between them,
  // so they do not depend on how many titles fitted.
  double right = r.right() - 0.6 * h;
  for (int i = 0; i < 2; ++i) {
    painter.drawEllipse(QRectF(right - 0.4 * h, r.center().y() - 0.2 * h, 0.4 * h, 0.4 * h));
    right -= 0.9 * h;
  }
}

// The miniature Dock against `edge` of the tile `tile`, solid or as a dashed preview.
void paintDock(QPainter& painter, DockEdge edge, const QRectF& tile, bool ghost, double opacity) {
  if (opacity <= 0) return;
  const QSizeF size = StudioMainTileMap::dockSize(edge, tile.size());
  const double margin = StudioMainTileMap::dockMargin(tile.size());
  // Only the size is set here; the switch then centres the capsule along its edge, one margin away
  // from the tile's border.
  QRectF capsule(QPointF(), size);
  switch (edge) {
    case DockEdge::bottom:
      capsule.moveCenter({tile.center().x(), tile.bottom() - margin - size.height() / 2});
      break;
    case DockEdge::left:
      capsule.moveCenter({tile.left() + margin + size.width() / 2, tile.center().y()});
      break;
    case DockEdge::right:
      capsule.moveCenter({tile.right() - margin - size.width() / 2, tile.center().y()});
      break;
  }
  painter.save();
  // Multiplied rather than set, so the half opacity of a faded tile still applies to a Dock drawn
  // on it.
  painter.setOpacity(painter.opacity() * opacity);
  const QPainterPath outline = Panel::capsulePath(capsule);
  if (ghost) {
    QPen dashed(white(0.85), 1);
    dashed.setDashPattern({3, 2});
    // Pulling the path in by half the pen's width keeps the stroke inside the capsule. The solid
    // variant does the same with 0.25 for its 0.5 pen.
    painter.strokePath(Panel::capsulePath(capsule.adjusted(0.5, 0.5, -0.5, -0.5)), dashed);
  } else {
    painter.fillPath(outline, white(0.38));
    painter.strokePath(Panel::capsulePath(capsule.adjusted(0.25, 0.25, -0.25, -0.25)), QPen(white(0.55), 0.5));
  }
  const double icon = dockIcon(tile.size());
  const bool row = edge == DockEdge::bottom;
  // The first icon starts 0.85 of an icon in from the end and 0.4 in from the side, the same
  // padding dockSize() allows for.
  QPointF at = row ? QPointF(capsule.left() + 0.85 * icon, capsule.top() + 0.4 * icon)
                   : QPointF(capsule.left() + 0.4 * icon, capsule.top() + 0.85 * icon);
  painter.setPen(Qt::NoPen);
  for (const QColor& colour : dockIcons()) {
    const QRectF square(at, QSizeF(icon, icon));
    if (ghost) {
      painter.setBrush(white(0.5));
    } else {
      QLinearGradient gradient(square.topLeft(), square.bottomLeft());
      gradient.setColorAt(0, colour.lighter(115));
      gradient.setColorAt(1, colour.darker(110));
      painter.setBrush(gradient);
    }
    painter.drawRoundedRect(square, 0.28 * icon, 0.28 * icon);
    // One icon plus a gap of 0.45. The fifth ends at 0.85 + 4 * 1.45 + 1 = 7.65 icons, which
    // leaves 0.85 of the 8.5 in dockSize().
    at += row ? QPointF(1.45 * icon, 0) : QPointF(0, 1.45 * icon);
  }
  painter.restore();
}

QPainterPath rounded(const QRectF& r, double radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

}  // namespace

namespace {
// Lets Qt build the accessible interface for a map. Returning null for other objects leaves them
// to Qt's remaining factories.
QAccessibleInterface* mapAccessible(const QString&, QObject* object) {
  if (auto* map = qobject_cast<StudioMainTileMap*>(object)) return new StudioMainTileAccessible(map, map->model());
  return nullptr;
}
}  // namespace

// canvas and scale are fixed for the widget's life, so a new target mode needs a new map. glide_
// starts at 1, which puts the frame on the current main tile.
StudioMainTileMap::StudioMainTileMap(StudioModel& model, Size canvas, double scale, QWidget* parent)
    : QWidget(parent),
      model_(model),
      canvas_(canvas),
      scale_(scale),
      chip_(new PanelChip(QString(), PanelChip::Kind::selected, this)),
      glide_([this] { update(); }, 1) {
  chip_->setShortensLabel(true);  // a display's name
  // The factory is registered for the whole process, so the static installs it with the first map
  // and skips it for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(mapAccessible);
    return true;
  }();
  (void)installed;
  for (auto& lift : lift_) lift = std::make_unique<AnimatedValue>([this] { update(); });
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  chip_->setSymbol(QStringLiteral("sparkles"));
  chip_->setToolTip(QStringLiteral("Основной экран выбирается сам по стороне панели задач"));
  // An empty choice erases the stored pick for this layout and returns to the automatic tile.
  connect(chip_, &PanelChip::clicked, this, [this] { model_.chooseMainTile(std::nullopt); });
  // The four signals share one slot, so reflectModel() must work out by itself what changed.
  for (auto signal : {&StudioModel::stateChanged, &StudioModel::layoutChanged, &StudioModel::mainChoicesChanged,
                      &StudioModel::mainMoveChanged})
    connect(&model_, signal, this, &StudioMainTileMap::reflectModel);
  // Set before the first reflectModel(), so that reflectMain() sees no change and the map opens
  // without a glide.
  shownMain_ = previousMain_ = model_.mainTile();
  reflectModel();
}

StudioMainTileMap::~StudioMainTileMap() = default;

Size StudioMainTileMap::canvasOf(const StudioModel& model) {
  const auto mode = model.targetMode();
  if (!mode || mode->width < 1) return {1920, 1080};
  return {static_cast<double>(mode->width), static_cast<double>(mode->height)};
}

double StudioMainTileMap::scaleOf(const StudioModel& model) {
  const auto mode = model.targetMode();
  if (!mode || !(mode->width > 0)) return 1;
  // Pixels per point: 5120 pixels over 2560 points give 2. The check above keeps a zero width out
  // of the division.
  return static_cast<double>(mode->pixelWidth) / static_cast<double>(mode->width);
}

QString StudioMainTileMap::blockedReason(DockEdge edge) {
  switch (edge) {
    case DockEdge::left:
      return QStringLiteral("Сюда панель задач не встанет: слева другой экран студии");
    case DockEdge::right:
      return QStringLiteral("Сюда панель задач не встанет: справа другой экран студии");
    case DockEdge::bottom:
      // The bottom case leaves the switch for the shared return, so the function yields text for
      // any edge value.
      break;
  }
  return QStringLiteral("Сюда панель задач не встанет: снизу другой экран студии");
}

QString StudioMainTileMap::place(int tile, StudioLayout layout) {
  // Grid tiles are numbered row by row, as in step(): 0 and 1 on top, 2 and 3 below.
  if (layout == StudioLayout::grid) {
    switch (tile) {
      case 0:
        return QStringLiteral("слева вверху");
      case 1:
        return QStringLiteral("справа вверху");
      case 2:
        return QStringLiteral("слева внизу");
      default:
        return QStringLiteral("справа внизу");
    }
  }
  // Other layouts are named by column. With three columns, 0 is left, 2 is right and 1 falls
  // through to the centre.
  if (tile == 0) return QStringLiteral("слева");
  if (tile == layout.columns() - 1) return QStringLiteral("справа");
  return QStringLiteral("по центру");
}

StudioMainTileMap::Geometry StudioMainTileMap::geometry(StudioLayout layout, Size canvas, double scale, QSizeF board) {
  Geometry g;
  // An early return leaves tiles empty, and that is what tileRect() and paintEvent() test before
  // indexing.
  if (board.width() < boardMarginX || board.height() < boardMarginY || canvas.width <= 0 || canvas.height <= 0)
    return g;
  const StudioPlan plan(layout, canvas, scale, 60, gutter);
  // The tighter direction sets the scale. A 3840 by 1600 canvas on a 600 by 216 board gives
  // min(536 / 3840, 180 / 1600) = 0.1125, so the screen is 432 by 180 and starts at (84, 18).
  g.k = std::min((board.width() - boardMarginX) / canvas.width, (board.height() - boardMarginY) / canvas.height);
  const QSizeF screen(canvas.width * g.k, canvas.height * g.k);
  g.screen = QRectF(QPointF((board.width() - screen.width()) / 2, (board.height() - screen.height()) / 2), screen);
  // Tops up a gutter that has become too thin to see. At k = 0.1125 half of it is 0.675, so each
  // side gives up 1.325 and frames one gutter apart end 4 points apart. From a half of 2 upwards
  // there is no inset.
  const double inset = std::max(0.0, 2 - gutter * g.k / 2);
  for (const Rect& f : plan.frames())
    g.tiles.push_back(QRectF(g.screen.x() + f.minX() * g.k, g.screen.y() + f.minY() * g.k, f.width() * g.k,
                             f.height() * g.k)
                          .adjusted(inset, inset, -inset, -inset));
  return g;
}

QSizeF StudioMainTileMap::dockSize(DockEdge edge, QSizeF tile) {
  const double icon = dockIcon(tile);
  // Five icons, four gaps and padding at both ends make 8.5 icons; across it is 1.8. An icon of 10
  // gives 85 by 18, turned upright for the side edges.
  const double along = 5 * icon + 4 * 0.45 * icon + 2 * 0.85 * icon;
  const double across = icon + 2 * 0.4 * icon;
  return edge == DockEdge::bottom ? QSizeF(along, across) : QSizeF(across, along);
}

double StudioMainTileMap::dockMargin(QSizeF tile) { return std::max(2.0, 0.45 * dockIcon(tile)); }

std::vector<double> StudioMainTileMap::dotCentres(double extent) { return DotGrid::centres(extent, dotStep); }

// The caption starts at 258; two lines of 16 and the 4 between them make 294. The second line is
// reserved for the move error, so its appearance does not change the height.
QSize StudioMainTileMap::sizeHint() const { return {600, qRound(captionTop() + captionHeight * 2 + 4)}; }
QSize StudioMainTileMap::minimumSizeHint() const { return {200, sizeHint().height()}; }

double StudioMainTileMap::captionTop() const { return blockHeight + spacing; }

QRectF StudioMainTileMap::boardRect() const {
  // The board fills the block below the header: 34 points down and 216 high.
  const double top = headerTop + headerHeight;
  return QRectF(0, top, width(), blockHeight - top);
}

// Works the geometry out afresh on each call, so it follows the widget's width and the model's
// layout. An unknown tile, or a board too small for tiles, gives an empty rectangle.
QRectF StudioMainTileMap::tileRect(int tile) const {
  const QRectF board = boardRect();
  const Geometry g = geometry(model_.layout(), canvas_, scale_, board.size());
  if (tile < 0 || tile >= static_cast<int>(g.tiles.size())) return {};
  return g.tiles[static_cast<std::size_t>(tile)].translated(board.topLeft());
}

// Depends on the layout and the Dock's edge, not on which tile is main now.
bool StudioMainTileMap::isHost(int tile) const { return model_.layout().canHostDock(tile, model_.dockEdge()); }

// While the studio is starting, clicks and keys choose nothing, and the chip is disabled.
bool StudioMainTileMap::responds() const { return model_.state() != StudioModel::State::starting; }

std::optional<int> StudioMainTileMap::tileAt(QPointF position) const {
  // Tests the rounded shape, so the gaps between tiles and their cut corners belong to no tile.
  for (int i = 0; i < model_.layout().count(); ++i)
    if (rounded(tileRect(i), tileRadius).contains(position)) return i;
  return std::nullopt;
}

QString StudioMainTileMap::toolTipAt(QPointF position) const {
  const auto tile = tileAt(position);
  if (!tile) return {};
  // A blocked tile explains itself first; the other texts apply to tiles that can take the Dock.
  if (!isHost(*tile)) return blockedReason(model_.dockEdge());
  return *tile == model_.mainTile() ? QStringLiteral("Основной экран студии") : QStringLiteral("Сделать основным экраном");
}

void StudioMainTileMap::reflectModel() {
  const StudioLayout layout = model_.layout();
  // Asked with an empty choice, so the chip names the automatic tile even while a manual pick is
  // in force.
  const int automatic = layout.mainTile(model_.dockEdge(), std::nullopt);
  chip_->setText(QStringLiteral("Авто · ") + place(automatic, layout));
  chip_->setKind(model_.mainChoice() ? PanelChip::Kind::plain : PanelChip::Kind::selected);
  chip_->setEnabled(responds());
  // Resized before it is moved, because the right-aligned position depends on the width of the new
  // text.
  chip_->resize(chip_->sizeHint());
  chip_->move(qRound(width() - headerSide - chip_->width()), qRound(headerTop));
  // A new layout or Dock edge can leave the keyboard cursor on a tile that no longer qualifies. It
  // returns to the main tile, or vanishes without focus; this must precede reflectLift(), which
  // reads it.
  if (cursor_ && !isHost(*cursor_)) cursor_ = focused_ ? std::optional<int>(model_.mainTile()) : std::nullopt;
  reflectMain();
  reflectLift();
  update();
}

void StudioMainTileMap::reflectMain() {
  const int main = model_.mainTile();
  // Signals that leave the main tile alone stop here, so they do not restart a glide that is under
  // way.
  if (main == shownMain_) return;
  previousMain_ = shownMain_;
  shownMain_ = main;
  // Back to 0 first, so the frame sets out from the tile last shown as main.
  glide_.jumpTo(0);
  glide_.animateTo(1, Motion::spring(0.5, 0.78));
}

void StudioMainTileMap::reflectLift() {
  const int main = model_.mainTile();
  for (int i = 0; i < static_cast<int>(lift_.size()); ++i) {
    // The main tile does not lift, since it already shows the solid Dock. lift_ holds four values,
    // and those beyond the layout's tile count are sent back to 0.
    const bool lifted = i < model_.layout().count() && i != main && isHost(i) && (hovered_ == i || cursor_ == i);
    auto& value = *lift_[static_cast<std::size_t>(i)];
    // Compares targets, not current values, so repeated calls leave a running spring alone.
    if (value.target() != (lifted ? 1 : 0)) value.animateTo(lifted ? 1 : 0, Motion::spring(0.22, 0.85));
  }
}

void StudioMainTileMap::setHovered(std::optional<int> tile) {
  // Mouse moves arrive constantly; the rest runs only when the pointer crosses into another tile
  // or off them.
  if (hovered_ == tile) return;
  hovered_ = tile;
  setCursor(tile && isHost(*tile) && responds() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  reflectLift();
  update();
}

// Moves the cursor in one direction to the next tile that can host the Dock, passing over the
// others. In a row where only 0 and 2 qualify, a step right from 0 lands on 2. One of the
// arguments must be non-zero, or the loop would not end on a blocked tile.
void StudioMainTileMap::step(int rows, int columns) {
  const StudioLayout layout = model_.layout();
  const int start = cursor_.value_or(model_.mainTile());
  int row = start / layout.columns();
  int column = start % layout.columns();
  while (true) {
    row += rows;
    column += columns;
    // Leaving the grid ends the search with the cursor where it was; there is no wrap-around.
    if (row < 0 || row >= layout.rows() || column < 0 || column >= layout.columns()) return;
    const int tile = row * layout.columns() + column;
    if (isHost(tile)) {
      cursor_ = tile;
      reflectLift();
      update();
      return;
    }
  }
}

// Returns false without a cursor, and the key press is then left to the parent. On focus the
// cursor sits on the main tile, so confirming it turns an automatic result into a stored choice.
bool StudioMainTileMap::pickCursor() {
  if (!cursor_) return false;
  model_.chooseMainTile(*cursor_);
  return true;
}

void StudioMainTileMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the position depends on the widget's width; the chip's size is handled in reflectModel().
  chip_->move(qRound(width() - headerSide - chip_->width()), qRound(headerTop));
}

bool StudioMainTileMap::event(QEvent* event) {
  if (StudioTilePointer::answerToolTip(*this, event, [this](QPointF at) { return toolTipAt(at); })) return true;
  return QWidget::event(event);
}

void StudioMainTileMap::keyPressEvent(QKeyEvent* event) {
  if (!responds()) {
    // An ignored key travels on to the parent widget, so the page can still use it while the
    // studio starts.
    event->ignore();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
      step(0, -1);
      break;
    case Qt::Key_Right:
      step(0, 1);
      break;
    case Qt::Key_Up:
      step(-1, 0);
      break;
    case Qt::Key_Down:
      step(1, 0);
      break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!pickCursor()) {
        event->ignore();
        return;
      }
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // Arrow keys are accepted even when the cursor could not move, so they do not reach the parent.
  event->accept();
}

void StudioMainTileMap::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  focused_ = true;
  // Focus starts the cursor on the main tile, which stays unlifted until an arrow key moves on.
  cursor_ = model_.mainTile();
  reflectLift();
  update();
}

void StudioMainTileMap::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  focused_ = false;
  cursor_.reset();
  reflectLift();
  update();
}

void StudioMainTileMap::mouseMoveEvent(QMouseEvent* event) { setHovered(tileAt(event->position())); }

void StudioMainTileMap::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(std::nullopt);
}

void StudioMainTileMap::mousePressEvent(QMouseEvent* event) {
  const auto tile = tileAt(event->position());
  if (event->button() != Qt::LeftButton || !tile || !responds()) {
    QWidget::mousePressEvent(event);
    return;
  }
  // A click on a blocked tile is accepted without a choice, so it does not fall through to the
  // parent.
  if (isHost(*tile)) model_.chooseMainTile(*tile);
  event->accept();
}

void StudioMainTileMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF block(0, 0, width(), blockHeight);
  paintCanvas(painter, block);

  // Header label; the chip is a child on the right.
  painter.setFont(Panel::systemFont(11.5, QFont::DemiBold));
  const QColor secondary = Panel::secondary(palette());
  const double mid = headerTop + headerHeight / 2;
  Symbols::paint(painter, "cursorarrow.click.2", {headerSide + 7, mid}, 11.5, secondary, QFont::DemiBold);
  painter.setPen(secondary);
  painter.drawText(QRectF(headerSide + 18, headerTop, width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Основной экран"));

  const QRectF board = boardRect();
  const Geometry g = geometry(model_.layout(), canvas_, scale_, board.size());
  // A board without tiles draws no screen or frame, but the header, focus ring and caption remain.
  if (!g.tiles.empty()) {
    painter.save();
    painter.translate(board.topLeft());
    const auto appearance = Panel::appearance(palette());
    const QPainterPath screen = rounded(g.screen.adjusted(-5, -5, 5, 5), 9);
    paintShadow(painter, screen, black(0.35), 10, {0, 6});
    painter.fillPath(screen, panelColour(appearance));
    // Clamped to the last tile, as is `from` below, because previousMain_ may date from a layout
    // with more tiles.
    const int main = std::min(static_cast<int>(g.tiles.size()) - 1, model_.mainTile());
    // Lifted tiles go last so their shadow falls on the others.
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(g.tiles.size()); ++i) order.push_back(i);
    // A stable sort keeps tiles of equal lift in index order, so resting tiles do not swap places
    // between frames.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
      return lift_[static_cast<std::size_t>(a)]->value() < lift_[static_cast<std::size_t>(b)]->value();
    });
    for (int i : order) paintTile(painter, i, g.tiles[static_cast<std::size_t>(i)], main);
    const int from = std::min(static_cast<int>(g.tiles.size()) - 1, previousMain_);
    const double t = glide_.value();
    const QRectF a = g.tiles[static_cast<std::size_t>(from)];
    const QRectF b = g.tiles[static_cast<std::size_t>(main)];
    // Painted after the tiles, so the frame, menu bar and Dock pass over them on the way from the
    // old main tile to the new one.
    paintChrome(painter, StudioTilePointer::blend(a, b, t));
    painter.restore();
  }
  if (focused_) {
    QColor ring = Panel::accent();
    ring.setAlphaF(0.55f);
    painter.strokePath(rounded(block.adjusted(1.5, 1.5, -1.5, -1.5), canvasRadius - 1.5), QPen(ring, 3));
  }
  paintCaption(painter);
}

void StudioMainTileMap::paintCanvas(QPainter& painter, const QRectF& block) const {
  const auto appearance = Panel::appearance(palette());
  const QPainterPath shape = rounded(block, canvasRadius);
  painter.fillPath(shape, MapColor::windowBackground().resolved(appearance));
  painter.save();
  // The dots are clipped to the rounded block, or they would show in its corners.
  painter.setClipPath(shape);
  dots_.paint(painter, block.size(), MapColor::dot().resolved(appearance));
  painter.restore();
}

void StudioMainTileMap::paintTile(QPainter& painter, int index, const QRectF& r, int main) const {
  const bool host = isHost(index);
  const double lift = lift_[static_cast<std::size_t>(index)]->value();
  const QPainterPath shape = rounded(r, tileRadius);
  painter.save();
  painter.setOpacity(host ? 1 : 0.5);
  const double grow = 1 + (liftScale - 1) * lift;
  // Moving the centre to the origin and back makes the tile grow about its middle. At full lift a
  // tile 200 wide becomes 205.
  painter.translate(r.center());
  painter.scale(grow, grow);
  painter.translate(-r.center());
  // Drawn before the clip is set, since the shadow falls outside the shape. Its strength follows
  // the lift, so a resting tile's is fully transparent.
  paintShadow(painter, shape, black(0.4 * lift), 8, {0, 4});

  // The inner save confines the clip to the tile's contents; the border and ring after its restore
  // keep the scaling but are not cut off.
  painter.save();
  painter.setClipPath(shape);
  paintWallpaper(painter, index, r);
  if (!host) painter.fillRect(r, rgb(0.5, 0.5, 0.5, 0.6));  // most of the colour washed out
  painter.fillRect(QRectF(r.topLeft(), QSizeF(r.width(), bandHeight(r))), white(0.24));
  // The digit's size follows the tighter side, at least 12: a 200 by 160 tile gives min(44, 48) =
  // 44.
  const double points = std::max(12.0, std::min(r.width() * 0.22, r.height() * 0.3));
  QFont font = Panel::systemFont(points, QFont::DemiBold);
  painter.setFont(font);
  const QString number = QString::number(index + 1);
  // A dark copy one point lower keeps the white digit legible on bright wallpaper.
  painter.setPen(black(0.35));
  painter.drawText(r.translated(0, 1), Qt::AlignCenter, number);
  painter.setPen(white(0.9));
  painter.drawText(r, Qt::AlignCenter, number);
  // The clamp keeps the opacity between 0 and 1 should the spring run past its target.
  if (lift > 0) paintDock(painter, model_.dockEdge(), r, true, std::clamp(lift, 0.0, 1.0));
  painter.restore();

  painter.strokePath(rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), tileRadius - 0.5), QPen(white(host ? 0.35 : 0.15), 1));
  // The main tile is left out because paintChrome() already puts an accent frame around it.
  if (cursor_ == index && focused_ && index != main) {
    QColor ring = Panel::accent();
    ring.setAlphaF(0.8f);
    painter.strokePath(rounded(r.adjusted(-2.25, -2.25, 2.25, 2.25), tileRadius), QPen(ring, 1.5));
  }
  painter.restore();
}

void StudioMainTileMap::paintChrome(QPainter& painter, const QRectF& r) const {
  const QRectF outer = r.adjusted(-1.5, -1.5, 1.5, 1.5);
  QColor glow = Panel::accent();
  glow.setAlphaF(0.55f);
  QPainterPathStroker halo;
  halo.setWidth(2.5);
  paintShadow(painter, halo.createStroke(rounded(outer, tileRadius)), glow, 9, {});
  painter.save();
  QPainterPath top;
  top.addRoundedRect(r.adjusted(0, 0, 0, tileRadius), tileRadius, tileRadius);
  // Both paths are extended downwards by the corner radius, which pushes their lower rounding
  // below the band. The bar gets round upper corners and a straight lower edge.
  painter.setClipPath(top.intersected(rounded(QRectF(r.topLeft(), QSizeF(r.width(), bandHeight(r))).adjusted(0, 0, 0, tileRadius), tileRadius)));
  paintMenuBar(painter, QRectF(r.topLeft(), QSizeF(r.width(), bandHeight(r))));
  painter.restore();
  painter.save();
  painter.setClipPath(rounded(r, tileRadius));
  paintDock(painter, model_.dockEdge(), r, false, 1);
  painter.restore();
  // The pen is 2.5 wide with its outer edge on `outer`, so the frame covers 1.5 points outside the
  // tile and 1 inside.
  painter.strokePath(rounded(outer.adjusted(1.25, 1.25, -1.25, -1.25), tileRadius), QPen(Panel::accent(), 2.5));
}

void StudioMainTileMap::paintCaption(QPainter& painter) const {
  const QColor secondary = Panel::secondary(palette());
  const QRectF line(0, captionTop(), width(), captionHeight);
  painter.setFont(Panel::captionFont());
  double x = 0;
  if (model_.isMovingMain()) {
    // A small spinner, still: the progress shows through the text.
    QPen pen(secondary, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree: from the top, three quarters of a circle
    // clockwise.
    painter.drawArc(QRectF(1, line.center().y() - 5, 10, 10), 90 * 16, -270 * 16);
    x = 18;
    painter.setPen(secondary);
    painter.drawText(line.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Переношу панель задач…"));
  } else {
    Symbols::paint(painter, "menubar.dock.rectangle", {7, line.center().y()}, 11.5, Panel::accent());
    x = 20;
    painter.setPen(secondary);
    painter.drawText(line.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Панель задач и Alt+Tab — на экране %1").arg(model_.mainTile() + 1));
  }
  if (const auto& error = model_.mainMoveError()) {
    painter.setPen(Panel::red());
    // The error goes on the second line, so it can stand beside either caption above.
    painter.drawText(line.translated(0, captionHeight + 4), Qt::AlignLeft | Qt::AlignVCenter, *error);
  }
}

}  // namespace tarnivox
