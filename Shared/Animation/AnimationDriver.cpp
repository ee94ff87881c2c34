#include "Shared/Animation/AnimationDriver.hpp"

#include <chrono>
#include <vector>

#include <QApplication>
#include <QStyle>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

namespace {
constexpr auto frameInterval = std::chrono::microseconds(16'667);
}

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
  if (!frames_) frames_ = clock().repeat(frameInterval, [this] { tick(); });
}

void AnimationDriver::stopped(AnimatedValue* value) {
  running_.erase(value);
  if (running_.empty()) frames_.reset();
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
