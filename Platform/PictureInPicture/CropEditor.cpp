/*
 * Draws a crop selection over a picture and lets the mouse change it. The selection lives in the
 * shared state as fractions of the view: mouse handlers convert points to fractions and write them
 * there, and the state's change signal brings the repaint. A press only chooses the kind of drag,
 * moves carry it out, and a release clears it. The buttons do not touch the selection themselves
 * but send commands to the state.
 */
#include "Platform/PictureInPicture/CropEditor.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

#include "Entities/PictureInPicture/CropSelection.hpp"
#include "Platform/PictureInPicture/PictureInPictureState.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double kHandle = 12;
constexpr double kLine = 1.5;

QPushButton* barButton(const QString& title, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  // Clicking a button leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFont(Panel::systemFont(11.5));
  button->setStyleSheet(QStringLiteral(
      "QPushButton { color: white; background: rgba(255,255,255,0.22); border: 1px solid rgba(255,255,255,0.35);"
      " border-radius: 11px; padding: 3px 12px; }"
      "QPushButton:disabled { color: rgba(255,255,255,0.45); }"));
  return button;
}

}  // namespace

CropEditor::CropEditor(PictureInPictureState& state, QWidget* parent) : QWidget(parent), state_(state) {
  // Without tracking, move events arrive only while a button is held, which is all that dragging
  // needs.
  setMouseTracking(false);
  bar_ = new QWidget(this);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  reset_ = barButton(QStringLiteral("Сбросить кадр"), bar_);
  cancel_ = barButton(QStringLiteral("Отмена"), bar_);
  apply_ = barButton(QStringLiteral("Применить"), bar_);
  for (auto* button : {reset_, cancel_, apply_}) row->addWidget(button);
  using Kind = PictureInPictureState::Command::Kind;
  // The lambda is copied into each connection below, so it may safely outlast the constructor.
  const auto send = [this](Kind kind) { state_.perform(PictureInPictureState::Command::plain(kind)); };
  connect(reset_, &QPushButton::clicked, this, [send] { send(Kind::resetCrop); });
  connect(cancel_, &QPushButton::clicked, this, [send] { send(Kind::cancelCrop); });
  connect(apply_, &QPushButton::clicked, this, [send] { send(Kind::applyCrop); });
  connect(&state_, &PictureInPictureState::cropSelectionChanged, this, [this] { update(); });
  connect(&state_, &PictureInPictureState::settingsChanged, this, [this] { reflect(); });
  // The source size does not move the selection, but it changes the readout drawn above it.
  connect(&state_, &PictureInPictureState::pixelSizeChanged, this, [this] { update(); });
  // The signals report only later changes, so the reset button's first state is set here.
  reflect();
}

Size CropEditor::viewSize() const { return Size{double(width()), double(height())}; }

void CropEditor::reflect() {
  // Resetting is offered only while the settings hold a crop, whatever the current selection is.
  reset_->setEnabled(state_.settings().crop.has_value());
  update();
}

QRectF CropEditor::selectionRect() const {
  const Rect s = state_.cropSelection();
  // A selection starting at 0.25 with width 0.5 in a view 480 points wide gives x = 120 and width
  // 240.
  return QRectF(s.minX() * width(), s.minY() * height(), s.width() * width(), s.height() * height());
}

QString CropEditor::readout() const {
  return QString::fromStdString(
      CropSelection::readout(state_.cropSelection(), state_.pixelSize(), state_.settings().quarterTurns));
}

void CropEditor::placeBar() {
  bar_->adjustSize();
  const QSize size = bar_->sizeHint();
  // Centred, with 12 points left below: in a view 270 high, a bar 28 high starts at y = 230.
  bar_->setGeometry((width() - size.width()) / 2, height() - 12 - size.height(), size.width(), size.height());
}

void CropEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBar();
}

void CropEditor::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF selection = selectionRect();
  QPainterPath dim;
  // With odd-even filling, the area inside both rectangles counts twice and stays clear, so only
  // the surroundings are dimmed.
  dim.setFillRule(Qt::OddEvenFill);
  dim.addRect(rect());
  dim.addRect(selection);
  painter.fillPath(dim, QColor(0, 0, 0, 140));
  painter.setPen(QPen(Qt::white, kLine));
  painter.setBrush(Qt::NoBrush);
  // A stroke is centred on its path; moving the path inwards by half the line width, 0.75, keeps
  // the frame within the selection.
  painter.drawRect(selection.adjusted(kLine / 2, kLine / 2, -kLine / 2, -kLine / 2));
  for (int i = 0; i < 4; ++i) {
    const Point c = CropSelection::corner(state_.cropSelection(), i);
    const QPointF centre(c.x * width(), c.y * height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 84));
    // A translucent disc of radius 7.5 under the white one of radius 6 leaves a dark rim that
    // shows the handle on bright pictures.
    painter.drawEllipse(centre, kHandle / 2 + 1.5, kHandle / 2 + 1.5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, kHandle / 2, kHandle / 2);
  }
  const QString text = readout();
  painter.setFont(Panel::systemFont(11.5));
  const QFontMetricsF metrics(painter.font());
  const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
  // The label's centre sits 14 points above the selection but never higher than 12, so a selection
  // touching the top edge has its label inside it instead of outside the view.
  const QPointF centre(selection.center().x(), std::max(12.0, selection.top() - 14));
  const QRectF capsule(centre - QPointF(size.width() / 2, size.height() / 2), size);
  painter.setBrush(QColor(0, 0, 0, 153));
  painter.drawRoundedRect(capsule, size.height() / 2, size.height() / 2);
  painter.setPen(Qt::white);
  painter.drawText(capsule, Qt::AlignCenter, text);
}

void CropEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressAt_ = event->position();
  dragging_ = false;
  dragBase_.reset();
  // Selecting is the fallback. Handles are tested before the inside of the selection because they
  // straddle its corners, where a press would otherwise be taken for a move.
  drag_ = Drag::select;
  for (int i = 0; i < 4; ++i) {
    const Point c = CropSelection::corner(state_.cropSelection(), i);
    // The grab radius is 8 points, 2 more than the white disc's.
    if (std::hypot(c.x * width() - pressAt_.x(), c.y * height() - pressAt_.y()) <= kHandle / 2 + 2) {
      drag_ = Drag::handle;
      handle_ = i;
      dragging_ = true;  // a handle follows at once
      return;
    }
  }
  if (selectionRect().contains(pressAt_)) drag_ = Drag::move;
}

void CropEditor::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::none) return;
  const QPointF at = event->position();
  const QPointF translation = at - pressAt_;
  if (!dragging_) {
    const double minimum = drag_ == Drag::move ? 1 : 2;
    // Below the minimum distance nothing is written, so a plain click leaves the selection as it
    // was.
    if (std::hypot(translation.x(), translation.y()) < minimum) return;
    dragging_ = true;
  }
  const Point location = CropSelection::normalised({at.x(), at.y()}, viewSize());
  switch (drag_) {
    case Drag::select:
      state_.setCropSelection(
          CropSelection::select(CropSelection::normalised({pressAt_.x(), pressAt_.y()}, viewSize()), location));
      break;
    case Drag::handle:
      // Adding 2 names the opposite corner. Handles 2 and 3 give 4 and 5, so corner has to accept
      // indexes above 3.
      state_.setCropSelection(
          CropSelection::select(CropSelection::corner(state_.cropSelection(), handle_ + 2), location));
      break;
    case Drag::move:
      // The translation is measured from the press, so it must be applied to the selection as it
      // was when the move began. With moves at 5 and then 8 points the total shift is 8; applied
      // to the current selection it would add up to 13.
      if (!dragBase_) dragBase_ = state_.cropSelection();
      state_.setCropSelection(CropSelection::moved(*dragBase_, {translation.x(), translation.y()}, viewSize()));
      break;
    case Drag::none: break;
  }
}

void CropEditor::mouseReleaseEvent(QMouseEvent* /*event*/) {
  // Releasing any button ends the drag, and clearing the base makes the next move start from the
  // selection of that time.
  drag_ = Drag::none;
  dragging_ = false;
  dragBase_.reset();
}

}  // namespace tarnivox
