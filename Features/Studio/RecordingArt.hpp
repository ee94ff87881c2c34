#pragma once
// The recording symbol of the studio help: it fades down to half and back up without end while
// it can be seen, and stands still at full strength while motion is off (see `SceneLoop`). A
// frame repaints the symbol alone: it copies what lies behind it, made once, and the symbol's
// picture, made once for the device pixel ratio and palette, at the pulse's opacity.

#include <QWidget>

#include "Shared/Animation/FramePainting.hpp"

namespace tarnivox {

class SceneLoop;

class RecordingArt : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize fixedSize{56, 56};

  explicit RecordingArt(bool animates, QWidget* parent = nullptr);

  SceneLoop& pulse() const { return *pulse_; }
  // The symbol's opacity now: 1 at rest, down to a half at the bottom of the pulse.
  double opacity() const;
  // How many times the symbol's picture and what lies behind it have been made.
  int symbolBuilds() const { return symbol_.builds(); }
  int backdropBuilds() const { return backdrop_.builds(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  SceneLoop* pulse_ = nullptr;
  Backdrop backdrop_;
  PiecePicture symbol_;
};

}  // namespace tarnivox
