/*
 * Wraps a block of the control panel for editing and keeps two helpers, a remove button and an
 * insertion mark, aligned with it from outside its bounds. The helpers are children of the
 * overlay, so moving, hiding and deleting the block does not carry over to them by itself. An
 * event filter on the block and its ancestors below the overlay leads to placeOverlays(), which
 * derives their geometry and visibility afresh. Nothing here changes the layout: removing and
 * moving are passed to the callbacks the owner sets.
 */
#include "Screens/MainWindow/PanelEditor/EditableWidget.hpp"

#include <utility>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Screens/ControlPanel/ControlPanelContent.hpp"
#include "Screens/MainWindow/PanelEditor/PanelEditorContent.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// The placed widget as one element: its title, no children, the two move actions.
class EditableAccessible : public QAccessibleWidget {
 public:
  explicit EditableAccessible(EditableWidget* editable)
      : QAccessibleWidget(editable, QAccessible::Grouping), editable_(editable) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return ControlPanelContent::face(editable_->widget()).title;
    return QAccessibleWidget::text(kind);
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QStringList actionNames() const override { return {EditableWidget::moveUpAction, EditableWidget::moveDownAction}; }
  void doAction(const QString& action) override {
    if (action == EditableWidget::moveUpAction) editable_->shift(-1);
    if (action == EditableWidget::moveDownAction) editable_->shift(+1);
  }

 private:
  EditableWidget* editable_;
};

// Qt offers each object's class names to the installed factories in turn; returning null leaves
// the other classes to them. The cast is valid because the name matched first.
QAccessibleInterface* editableAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::EditableWidget") || !object->isWidgetType()) return nullptr;
  return new EditableAccessible(static_cast<EditableWidget*>(object));
}

// A white "minus" on a black disc.
class RemoveButton : public QAbstractButton {
 public:
  explicit RemoveButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(EditableWidget::removeSize, EditableWidget::removeSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Убрать"));
    setAccessibleName(QStringLiteral("Убрать"));
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  // Accepts clicks on the disc alone, not in the corners of its square. With a side of 22 the
  // limit is 22 * 22 / 4 = 121: an offset of (7, 7) gives 98 and hits, (8, 8) gives 128 and
  // misses.
  bool hitButton(const QPoint& pos) const override {
    const QPointF offset = QPointF(pos) - QRectF(rect()).center();
    return offset.x() * offset.x() + offset.y() * offset.y() <= width() * width() / 4.0;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Panel::withOpacity(Qt::black, EditableWidget::removeFillOpacity));
    p.drawEllipse(QRectF(rect()));
    Symbols::paint(p, "minus", QRectF(rect()).center(), EditableWidget::removeSymbolPoints, Qt::white, QFont::Black);
  }
};

// The accent capsule where a drop would land.
class InsertionMark : public QWidget {
 public:
  explicit InsertionMark(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::fillCapsule(p, QRectF(rect()), Panel::accent());
  }
};

}  // namespace

EditableWidget::EditableWidget(PanelWidget widget, QWidget* content, QWidget* overlay, QWidget* parent)
    : QWidget(parent),
      widget_(widget),
      content_(content),
      overlay_(overlay),
      remove_(new RemoveButton(overlay)),
      mark_(new InsertionMark(overlay)) {
  // A function-local static runs its initialiser once, so the factory is installed with the first
  // block and not again for each further one.
  static const bool installed = [] {
    QAccessible::installFactory(editableAccessible);
    return true;
  }();
  (void)installed;
  setAccessibleName(ControlPanelContent::face(widget).title);
  setCursor(Qt::OpenHandCursor);
  // The presets menu keeps its own width in the title row; every other block takes the row's.
  setSizePolicy(widget == PanelWidget::presets ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content_) {
    content_->setParent(this);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dimming_ = new QGraphicsOpacityEffect;  // the block takes it
    dimming_->setOpacity(1);
    // The effect is enabled only while the block is dragged; at rest the content is painted
    // directly, without the offscreen step an effect costs.
    dimming_->setEnabled(false);
    content_->setGraphicsEffect(dimming_);
    layout->addWidget(content_);
  }
  // The callback is looked up at the click, so the owner may set it after construction; an empty
  // one does nothing.
  connect(remove_, &QAbstractButton::clicked, this, [this] {
    if (onRemove) onRemove();
  });
  remove_->show();
  mark_->hide();
  // The overlays follow every move of this block or of its rows inside the overlay.
  for (QWidget* ancestor = this; ancestor && ancestor != overlay_; ancestor = ancestor->parentWidget()) {
    ancestor->installEventFilter(this);
    watched_.push_back(ancestor);
  }
  placeOverlays();
}

// The overlay owns both helpers, so they must be deleted here or they would outlast the block.
// Each pointer is nulled before its delete, and placeOverlays() returns early once either is null.
EditableWidget::~EditableWidget() {
  // The overlays go with the block; events that reach it while it goes place nothing.
  delete std::exchange(remove_, nullptr);
  delete std::exchange(mark_, nullptr);
}

void EditableWidget::setDragged(bool dragged) {
  if (dragged_ == dragged) return;
  dragged_ = dragged;
  if (!dimming_) return;
  dimming_->setOpacity(dragged ? draggedOpacity : 1);
  dimming_->setEnabled(dragged);
}

double EditableWidget::contentOpacity() const { return dragged_ && dimming_ ? dimming_->opacity() : 1; }

void EditableWidget::setInsertion(bool insertion) {
  if (insertion_ == insertion) return;
  insertion_ = insertion;
  placeOverlays();
}

QRectF EditableWidget::insertionMarkRect() const {
  // The mark ends short of the block: with a shift of 5.5 and a thickness of 3 it spans -5.5 to
  // -2.5 on the axis of the gap, and the block's full extent on the other.
  if (isCompact(widget_)) return {-markShift, 0, markThickness, double(height())};
  return {0, -markShift, double(width()), markThickness};
}

void EditableWidget::shift(int offset) const {
  if (onMove) onMove(offset);
}

bool EditableWidget::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  // Only observes: the event still goes on to the watched widget.
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) placeOverlays();
  return QWidget::eventFilter(watched, event);
}

void EditableWidget::placeOverlays() {
  if (!remove_ || !mark_) return;
  const QPoint origin = mapTo(overlay_, QPoint(0, 0));
  // Visibility is judged relative to the overlay, so a hidden row hides the helpers, while a page
  // that is not on screen yet still leaves them ready to show.
  const bool shown = isVisibleTo(overlay_);
  // Overlay coordinates: a block at (30, 100) with an offset of (-7, -7) puts the button at (23,
  // 93).
  remove_->move(origin + PanelEditorContent::removeOffset(widget_).toPoint());
  remove_->setVisible(shown);
  // Raised on each pass so that siblings on the overlay do not cover the helpers; the mark goes
  // last and lies above the button.
  remove_->raise();
  mark_->setGeometry(insertionMarkRect().translated(origin).toRect());
  mark_->setVisible(shown && insertion_);
  mark_->raise();
}

}  // namespace tarnivox
