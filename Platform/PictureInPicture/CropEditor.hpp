#pragma once
// The crop editor over a picture: the picture outside the selection dimmed, the selection
// framed in white with four round corner handles, its size in source pixels above it, and a bar
// with "Сбросить кадр", "Отмена" and "Применить". A drag on the dimmed area draws a new
// selection (after 2 points), a drag inside moves it (after 1 point), a handle drags its corner
// against the opposite one. The selection is the state's; the buttons send commands.

#include <QWidget>

#include <optional>

#include "Entities/Common/Geometry.hpp"

class QPushButton;

namespace tarnivox {

class PictureInPictureState;

class CropEditor : public QWidget {
 public:
  explicit CropEditor(PictureInPictureState& state, QWidget* parent = nullptr);

  // The selection in the view's points, and the text above it.
  QRectF selectionRect() const;
  QString readout() const;
  QPushButton* resetButton() const { return reset_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* applyButton() const { return apply_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum class Drag { none, select, move, handle };
  Size viewSize() const;
  void reflect();
  void placeBar();

  PictureInPictureState& state_;
  QWidget* bar_;
  QPushButton* reset_;
  QPushButton* cancel_;
  QPushButton* apply_;
  Drag drag_ = Drag::none;
  bool dragging_ = false;  // moved past the drag's minimum distance
  int handle_ = 0;
  QPointF pressAt_;
  std::optional<Rect> dragBase_;
};

}  // namespace tarnivox
