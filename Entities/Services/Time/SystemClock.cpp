#include "Entities/Services/Time/SystemClock.hpp"

#include <time.h>

#include <QPointer>
#include <QTimer>

namespace tarnivox {

namespace {
class QtTimerHandle : public TimerHandle {
 public:
  explicit QtTimerHandle(QTimer* timer) : timer_(timer) {}
  ~QtTimerHandle() override {
    if (timer_) {
      timer_->stop();
      timer_->deleteLater();  // may be inside the timer's own timeout
    }
  }

 private:
  QPointer<QTimer> timer_;
};
}  // namespace

Date SystemClock::now() const { return std::chrono::system_clock::now(); }

Instant SystemClock::monotonicNow() const {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);  // counts through suspend
  return Instant(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

Timer SystemClock::schedule(Duration delay, std::function<void()> action) {
  auto* timer = new QTimer();
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer, [action = std::move(action)] { action(); });
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
  timer->start(ms);
  return std::make_unique<QtTimerHandle>(timer);
}

}  // namespace tarnivox
