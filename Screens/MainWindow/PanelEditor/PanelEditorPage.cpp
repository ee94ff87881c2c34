/*
 * Connects the gallery, the live preview and the stored layout, with the store as the single
 * source of truth. Clicks, drops, the blocks' own actions and the reset button all end in edit(),
 * which writes the store; the store's observer then calls reflect(), which brings tiles, blocks
 * and rows in line. Drags are followed by one event filter on tiles and blocks: a press is
 * remembered, becomes a drag once it has travelled far enough, and ends in a drop or a cancel.
 * Drag positions, block frames and the drop area all use page coordinates.
 */
#include "Screens/MainWindow/PanelEditor/PanelEditorPage.hpp"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Screens/ControlPanel/ControlPanelContent.hpp"
#include "Screens/ControlPanel/ControlPanelScreen.hpp"
#include "Screens/ControlPanel/PanelGrid.hpp"
#include "Screens/MainWindow/PanelEditor/DragChip.hpp"
#include "Screens/MainWindow/PanelEditor/DropTail.hpp"
#include "Screens/MainWindow/PanelEditor/EditableWidget.hpp"
#include "Screens/MainWindow/PanelEditor/GalleryTile.hpp"
#include "Widgets/HUDStylePicker/HUDStylePicker.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/ColumnsLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/ResizingScrollArea.hpp"
#include "Shared/Controls/OverlayScrollBar.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

namespace Content = PanelEditorContent;

namespace {

const Motion settleMotion = Motion::spring(0.2, 0.85);

// The preview column: the settings' wallpaper in a rounded rectangle behind the scrolling card.
class PreviewColumn : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), PanelEditorPage::wallpaperRadius, PanelEditorPage::wallpaperRadius);
    p.fillPath(shape, HUDPreview::wallpaper(QRectF(rect())));
  }
};

// The preview card: the control panel's geometry and glass.
class PreviewCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    ControlPanelScreen::paintGlass(p, QRectF(rect()), palette());
  }
};

QScrollArea* clearScrollArea(QWidget* parent) {
  auto* scroll = new ResizingScrollArea(parent);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  return scroll;
}

Rect toRect(const QRect& rect) { return Rect(rect.x(), rect.y(), rect.width(), rect.height()); }

}  // namespace

// Builds the header, the gallery and the preview before it observes anything, because reflect()
// uses the widgets of all three. The settling value starts at 1, its end state, where no row has
// any way left to travel.
PanelEditorPage::PanelEditorPage(const PanelBlock::Inputs& blocks, SystemColorModel* systemColor, QWidget* parent)
    : QWidget(parent),
      blocks_(blocks),
      defaults_(blocks.defaults),
      systemColor_(systemColor),
      settle_([this] { placeSettlingRows(); }, 1) {
  setObjectName(QStringLiteral("panelEditor"));
  setAccessibleName(title);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(header());
  auto* content = new QHBoxLayout;
  content->setContentsMargins(24, 0, 24, 20);
  content->setSpacing(20);
  content->addWidget(gallery(), 1);
  content->addWidget(preview(), 0);
  root->addLayout(content, 1);
  // A child of the page and not of a column, so it can cross from the gallery to the preview
  // without being clipped.
  chip_ = new DragChip(this);
  chip_->hide();

  const auto reflectAll = [this] { reflect(); };
  // Brings back the page's own writes as well as changes made elsewhere; edit() relies on it and
  // refreshes nothing itself.
  defaults_.observe(PanelLayout::defaultsKey, this, reflectAll);
  if (systemColor_) {
    // The colour tiles come and go with what this machine offers.
    const auto reflectColour = [this] {
      rebuildGallery();
      reflect();
    };
    connect(systemColor_, &SystemColorModel::nightShiftChanged, this, reflectColour);
    connect(systemColor_, &SystemColorModel::trueToneChanged, this, reflectColour);
    connect(systemColor_, &SystemColorModel::grayscaleChanged, this, reflectColour);
  }
  // The observers report later changes only, so the first state is brought in by hand.
  reflect();
}

PanelEditorPage::~PanelEditorPage() = default;

QWidget* PanelEditorPage::header() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(24, 10, 24, 16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* heading = new QLabel(title, header);
  heading->setFont(Panel::systemFont(titlePoints, QFont::Bold));
  heading->setAccessibleName(title);
  texts->addWidget(heading);
  auto* line = Panel::captionLabel(caption, header);
  line->setWordWrap(false);  // one line beside the title's width
  texts->addWidget(line);
  row->addLayout(texts);
  row->addStretch(1);
  reset_ = new PanelChip(QStringLiteral("Сбросить"), PanelChip::Kind::plain, header);
  connect(reset_, &QAbstractButton::clicked, this,
          [this] { edit([](PanelLayout& layout) { layout = PanelLayout::standard; }); });
  row->addWidget(reset_, 0, Qt::AlignVCenter);
  return header;
}

QWidget* PanelEditorPage::gallery() {
  auto* scroll = clearScrollArea(this);
  scroll->setObjectName(QStringLiteral("panelEditorGallery"));
  galleryContent_ = new QWidget;
  auto* column = new QVBoxLayout(galleryContent_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(groupSpacing);
  scroll->setWidget(galleryContent_);
  galleryContent_->setAutoFillBackground(false);
  rebuildGallery();
  return scroll;
}

// New tiles start out unplaced, so a caller must let reflect() follow, as the constructor and the
// colour signals do.
void PanelEditorPage::rebuildGallery() {
  auto groups = Content::groups(systemColor_);
  // The same groups keep their tiles, and with them the keyboard focus and a press in progress on
  // one of them.
  if (groups == groups_ && !tiles_.empty()) return;
  groups_ = std::move(groups);
  auto* column = static_cast<QVBoxLayout*>(galleryContent_->layout());
  // The old tiles leave the layout and the map together, so that galleryTile() and reflectNow()
  // cannot reach a retired one.
  retireLayoutItems(*column);
  tiles_.clear();
  for (const auto& group : groups_) {
    auto* box = new QWidget(galleryContent_);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(tileGap);
    auto* name = new QLabel(group.title, box);
    name->setFont(Panel::nameFont());
    stack->addWidget(name);
    auto* tiles = new ColumnsLayout({GalleryTile::minimumWidth, tileGap, tileGap, false});
    for (const auto widget : group.widgets) {
      // The stored list is read when the tile is triggered, not when it is built, so the click
      // acts on the current state.
      auto* tile = new GalleryTile(widget, [this, widget] { edit(Content::click(widget, ControlPanelContent::storedLayout(defaults_))); }, box);
      // Sends the tile's mouse events to the page first; without it neither a click nor a drag
      // would have an effect.
      tile->installEventFilter(this);
      tiles->addWidget(tile);
      tiles_[widget] = tile;
    }
    stack->addLayout(tiles);
    column->addWidget(box);
  }
  column->addStretch(1);
}

QWidget* PanelEditorPage::preview() {
  previewColumn_ = new PreviewColumn(this);
  previewColumn_->setObjectName(QStringLiteral("panelEditorPreview"));
  auto* fill = new QVBoxLayout(previewColumn_);
  fill->setContentsMargins(0, 0, 0, 0);
  previewColumn_->setFixedWidth(previewWidth);
  auto* scroll = clearScrollArea(previewColumn_);
  new OverlayScrollBar(*scroll);  // over the card's padding: the card keeps its width
  fill->addWidget(scroll);
  auto* holder = new QWidget;
  auto* around = new QVBoxLayout(holder);
  around->setContentsMargins(previewPadding, previewPadding, previewPadding, previewPadding);
  scroll->setWidget(holder);  // parented first, so the blocks find the environment
  holder->setAutoFillBackground(false);
  card_ = new PreviewCard(holder);
  card_->setFixedWidth(ControlPanelScreen::width);
  around->addWidget(card_, 0, Qt::AlignHCenter);
  around->addStretch(1);
  auto* stack = new QVBoxLayout(card_);
  const int padding = ControlPanelScreen::padding;
  stack->setContentsMargins(padding, padding, padding, padding);
  stack->setSpacing(ControlPanelScreen::spacing);

  titleRow_ = new QWidget(card_);
  // Keeps the title row from collapsing to the label's height while the presets block is absent.
  titleRow_->setMinimumHeight(titleRowHeight);
  auto* titleRow = new QHBoxLayout(titleRow_);
  titleRow->setContentsMargins(ControlPanelScreen::headerPadding, 0, ControlPanelScreen::headerPadding, 0);
  auto* name = new QLabel(title, titleRow_);
  name->setFont(Panel::titleFont());
  titleRow->addWidget(name, 0, Qt::AlignVCenter);
  titleRow->addStretch(1);
  stack->addWidget(titleRow_);

  grid_ = new PanelGrid([this](PanelWidget widget, QWidget* row) { return makeBlock(widget, row); }, card_);
  stack->addWidget(grid_);
  tail_ = new DropTail(card_);
  stack->addWidget(tail_);
  return previewColumn_;
}

// Used for the presets block in the title row as well as for the grid's rows. The callbacks
// capture the widget's value and go through edit(), so they work on the stored list and not on the
// shown one.
QWidget* PanelEditorPage::makeBlock(PanelWidget widget, QWidget* parent) {
  // The block is made under the row, where it finds the environment, then handed over.
  // The remove buttons stand out over the card's corners: they lie on the card's holder.
  auto* editable =
      new EditableWidget(widget, new PanelBlock(widget, blocks_, parent), card_->parentWidget(), parent);
  editable->onRemove = [this, widget] { edit([widget](PanelLayout& layout) { layout.remove(widget); }); };
  editable->onMove = [this, widget](int offset) {
    edit([widget, offset](PanelLayout& layout) { layout.move(widget, offset); });
  };
  editable->installEventFilter(this);
  return editable;
}

// The presets block lives in the title row and the others in the grid. The result can be null for
// a widget that is not shown, so callers must check it.
EditableWidget* PanelEditorPage::editable(PanelWidget widget) const {
  if (widget == PanelWidget::presets) return presets_;
  return qobject_cast<EditableWidget*>(grid_->block(widget));
}

GalleryTile* PanelEditorPage::galleryTile(PanelWidget widget) const {
  const auto it = tiles_.find(widget);
  return it == tiles_.end() ? nullptr : it->second;
}

// Reads the full stored list, changes it and writes it back. Starting from the store, not from the
// preview, keeps the entries this machine does not show.
void PanelEditorPage::edit(const Content::Change& change) {
  auto layout = ControlPanelContent::storedLayout(defaults_);
  change(layout);
  defaults_.setValue(PanelLayout::defaultsKey, PropertyValue(layout.stored()));
}

void PanelEditorPage::reflect() {
  reflection_.run([this] { reflectNow(); });
}

// The reset button and the tiles follow the stored list, the preview the available part of it: a
// stored colour tile the machine lacks stays out of the preview but still counts when deciding
// about a reset.
void PanelEditorPage::reflectNow() {
  const auto stored = ControlPanelContent::storedLayout(defaults_);
  const auto shown = ControlPanelContent::available(stored, systemColor_);
  reset_->setEnabled(Content::canReset(stored));
  for (const auto& [widget, tile] : tiles_) tile->setPlaced(stored.contains(widget));
  const bool showsPresets = shown.contains(PanelWidget::presets);
  if (showsPresets && !presets_) {
    // The cast holds because makeBlock() always creates an EditableWidget.
    presets_ = static_cast<EditableWidget*>(makeBlock(PanelWidget::presets, titleRow_));
    titleRow_->layout()->addWidget(presets_);
    titleRow_->layout()->setAlignment(presets_, Qt::AlignVCenter);
  } else if (!showsPresets && presets_) {
    // Its own remove button may have led here.
    retireWidget(std::exchange(presets_, nullptr));
  }
  // Must come before setRows(): the old positions are the starting points of the travel and are
  // lost once the grid lays out again.
  const auto before = rowPlaces();
  grid_->setRows(shown.rows());
  settleRows(before);
  // A press whose tile or block is gone can end nowhere.
  if (press_ && !press_->source) cancelDrag();
  // Blocks made during this pass know nothing of a drag in progress, so its dimming and marks are
  // applied again.
  reflectDrag();
}

// Guarded pointers, because the grid may delete rows between this snapshot and its use in
// settleRows().
std::vector<std::pair<QPointer<QWidget>, QPoint>> PanelEditorPage::rowPlaces() const {
  std::vector<std::pair<QPointer<QWidget>, QPoint>> places;
  for (int i = 0; i < grid_->layout()->count(); ++i)
    if (auto* row = grid_->layout()->itemAt(i)->widget()) places.emplace_back(row, row->pos());
  return places;
}

void PanelEditorPage::settleRows(const std::vector<std::pair<QPointer<QWidget>, QPoint>>& before) {
  // An unseen page skips the travel; its rows simply stand where the layout puts them.
  if (!isVisible()) return;
  // Forces the pending layout now, so that row->pos() below is the final place and not the old
  // one.
  grid_->layout()->activate();
  settling_.clear();
  // A row that was rebuilt appears in its place; a kept one travels there from where it stood.
  for (const auto& [row, place] : before)
    if (row && place != row->pos()) settling_.push_back({row, place, row->pos()});
  if (settling_.empty()) return;
  settle_.jumpTo(0);
  settle_.animateTo(1, settleMotion);
  // Puts the rows back at their old places at once, since the value has just been set to 0;
  // otherwise they could flash at the new places before the first step.
  placeSettlingRows();
}

void PanelEditorPage::placeSettlingRows() {
  // The share of the way still to go. A row travelling from y = 40 to y = 100 has a way of -60; at
  // a value of 0.25 the share is 0.75 and it stands at 100 - 45 = 55. A value above 1 would carry
  // it past its place for a moment.
  const double left = 1 - settle_.value();
  for (const auto& travel : settling_) {
    if (!travel.row) continue;
    const QPoint way = travel.from - travel.to;
    travel.row->move(travel.to + QPoint(int(std::lround(way.x() * left)), int(std::lround(way.y() * left))));
  }
}

// Worked out afresh from the current drag position and block frames, so it needs drag_ to be set;
// without a drag it reports no target.
Content::Insertion PanelEditorPage::insertion() const {
  if (!drag_) return std::nullopt;
  return Content::insertion(Content::shownLayout(defaults_, systemColor_), drag_->location, dropArea(), frames());
}

std::map<PanelWidget, Rect> PanelEditorPage::frames() const {
  std::map<PanelWidget, Rect> frames;
  // Blocks that are absent or hidden get no frame and so cannot attract a drop.
  for (const auto widget : kAllPanelWidgets)
    if (auto* block = editable(widget); block && block->isVisibleTo(this))
      frames[widget] = toRect(QRect(block->mapTo(this, QPoint(0, 0)), block->size()));
  return frames;
}

// The whole column counts, wallpaper margins included, so a drop beside the card is still inside.
Rect PanelEditorPage::dropArea() const {
  return toRect(QRect(previewColumn_->mapTo(this, QPoint(0, 0)), previewColumn_->size()));
}

// Brings blocks, tail and chip in line with drag_, whether it is set or empty. It can be called at
// any time, which lets a cancel clear the state first and then call it.
void PanelEditorPage::reflectDrag() {
  const auto target = insertion();
  for (const auto widget : kAllPanelWidgets) {
    if (auto* block = editable(widget)) {
      block->setDragged(drag_ && drag_->widget == widget);
      // The target is a nested optional: an inner one that is empty, meaning the end of the list,
      // equals no widget and lights no block. The presets block sits outside the rows and gets no
      // mark.
      block->setInsertion(widget != PanelWidget::presets && target && *target == widget);
    }
  }
  // Lit when there is a target but no widget to go before; outside the drop area the outer
  // optional is empty and the tail stays dark.
  tail_->setTargeted(target && !*target);
  if (drag_) {
    chip_->setWidget(drag_->widget);
    chip_->centreOn(QPointF(drag_->location.x, drag_->location.y));
    chip_->show();
    chip_->raise();
  } else {
    chip_->hide();
  }
}

Point PanelEditorPage::pagePoint(QPointF global) const {
  // Maps whole pixels and adds the fraction back. A global x of 100.6 rounds to 101 with a
  // remainder of -0.4; on a page whose left edge is at 20 that gives 81 - 0.4 = 80.6.
  const QPointF local = QPointF(mapFromGlobal(global.toPoint())) + (global - global.toPoint());
  return {local.x(), local.y()};
}

// Needs press_ to be set, since the dragged widget is taken from it.
void PanelEditorPage::dragTo(Point location) {
  drag_ = PanelDrag{press_->widget, location};
  reflectDrag();
}

// Needs press_ to be set and keeps a copy of it, because the member is cleared before the change
// is applied.
void PanelEditorPage::endDrag(Point location) {
  const auto press = *press_;
  // The release may lie elsewhere than the last move, so the drop is judged at its own position.
  drag_ = PanelDrag{press.widget, location};
  const auto change = Content::drop(press.widget, press.fromPanel, insertion());
  // Both are cleared after the drop is decided, since insertion() reads drag_, and before edit(),
  // so that the refresh it causes finds no drag.
  press_.reset();
  drag_.reset();
  reflectDrag();
  if (change) edit(*change);
}

void PanelEditorPage::cancelDrag() {
  press_.reset();
  drag_.reset();
  reflectDrag();
}

// Follows a press from start to end for tiles and blocks alike. Qt keeps sending moves and the
// release to the widget that took the press, even with the pointer far outside it, so watching the
// sources is enough.
bool PanelEditorPage::eventFilter(QObject* watched, QEvent* event) {
  auto* tile = qobject_cast<GalleryTile*>(watched);
  auto* block = qobject_cast<EditableWidget*>(watched);
  if (!tile && !block) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // Remembers whether the press began on a placed block; drop() uses this to tell removing
      // from doing nothing when the release is outside the preview.
      press_ = Press{tile ? tile->widget() : block->widget(), block != nullptr, pagePoint(mouse->globalPosition()),
                     static_cast<QWidget*>(watched)};
      drag_.reset();
      if (tile) tile->setFocus(Qt::MouseFocusReason);
      return true;
    }
    case QEvent::MouseMove: {
      // Moves without a press, as under a hovering pointer, or from another widget go through
      // untouched.
      if (!press_ || press_->source != watched) break;
      const auto location = pagePoint(static_cast<QMouseEvent*>(event)->globalPosition());
      // Measures the straight distance: a move by (3, 4) counts as 5. The test applies only until
      // the drag starts, so coming back near the start does not end it.
      if (!drag_ && std::hypot(location.x - press_->start.x, location.y - press_->start.y) < dragDistance) return true;
      if (!drag_) setFocus(Qt::OtherFocusReason);  // Escape reaches the page while dragging
      dragTo(location);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !press_ || press_->source != watched) break;
      if (drag_) {
        endDrag(pagePoint(mouse->globalPosition()));
      } else {
        // Cleared before the trigger, whose action edits the layout, so the refresh that follows
        // sees no press.
        press_.reset();
        if (tile) tile->trigger();  // a press on a placed widget that does not travel does nothing
      }
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void PanelEditorPage::keyPressEvent(QKeyEvent* event) {
  // Tests the press and not the drag: Escape before the pointer has travelled far enough also
  // cancels, and the later release then triggers nothing.
  if (event->key() == Qt::Key_Escape && press_) {
    cancelDrag();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PanelEditorPage::changeEvent(QEvent* event) {
  // Qt sends this event both when the window gains activation and when it loses it; only the loss
  // ends a drag, since the release may then never arrive here.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && press_) cancelDrag();
  QWidget::changeEvent(event);
}

void PanelEditorPage::showEvent(QShowEvent* event) {
  // The machine's colour features may have changed while the page was hidden; whatever the model
  // signals then rebuilds the gallery.
  if (systemColor_) systemColor_->refresh();
  QWidget::showEvent(event);
}

void PanelEditorPage::hideEvent(QHideEvent* event) {
  // A hidden page may not see the release, so the press must not survive until it is shown again.
  if (press_) cancelDrag();
  QWidget::hideEvent(event);
}

}  // namespace tarnivox
