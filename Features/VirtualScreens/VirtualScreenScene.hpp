#pragma once
// The two small scenes that explain virtual screens without words, around the centre of the
// widget: `ghost`, a window moved from a real screen onto an invisible one, and `lost`, a
// window lost on the invisible screen and brought back when that screen goes. Each loops
// through the phases 0, 1, 2 and back, every change into a phase after a delay and with a
// motion of its own, on the shared animation clock. It stands still at phase 2 while
// `animates` is off or reduced motion is on, and runs only while it can be seen (shown, its
// window neither minimised nor unexposed).
//
// A frame costs little: what never changes (the real screen and what lies behind the scene) is
// a picture made once for the device pixel ratio, the palette and the place in the window, the
// invisible screen is a picture made again only when its scale or blur has changed, and a frame
// copies them into the part of the scene that changed and draws the small window and pointer
// over them. The scene is opaque: its changes leave the widgets behind it alone.

#include <map>
#include <memory>
#include <optional>

#include <QPixmap>
#include <QWidget>

#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/FramePainting.hpp"
#include "Shared/Animation/Motion.hpp"

class QGraphicsBlurEffect;

namespace tarnivox {

class GhostScreen;
class ScreenPresence;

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

  // `scale` draws the whole scene that much smaller or larger about its centre.
  VirtualScreenScene(Kind kind, bool animates, QWidget* parent = nullptr, double scale = 1);
  ~VirtualScreenScene() override;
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

  // How many times the pictures made once have been made: the real screen (again after a change
  // of ratio or palette), what lies behind (also after a change of size or place), and each
  // picture of the invisible screen.
  int artBuilds() const { return artBuilds_; }
  int backdropBuilds() const { return backdrop_.builds(); }
  int ghostBuilds() const { return ghostBuilds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The pictures for one device pixel ratio and palette.
  struct Art {
    double ratio = 0;
    qint64 palette = 0;
    QPixmap real;
    // The invisible screen, clear at the scales where it comes to rest, and blurred by its blur:
    // each made once, as the loop comes to it.
    std::map<double, QPixmap> clear;
    std::map<double, QPixmap> blurred;
  };
  // Where each piece is drawn now, in device-independent pixels snapped to device pixels.
  struct Placed {
    QRect real, ghost, window, pointer;  // the window and the pointer with their shadows
    QPointF windowAt, pointerAt;         // their offsets from the centre
    int ghostAlpha;                      // 0…255
    double windowAlpha, pointerAlpha;
    double ghostScale, ghostBlur;
    bool operator==(const Placed&) const = default;
  };

  bool isStill() const;
  // Starts the loop or stands still, as the flags and visibility say.
  void reconsider();
  void enter(int phase);
  void stop();
  void sync();
  Placed place(const Layout& layout, double ratio) const;
  void prepare(double ratio);
  const QPixmap& clearGhost(double scale, double ratio);
  const QPixmap& blurredGhost(double scale, double blur, double ratio);
  void paintGhost(QPainter& painter, const Placed& placed, double ratio);

  Kind kind_;
  bool animates_;
  std::optional<int> fixedPhase_;
  bool looping_ = false;
  int phase_ = stillPhase;
  Layout from_;
  AnimatedValue progress_;  // from `from_` (0) to the layout of `phase_` (1)
  Timer step_;
  double scale_;
  ScreenPresence* presence_ = nullptr;
  // The invisible screen with its blur, never shown: drawn into `Art::ghost` when it changes.
  QWidget* ghostStage_ = nullptr;
  GhostScreen* ghost_ = nullptr;
  QGraphicsBlurEffect* blur_ = nullptr;
  Art art_;
  Backdrop backdrop_;
  std::optional<Placed> drawn_;  // what the last frame asked to draw
  int artBuilds_ = 0;
  int ghostBuilds_ = 0;
};

}  // namespace tarnivox
