/*
 * Draws one gallery entry from two flags, placed and hovered, and runs a stored action when
 * triggered. The owner sets the placed flag and the enter and leave events set the hovered one;
 * the colours and both symbols are worked out from them at paint time. Triggering does not flip
 * the placed flag itself: the tile changes only when the owner calls setPlaced() again. An
 * accessible interface, installed with the first tile, presents the whole tile as one button and
 * reaches the same trigger() as the keyboard.
 */
#include "Screens/MainWindow/PanelEditor/GalleryTile.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Screens/ControlPanel/ControlPanelContent.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox {

namespace {

// A button named by the widget's title, selected while placed; pressing it runs the action.
class GalleryTileAccessible : public SelectableAccessible {
 public:
  // Passes a function instead of a value, so the selected state is read from the tile and not
  // frozen at creation.
  explicit GalleryTileAccessible(GalleryTile* tile)
      : SelectableAccessible(tile, QAccessible::Button, [tile] { return std::optional(tile->isPlaced()); }),
        tile_(tile) {}
  // Reports no children, so the labels and symbols inside are not offered as elements of their
  // own; their words reach assistive technologies through the tile's name and description.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) tile_->trigger();
  }

 private:
  GalleryTile* tile_;
};

// Null for other classes lets Qt go on to the next factory; the name check is what makes the cast
// below valid.
QAccessibleInterface* galleryTileAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::GalleryTile") || !object->isWidgetType()) return nullptr;
  return new GalleryTileAccessible(static_cast<GalleryTile*>(object));
}

// The symbol tile in the widget's tint while placed, grey otherwise.
class TintedSymbolTile : public QWidget {
 public:
  // Holds a reference to the tile it is a child of and reads the placed flag at each paint. It
  // therefore needs an update() when that flag changes, which setPlaced() gives it.
  TintedSymbolTile(const GalleryTile& tile, std::string symbol, QWidget* parent)
      : QWidget(parent), tile_(tile), symbol_(std::move(symbol)) {
    setFixedSize(int(SidebarTile::size), int(SidebarTile::size));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    SidebarTile::paint(p, QPointF(0, 0), symbol_,
                       tile_.isPlaced() ? ControlPanelContent::face(tile_.widget()).tint : TilePalette::tileGray());
  }

 private:
  const GalleryTile& tile_;
  std::string symbol_;
};

// "checkmark.circle.fill" in the tint while placed, "plus.circle" in the secondary colour otherwise.
class StatusSymbol : public QWidget {
 public:
  StatusSymbol(const GalleryTile& tile, QWidget* parent) : QWidget(parent), tile_(tile) {
    setFixedSize(int(SidebarTile::size), int(SidebarTile::size));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool placed = tile_.isPlaced();
    // Takes the symbol and the colour from one reading of the flag, so the two cannot disagree
    // within a paint.
    Symbols::paint(p, placed ? "checkmark.circle.fill" : "plus.circle", QRectF(rect()).center(),
                   GalleryTile::statusPoints,
                   placed ? ControlPanelContent::face(tile_.widget()).tint : Panel::secondary(palette()),
                   QFont::Medium);
  }

 private:
  const GalleryTile& tile_;
};

// A label of at most two lines.
QLabel* twoLineLabel(QLabel* label) {
  label->setWordWrap(true);
  // As high as the label itself lays out two lines.
  const QString text = label->text();
  // Measures two lines by laying out a text with one forced break, at a width so large that
  // nothing else wraps. The height then includes the label's own margins and font, so the font
  // must be set before this call. The real text is put back afterwards.
  label->setText(QStringLiteral("x\nx"));
  label->setMaximumHeight(label->heightForWidth(QWIDGETSIZE_MAX / 2));
  label->setText(text);
  return label;
}

}  // namespace

GalleryTile::GalleryTile(PanelWidget widget, std::function<void()> action, QWidget* parent)
    : QWidget(parent), widget_(widget), action_(std::move(action)) {
  // Installed once for the process, however many tiles are built.
  static const bool installed = [] {
    QAccessible::installFactory(galleryTileAccessible);
    return true;
  }();
  (void)installed;
  const auto face = ControlPanelContent::face(widget);
  setAccessibleName(face.title);
  setAccessibleDescription(face.caption);
  setMinimumSize(minimumWidth, minimumHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  symbolTile_ = new TintedSymbolTile(*this, face.symbol, this);
  status_ = new StatusSymbol(*this, this);
  top->addWidget(symbolTile_);
  top->addStretch(1);
  top->addWidget(status_);
  column->addLayout(top);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(face.title, this);
  title->setFont(Panel::nameFont());
  texts->addWidget(twoLineLabel(title));
  texts->addWidget(twoLineLabel(Panel::captionLabel(face.caption, this)));
  column->addLayout(texts);
  // Takes up spare height below the texts, so tiles stretched to a common height keep their
  // contents at the top.
  column->addStretch(1);
}

// The flag changes before the announcement, so a client that asks in response reads the new state.
// Setting the same value again neither announces nor repaints.
void GalleryTile::setPlaced(bool placed) {
  if (placed_ == placed) return;
  placed_ = placed;
  announceSelectionChange(*this);
  update();
  symbolTile_->update();
  status_->update();
}

void GalleryTile::trigger() const {
  if (action_) action_();
}

// Fill and border exclude each other: a placed tile has a fill and a clear border, another one the
// reverse. Hovering changes only the opacity of the one in use.
QColor GalleryTile::fill() const {
  if (!placed_) return Qt::transparent;
  return Panel::withOpacity(ControlPanelContent::face(widget_).tint, hovered_ ? placedHoverOpacity : placedOpacity);
}

QColor GalleryTile::border() const {
  if (placed_) return Qt::transparent;
  return Panel::withOpacity(Panel::secondary(palette()), hovered_ ? borderHoverOpacity : borderOpacity);
}

void GalleryTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);  // the stroke inside the edge
  p.setPen(Qt::NoPen);
  p.setBrush(fill());
  p.drawRoundedRect(shape, cornerRadius, cornerRadius);
  if (!placed_) {
    QPen dashed(border(), 1);
    dashed.setDashPattern({3, 3});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(shape, cornerRadius, cornerRadius);
  }
}

void GalleryTile::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void GalleryTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void GalleryTile::keyPressEvent(QKeyEvent* event) {
  // Handled keys stop here. The base class ignores the others, which lets them travel on to the
  // parent widgets, so Escape pressed on a focused tile can still reach the page.
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    trigger();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tarnivox
