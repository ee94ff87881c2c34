#pragma once
// Drives a drawn scene's one flag, from 0 (before) to 1 (after), in a loop for as long as its
// host widget can be seen: it starts at 0, rises after a wait with its motion, and once at rest
// falls back after another wait with another motion, without end. Every wait is on the
// animation clock. While motion is off (the host does not animate, or reduced motion is on) the
// flag stands at 1 and nothing is scheduled. Hiding the host, or minimising its window or
// leaving it unexposed, stops the loop, so seeing it again starts from 0.

#include <functional>

#include <QObject>

#include "Entities/Common/Date.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/Motion.hpp"

class QWidget;

namespace tarnivox {

class ScreenPresence;

class SceneLoop : public QObject {
  Q_OBJECT

 public:
  struct Timing {
    Duration riseDelay;
    Motion rise;
    Duration fallDelay;
    Motion fall;
  };

  // Follows whether `host` can be seen; `onFrame` gets the flag whenever it moves (also
  // while this is being made).
  SceneLoop(QWidget& host, Timing timing, bool animates, std::function<void(double)> onFrame);

  double value() const { return flag_.value(); }
  bool animates() const { return animates_; }
  void setAnimates(bool animates);
  // Whether the loop runs (a wait or a motion ahead).
  bool isLooping() const { return looping_; }
  // Whether a wait is pending on the clock.
  bool isWaiting() const { return bool(wait_); }

 private:
  bool isStill() const;
  void presenceChanged();
  void reconsider();
  void stop();
  // Waits, then moves the flag to `to`, then goes on with the other way.
  void step(double to);

  QWidget& host_;
  ScreenPresence* presence_ = nullptr;
  Timing timing_;
  bool animates_;
  bool looping_ = false;
  bool quiet_ = false;
  std::function<void(double)> onFrame_;
  AnimatedValue flag_;
  Timer wait_;
};

}  // namespace tarnivox
