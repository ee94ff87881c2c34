#include "Shared/Animation/AnimationDriver.hpp"

#include <chrono>
#include <vector>

#include <algorithm>

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

namespace {

constexpr Duration shortestFrame = std::chrono::microseconds(16'667);  // sixty frames a second

// A frame for each refresh of the screen, sixty a second at most: a screen that shows fewer
// gets no frames it cannot show.
Duration frameInterval() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || screen->refreshRate() < 1) return shortestFrame;
  return std::max(shortestFrame, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1 / screen->refreshRate())));
}

}  // namespace

AnimationDriver& AnimationDriver::shared() {
  static AnimationDriver driver;
  return driver;
}

AnimationDriver::AnimationDriver() : systemClock_(std::make_unique<SystemClock>()) {
  // The desktop's wish for less motion reaches Qt as a style that does not animate widgets.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    reducedMotion_ = !QApplication::style()->styleHint(QStyle::SH_Widget_Animate);
  }
  // No frame timer may outlive the event loop it runs on.
  if (auto* application = QCoreApplication::instance()) {
    QObject::connect(application, &QCoreApplication::aboutToQuit, [this] { finishAll(); });
  }
}

void AnimationDriver::setClock(Clock* clock) {
  finishAll();
  clock_ = clock;
}

Clock& AnimationDriver::clock() { return clock_ ? *clock_ : *systemClock_; }

void AnimationDriver::setReducedMotion(bool on) {
  reducedMotion_ = on;
  if (on) finishAll();
}

void AnimationDriver::finishAll() {
  const std::vector<AnimatedValue*> values(running_.begin(), running_.end());
  for (auto* value : values) value->finish();
}

void AnimationDriver::started(AnimatedValue* value) {
  running_.insert(value);
  pace();
}

void AnimationDriver::stopped(AnimatedValue* value) {
  running_.erase(value);
  pace();
}

void AnimationDriver::pace() {
  if (running_.empty()) {
    frames_.reset();
    return;
  }
  const bool ambientOnly =
      std::all_of(running_.begin(), running_.end(), [](const AnimatedValue* value) { return value->isAmbient(); });
  const Duration interval = ambientOnly ? 2 * frameInterval() : frameInterval();
  if (frames_ && interval == pace_) return;
  pace_ = interval;
  frames_ = clock().repeat(interval, [this] { tick(); });
}

void AnimationDriver::tick() {
  const Instant moment = now();
  // A frame callback may start or stop other animations.
  const std::vector<AnimatedValue*> values(running_.begin(), running_.end());
  for (auto* value : values) {
    if (running_.contains(value)) value->frame(moment);
  }
}

}  // namespace tarnivox
