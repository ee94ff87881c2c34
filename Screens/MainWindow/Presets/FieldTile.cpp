/*
 * Shows one preset setting as a rounded card with a clickable header and, while the setting is
 * included, the control handed in. Whether it is included is fixed when the tile is built: a click
 * on the header only runs the caller's `toggle`, and no member changes the flag, so showing the
 * other state takes a new tile. The tile and its header each paint their own part from their own
 * copy of that flag, and the header reports it to accessibility too. `TilePairs` then arranges
 * finished tiles in rows.
 */
#include "Screens/MainWindow/Presets/FieldTile.hpp"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox {

namespace {

constexpr double leftOutIconOpacity = 0.6;
constexpr double fieldMarkOpacity = 0.3;

// Qt passes the class name as a string, so the literal must match the namespace and class exactly;
// the downcast relies on that match. Null leaves the object to other factories.
QAccessibleInterface* fieldHeaderAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::FieldTileHeader") || !object->isWidgetType()) return nullptr;
  auto* header = static_cast<FieldTileHeader*>(object);
  return new SelectableAccessible(header, QAccessible::Button, [header] { return std::optional(header->isIncluded()); });
}

}  // namespace

FieldTileHeader::FieldTileHeader(const FieldTile::Face& face, bool isIncluded, bool canInclude, QWidget* parent)
    : QAbstractButton(parent), isIncluded_(isIncluded), canInclude_(canInclude) {
  // A function-local static is initialised once, so the first header built installs the factory
  // for all later ones.
  static const bool installed = [] {
    QAccessible::installFactory(fieldHeaderAccessible);
    return true;
  }();
  (void)installed;
  setAccessibleName(face.title);
  // A disabled button emits no `clicked`, so `toggle` cannot run from a header whose inclusion is
  // fixed.
  setEnabled(canInclude);
  if (canInclude) setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(FieldTile::spacing);
  auto* icon = new SidebarTileView(face.symbol, isIncluded ? face.tint : TilePalette::tileGray());
  if (!isIncluded) {
    auto* faded = new QGraphicsOpacityEffect(icon);
    faded->setOpacity(leftOutIconOpacity);
    icon->setGraphicsEffect(faded);
  }
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* title = new QLabel(face.title);
  title->setFont(Panel::nameFont());
  texts->addWidget(title);
  if (!isIncluded) {
    caption_ = Panel::captionLabel(face.note.value_or(QStringLiteral("не менять")));
    texts->addWidget(caption_);
  }
  row->addLayout(texts, 1);
  // Room for the mark, drawn by paintEvent.
  row->addSpacing(canInclude ? int(FieldTile::markPoints) + 4 : 0);
}

// The mark shows what a click will do, not the present state: a cross to leave the setting out, a
// plus to include it.
std::optional<std::string> FieldTileHeader::mark() const {
  if (!canInclude_) return std::nullopt;
  return isIncluded_ ? "xmark.circle.fill" : "plus.circle.fill";
}

void FieldTileHeader::paintEvent(QPaintEvent*) {
  const auto symbol = mark();
  if (!symbol) return;
  QPainter painter(this);
  const QColor colour = isIncluded_ ? Panel::withOpacity(Panel::primary(palette()), fieldMarkOpacity) : Panel::accent();
  // The x is half a mark plus 1 in from the right edge: at width 200 it is 200 - 7 - 1 = 192,
  // inside the 18 points the constructor kept free.
  Symbols::paint(painter, *symbol, QPointF(width() - FieldTile::markPoints / 2 - 1, height() / 2.0),
                 FieldTile::markPoints, colour);
}

// The header is built from `face_`, since `face` has already been moved from; this relies on
// `face_` being declared before `header_`.
FieldTile::FieldTile(Face face, bool isIncluded, bool canInclude, std::function<void()> toggle, QWidget* control,
                     QWidget* parent)
    : QWidget(parent),
      face_(std::move(face)),
      isIncluded_(isIncluded),
      canInclude_(canInclude),
      header_(new FieldTileHeader(face_, isIncluded, canInclude)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);
  column->addWidget(header_);
  if (toggle) connect(header_, &QAbstractButton::clicked, this, [toggle = std::move(toggle)] { toggle(); });
  // The tile takes over `control` in both cases: the layout makes it a child, or it is deleted at
  // once. A caller must not use its pointer after passing it to a left-out tile.
  if (isIncluded && control) {
    control_ = control;
    column->addWidget(control);
  } else {
    delete control;
  }
  // Takes up the spare height when the neighbour in the row is taller, keeping the header and
  // control at the top.
  column->addStretch(1);
}

QAbstractButton* FieldTile::header() const { return header_; }

QLabel* FieldTile::caption() const { return header_->caption(); }

void FieldTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The 1-point pen is centred on the path, so the half-point inset keeps the whole stroke inside
  // the widget: at width 100 the path runs from 0.5 to 99.5 and the stroke from 0 to 100.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
  if (isIncluded_) {
    painter.fillPath(shape, Panel::withOpacity(face_.tint, includedFillOpacity));
    painter.setPen(QPen(Panel::withOpacity(face_.tint, includedBorderOpacity), 1));
  } else {
    QPen dashed(Panel::withOpacity(Panel::primary(palette()), leftOutBorderOpacity), 1);
    // Dash lengths count in pen widths, which equal points here because the pen is 1 wide.
    dashed.setDashPattern({dash, gap});
    painter.setPen(dashed);
  }
  painter.drawPath(shape);
}

TilePairs::TilePairs(const std::vector<QWidget*>& tiles, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  // Five tiles give the rows {0, 1}, {2, 3} and {4}. The tiles become children of this widget when
  // their row joins the column; `pairs_` only points to them.
  for (std::size_t index = 0; index < tiles.size(); index += 2) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    std::vector<QWidget*> pair{tiles[index]};
    if (index + 1 < tiles.size()) pair.push_back(tiles[index + 1]);
    // Equal shares of the width; both tiles take the height of the taller.
    for (auto* tile : pair) row->addWidget(tile, 1);
    column->addLayout(row);
    pairs_.push_back(std::move(pair));
  }
  rows_ = int(pairs_.size());
}

// An index out of range throws, a negative one too, since the cast turns it into a huge value.
std::vector<QWidget*> TilePairs::row(int row) const { return pairs_.at(std::size_t(row)); }

}  // namespace tarnivox
