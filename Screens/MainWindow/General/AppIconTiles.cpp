/*
 * Paints miniature desktops and wraps them in tiles that choose the dock mode and turn the
 * menu-bar icon on or off. A click calls the setter given to AppIconTiles and changes nothing in
 * the tile; the owner then has to call reflect, which gives each tile its name, its on state and
 * what its desktop shows. AppIconTile keeps those values and repaints from them, drawing the
 * desktop through AppIconPreview and then the ring and the name itself. The drawing helpers share
 * one painter and may leave its pen and brush changed, so each sets what it needs.
 */
#include "Screens/MainWindow/General/AppIconTiles.hpp"

#include <cmath>

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/AppIcon.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Widgets/HUDStylePicker/HUDStylePicker.hpp"

namespace tarnivox {

namespace {

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

// An application's place: the content when filled, else a dashed outline.
void slot(QPainter& p, const QRectF& rect, double radius, bool filled, const std::function<void()>& content) {
  if (filled) {
    content();
    return;
  }
  QPen pen(white(0.7), 0.75);
  pen.setDashPattern({2, 2});  // 1.5 on and 1.5 off, in units of the pen's width
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The inset is half of the 0.75 pen, which keeps the whole stroke inside the rectangle.
  p.drawRoundedRect(rect.adjusted(0.375, 0.375, -0.375, -0.375), radius, radius);
}

void menuBar(QPainter& p, const QRectF& frame, bool icon) {
  const QRectF bar(frame.left(), frame.top(), frame.width(), 12);
  p.fillRect(bar, white(0.18));
  const QColor ink = white(0.85);
  const double middle = bar.center().y();
  const double x = bar.left() + 8;
  // The desktop's applications button at the start of the bar.
  Symbols::paint(p, "square.grid.3x3", QPointF(x + 3.5, middle), 7, ink);
  Panel::fillCapsule(p, QRectF(x + 7 + 4, middle - 1.5, 12, 3), ink);
  const double right = bar.right() - 8;
  Panel::fillCapsule(p, QRectF(right - 14, middle - 1.5, 14, 3), ink);
  // Counted back from the right end: a 14-wide pill, a gap of 4, then the 9-wide icon. In a frame
  // from 0 to 114, right is 106, the pill starts at 92 and the icon spans 79 to 88.
  const QRectF place(right - 14 - 4 - 9, middle - 4.5, 9, 9);
  slot(p, place, 2, icon,
       [&] { Symbols::paint(p, "display", place.center(), 7, ink, QFont::DemiBold); });
}

void dock(QPainter& p, const QRectF& frame, bool icon) {
  constexpr double side = 11, spacing = 3, padding = 2.5, radius = 2.5;
  // Four places of 11, three gaps of 3 and 2.5 at both ends make 58; the height comes to 16.
  const double width = 2 * padding + 4 * side + 3 * spacing;
  const double height = 2 * padding + side;
  const QRectF row(frame.center().x() - width / 2, frame.bottom() - 4 - height, width, height);
  p.setPen(Qt::NoPen);
  p.setBrush(white(0.3));
  p.drawRoundedRect(row, 5, 5);
  double x = row.left() + padding;
  for (const auto& tint : {TilePalette::tileGreen(), TilePalette::tileOrange(), TilePalette::tilePurple()}) {
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(x, row.top() + padding, side, side), radius, radius);
    x += side + spacing;
  }
  // After three tiles x stands at the fourth place, which belongs to the application's own icon.
  const QRectF place(x, row.top() + padding, side, side);
  slot(p, place, radius, icon, [&] { AppIcon::paint(p, place); });
}

void window(QPainter& p, const QRectF& frame) {
  // The window sits 3 above the middle to stay clear of its neighbours: in a frame 64 high it
  // spans 16 to 42, between the bar, which ends at 12, and the dock, which starts at 44.
  const QRectF rect(frame.center().x() - 23, frame.center().y() - 3 - 13, 46, 26);
  // The dock may have left the dashed pen of an empty place on the painter, which would outline
  // the window.
  p.setPen(Qt::NoPen);
  // The shadow: a few widening layers under the window, offset 1 down.
  for (int layer = 2; layer >= 1; --layer) {
    // Both layers carry half of the 0.25, so the shadow is darkest where they overlap and fades at
    // the outer edge.
    p.setBrush(black(0.25 / 2));
    p.drawRoundedRect(rect.translated(0, 1).adjusted(-layer * 0.5, -layer * 0.5, layer * 0.5, layer * 0.5), 3 + layer,
                      3 + layer);
  }
  p.setBrush(white(0.9));
  p.drawRoundedRect(rect, 3, 3);
  p.setBrush(black(0.25));
  for (int dot = 0; dot < 3; ++dot) p.drawEllipse(QRectF(rect.left() + 3 + dot * 5, rect.top() + 3, 3, 3));
}

QAccessibleInterface* appIconTileAccessible(const QString& className, QObject* object) {
  // Qt offers objects of other classes to this factory too, and a null answer leaves them to the
  // other factories. The name must include the namespace, as the meta-object reports it, and the
  // match is what makes the cast below valid.
  if (className != QLatin1String("tarnivox::AppIconTile") || !object->isWidgetType()) return nullptr;
  auto* tile = static_cast<AppIconTile*>(object);
  // The state is read from the tile when asked for, so the interface needs no update when the tile
  // turns on or off.
  return new SelectableAccessible(tile, QAccessible::Button, [tile] { return std::optional(tile->isOn()); });
}

// A title on one line that shrinks to 0.8 of its size before it is cut.
class ColumnTitle : public QWidget {
 public:
  explicit ColumnTitle(const QString& text) : text_(text) {
    setFixedHeight(AppIconTiles::titleHeight);
    // Lets the column become narrower than its title; the painting then shrinks and cuts the text
    // instead of the title holding the column wide.
    setMinimumWidth(1);
    setAccessibleName(text);
  }
  QSize sizeHint() const override {
    return QSize(int(std::ceil(QFontMetricsF(Panel::nameFont()).horizontalAdvance(text_))), AppIconTiles::titleHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont font = Panel::nameFont();
    const double full = QFontMetricsF(font).horizontalAdvance(text_);
    // A title 200 wide in a width of 150 would need 0.75, is held at 0.8 and is then elided,
    // measured in the shrunk font.
    if (full > width()) font.setPointSizeF(font.pointSizeF() * std::max(0.8, width() / full));
    p.setFont(font);
    p.setPen(Panel::primary(palette()));
    p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text_, Qt::ElideRight, width()));
  }

 private:
  QString text_;
};

QWidget* column(const QString& title, const std::vector<AppIconTile*>& tiles, int spacing) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppIconTiles::titleSpacing);
  layout->addWidget(new ColumnTitle(title));
  auto* row = new QHBoxLayout;
  row->setSpacing(spacing);
  // Equal stretch gives the tiles of a row equal shares of the spare width. They arrive without a
  // parent and become children of the column once the row joins its layout.
  for (auto* tile : tiles) row->addWidget(tile, 1);
  layout->addLayout(row);
  return column;
}

}  // namespace

void AppIconPreview::paint(QPainter& painter, const QRectF& frame, const Shows& shows) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(frame, cornerRadius, cornerRadius);
  // The bar is drawn with square corners and is cut to the rounded frame here. The restore at the
  // end lifts the clip, without which the tile's ring, drawn outside this frame, would be cut
  // away.
  painter.setClipPath(clip);
  painter.fillRect(frame, HUDPreview::wallpaper(frame));
  menuBar(painter, frame, shows.menuBarIcon);
  dock(painter, frame, shows.dockIcon);
  if (shows.windowOpen) window(painter, frame);
  painter.restore();
}

AppIconTile::AppIconTile(const QString& name, QWidget* parent) : QAbstractButton(parent) {
  // A static initialiser runs once per process, so the factory is installed with the first tile
  // and not again.
  static const bool installed = [] {
    QAccessible::installFactory(appIconTileAccessible);
    return true;
  }();
  (void)installed;
  setText(name);
  setAccessibleName(name);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppIconTile::reflect(const QString& name, bool on, const AppIconPreview::Shows& shows) {
  if (name != text()) {
    setText(name);
    setAccessibleName(name);
  }
  // An unchanged state is not announced, however often reflect runs. The new value is stored
  // first, so whoever asks the tile in response reads it.
  if (on != on_) {
    on_ = on;
    announceSelectionChange(*this);
  }
  shows_ = shows;
  update();
}

QColor AppIconTile::ring() const {
  if (on_) return Panel::accent();
  if (hovered_) return Panel::withOpacity(Panel::primary(palette()), hoverRingOpacity);
  return Qt::transparent;
}

QSize AppIconTile::sizeHint() const {
  const double height = AppIconPreview::height + 2 * padding + spacing + QFontMetricsF(Panel::nameFont()).height();
  // toSize rounds to the nearest whole number, so a height of 92.4 would lose its fraction; the
  // extra pixel makes up for it.
  return QSizeF(120, height).toSize() + QSize(0, 1);
}

QSize AppIconTile::minimumSizeHint() const {
  // Room for the name at the smallest size it may shrink to.
  // Measured in the shrunk font itself: text widths do not shrink in proportion to the size.
  QFont smallest = Panel::nameFont();
  smallest.setPointSizeF(smallest.pointSizeF() * shrinkLimit);
  const double name = QFontMetricsF(smallest).horizontalAdvance(text());
  // A name 48 wide still gets the minimum of 60, and one of 73.2 gets 74.
  return QSize(int(std::ceil(std::max(minimumWidth, name))), sizeHint().height());
}

void AppIconTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The ring's box is 70 high; taking the padding of 3 off all sides leaves the preview its 64.
  const QRectF outer(0, 0, width(), AppIconPreview::height + 2 * padding);
  AppIconPreview::paint(p, outer.adjusted(padding, padding, -padding, -padding), shows_);
  const double ringWidth = on_ ? onRingWidth : offRingWidth;
  p.setPen(QPen(ring(), ringWidth));
  p.setBrush(Qt::NoBrush);
  // The stroke is centred on its path, so half its width is taken off the box and the radius
  // alike. For the 2.5 ring that is 1.25 and a radius of 11.75, which puts the outer edge at
  // radius 13 along the box.
  const double inset = ringWidth / 2;
  p.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), ringRadius - inset, ringRadius - inset);

  // The name on one line, shrinking to three quarters of its size before it is cut.
  QFont font = Panel::nameFont();
  const double full = QFontMetricsF(font).horizontalAdvance(text());
  // In a width of 120, a name of 150 shrinks to 0.8 and fits; one of 200 would need 0.6, stops at
  // 0.75 and is elided.
  if (full > width() && full > 0) font.setPointSizeF(font.pointSizeF() * std::max(shrinkLimit, width() / full));
  p.setFont(font);
  p.setPen(Panel::primary(palette()));
  // The line's height comes from the unshrunk font, so names of different sizes stay centred on
  // the same line across the tiles.
  const QRectF line(0, outer.bottom() + spacing, width(), QFontMetricsF(Panel::nameFont()).height());
  p.drawText(line, Qt::AlignCenter, QFontMetricsF(font).elidedText(text(), Qt::ElideRight, width()));
}

void AppIconTile::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void AppIconTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

AppIconTiles::AppIconTiles(std::function<void(DockIconMode)> setDockMode, std::function<void(bool)> setShowsMenuBarIcon,
                           QWidget* parent)
    : QWidget(parent),
      setDockMode_(std::move(setDockMode)),
      setShowsMenuBarIcon_(std::move(setShowsMenuBarIcon)),
      menuBarTile_(new AppIconTile(QStringLiteral("Показан"))) {
  // reflect pairs tiles with modes by index, so this order must match its own table.
  const std::array<std::pair<DockIconMode, QString>, 3> modes{{
      {DockIconMode::whenWindowOpen, QStringLiteral("Когда открыто окно")},
      {DockIconMode::always, QStringLiteral("Всегда")},
      {DockIconMode::never, QStringLiteral("Никогда")},
  }};
  for (const auto& entry : modes) {
    auto* tile = new AppIconTile(entry.second);
    // The mode is copied into the handler because the table is a local that is gone once the
    // constructor returns.
    connect(tile, &QAbstractButton::clicked, this, [this, mode = entry.first] {
      if (setDockMode_) setDockMode_(mode);
    });
    dockTiles_.push_back(tile);
  }
  connect(menuBarTile_, &QAbstractButton::clicked, this, [this] {
    // The value turned over is the one reflect last stored; without a reflect after the write, a
    // second click would send the same value again.
    if (setShowsMenuBarIcon_) setShowsMenuBarIcon_(!showsMenuBarIcon_);
  });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(columnSpacing);
  layout->addWidget(column(QStringLiteral("Значок на панели задач"), dockTiles_, tileSpacing), 1, Qt::AlignTop);
  menuBarColumn_ = column(QStringLiteral("Значок в трее"), {menuBarTile_}, tileSpacing);
  menuBarColumn_->setFixedWidth(menuBarColumnWidth);
  layout->addWidget(menuBarColumn_, 0, Qt::AlignTop);
}

void AppIconTiles::reflect(DockIconMode mode, bool showsMenuBarIcon, const QString& menuBarHelp, bool hasTray) {
  // The setting itself is kept, not whether the icon is seen, so a click still turns the setting
  // over on a desktop without a tray.
  showsMenuBarIcon_ = showsMenuBarIcon;
  // What the desktop really shows: no tray, no icon.
  const bool iconSeen = showsMenuBarIcon && hasTray;
  const std::array<std::pair<DockIconMode, bool>, 3> windows{
      {{DockIconMode::whenWindowOpen, true}, {DockIconMode::always, false}, {DockIconMode::never, true}}};
  // A dock tile pictures its own mode whatever the current one is, and the mode decides just which
  // tile is on. The tile for never shows an open window and an empty dock place.
  for (std::size_t i = 0; i < dockTiles_.size(); ++i) {
    const auto [tileMode, windowOpen] = windows[i];
    dockTiles_[i]->reflect(dockTiles_[i]->text(), mode == tileMode,
                           {windowOpen, tileMode != DockIconMode::never, iconSeen});
  }
  const QString name = !showsMenuBarIcon ? QStringLiteral("Скрыт")
                       : hasTray         ? QStringLiteral("Показан")
                                         : QString::fromUtf8(unseenName);
  // The pictured desktop has no window open, so the dock icon appears in it for the mode always
  // alone. The tile's on state follows the setting, so without a tray it can be on while its icon
  // place is dashed.
  menuBarTile_->reflect(name, showsMenuBarIcon, {false, mode == DockIconMode::always, iconSeen});
  menuBarColumn_->setToolTip(hasTray || !showsMenuBarIcon ? menuBarHelp
                                                          : QString::fromUtf8(noTrayHelp) + QLatin1Char(' ') + menuBarHelp);
}

}  // namespace tarnivox
