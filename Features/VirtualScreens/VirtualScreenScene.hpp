#pragma once
// The two small scenes that explain virtual screens without words, around the centre of the
// widget: `ghost`, a window moved from a real screen onto an invisible one, and `lost`, a
// window lost on the invisible screen and brought back when that screen goes. Each loops
// through the phases 0, 1, 2 and back, every change into a phase after a delay and with a
// motion of its own, on the shared animation clock. It stands still at phase 2 while
// `animates` is off or reduced motion is on, and runs only while it is shown.

#include <optional>

#include <QWidget>

#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/Motion.hpp"

class QGraphicsBlurEffect;

namespace tarnivox {

class GhostScreen;

class VirtualScreenScene : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { ghost, lost };

  // Where everything is in one phase; offsets from the centre, y downwards.
  struct Layout {
    double ghostScale = 1;
    double ghostOpacity = 1;
    double ghostBlur = 0;
    QPointF window;
    double windowOpacity = 1;
    QPointF pointer;
    double pointerOpacity = 1;
    bool operator==(const Layout&) const = default;
  };
  static Layout layout(Kind kind, int phase);
  // The step into `phase`: the wait before it, then its motion.
  static Duration delay(Kind kind, int phase);
  static Motion motion(Kind kind, int phase);

  static constexpr int stillPhase = 2;
  static constexpr int phaseCount = 3;

  VirtualScreenScene(Kind kind, bool animates, QWidget* parent = nullptr);
  // The scene standing still at one phase, as the loop shows it.
  static VirtualScreenScene* atPhase(Kind kind, int phase, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  bool animates() const { return animates_; }
  void setAnimates(bool animates);
  // Whether the loop runs, and the phase it is in or going into.
  bool isLooping() const { return looping_; }
  int phase() const { return phase_; }
  // What is drawn now.
  Layout shown() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool isStill() const;
  // Starts the loop or stands still, as the flags and visibility say.
  void reconsider();
  void enter(int phase);
  void stop();
  void sync();

  Kind kind_;
  bool animates_;
  std::optional<int> fixedPhase_;
  bool looping_ = false;
  int phase_ = stillPhase;
  Layout from_;
  AnimatedValue progress_;  // from `from_` (0) to the layout of `phase_` (1)
  Timer step_;
  GhostScreen* ghost_ = nullptr;
  QGraphicsBlurEffect* blur_ = nullptr;
  QWidget* front_ = nullptr;  // the window and the pointer, over the invisible screen
};

}  // namespace tarnivox
