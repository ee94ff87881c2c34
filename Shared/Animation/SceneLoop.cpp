#include "Shared/Animation/SceneLoop.hpp"

#include <chrono>

#include <QWidget>

#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Animation/ScreenPresence.hpp"

namespace tarnivox {

SceneLoop::SceneLoop(QWidget& host, Timing timing, bool animates, std::function<void(double)> onFrame)
    : QObject(&host), host_(host), timing_(timing), animates_(animates), onFrame_(std::move(onFrame)),
      flag_(
          [this] {
            if (!quiet_) onFrame_(flag_.value());
          },
          1) {
  flag_.setAmbient(true);
  presence_ = new ScreenPresence(host_, [this] { presenceChanged(); }, this);
  reconsider();
}

void SceneLoop::setAnimates(bool animates) {
  if (animates == animates_) return;
  animates_ = animates;
  reconsider();
}

bool SceneLoop::isStill() const { return !animates_ || AnimationDriver::shared().reducedMotion(); }

void SceneLoop::presenceChanged() {
  // A host going out of sight draws nothing, and may be on its way out with its owner: the flag
  // goes back to rest without telling anyone.
  if (!presence_->isSeen()) {
    quiet_ = true;
    stop();
    quiet_ = false;
    return;
  }
  reconsider();
}

void SceneLoop::reconsider() {
  if (isStill() || !presence_->isSeen()) {
    stop();
    return;
  }
  if (looping_) return;
  looping_ = true;
  flag_.jumpTo(0);
  step(1);
}

void SceneLoop::stop() {
  looping_ = false;
  wait_.reset();
  flag_.jumpTo(1);
}

void SceneLoop::step(double to) {
  const bool rising = to > 0;
  const Duration delay = rising ? timing_.riseDelay : timing_.fallDelay;
  wait_ = AnimationDriver::shared().clock().schedule(delay, [this, to, rising] {
    if (isStill()) {
      stop();
      return;
    }
    const Motion motion = rising ? timing_.rise : timing_.fall;
    flag_.animateTo(to, motion);
    // The next wait starts once this motion has come to rest.
    const auto rest = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(motion.duration()));
    wait_ = AnimationDriver::shared().clock().schedule(rest, [this, to] { step(1 - to); });
  });
}

}  // namespace tarnivox
