#pragma once
// The picture of a picture-in-picture window under its overlay: the layer's newest frame cut to
// the contents rectangle, fitted whole (letterboxed) into the view turned and mirrored by
// `transform`, and the overlay filling the view above it. Pointer movement and key presses go
// to the window through `onActivity` and `onKey`.

#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>

#include "Platform/Capture/FrameLayer.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

class PictureInPictureContentView : public QWidget {
 public:
  PictureInPictureContentView(std::shared_ptr<FrameLayer> layer, QWidget* overlay);
  ~PictureInPictureContentView() override;

  int quarterTurns = 0;
  // Mirroring then turning, about the picture's centre.
  QTransform transform;
  // The part of the source shown, unit coordinates from the top left.
  Rect contentsRect{0, 0, 1, 1};
  std::function<void()> onActivity = [] {};
  std::function<bool(const KeyPress&)> onKey = [](const KeyPress&) { return false; };

  QWidget* overlay() const { return overlay_; }
  // Hides the pointer over the view until it moves.
  void setPointerHidden(bool hidden);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::shared_ptr<FrameLayer> layer_;
  QWidget* overlay_;
};

}  // namespace tarnivox
