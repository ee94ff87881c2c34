#include "Entities/Services/Time/SystemClock.hpp"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace tarnivox {

namespace {

Instant bootTimeNow() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);  // counts through suspend
  return Instant(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

// `deadline` as an absolute time of CLOCK_BOOTTIME; never all zero, which would disarm.
timespec bootTimeSpec(Instant deadline) {
  const auto ns = std::max<std::int64_t>(deadline.time_since_epoch().count(), 1);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return ts;
}

}  // namespace

// The waiting actions, ordered by deadline and then by the order they were scheduled, and the
// timer descriptor armed for the first of them. Created with the first wait, so that a clock
// that only tells the time needs no event loop.
class SystemClock::Timers : public std::enable_shared_from_this<Timers> {
 public:
  // Dropping it cancels the action, unless it has run or the clock is gone.
  class Handle : public TimerHandle {
   public:
    Handle(std::weak_ptr<Timers> timers, std::uint64_t id) : timers_(std::move(timers)), id_(id) {}
    ~Handle() override {
      if (const auto timers = timers_.lock()) timers->cancel(id_);
    }

   private:
    std::weak_ptr<Timers> timers_;
    std::uint64_t id_;
  };

  ~Timers() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
  }

  std::uint64_t add(Instant deadline, std::function<void()> action) {
    open();
    const std::uint64_t id = nextID_++;
    waiting_.emplace(Key{deadline, id}, std::move(action));
    deadlines_.emplace(id, deadline);
    arm();
    return id;
  }

  void cancel(std::uint64_t id) {
    const auto found = deadlines_.find(id);
    if (found == deadlines_.end()) return;  // already run
    waiting_.erase(Key{found->second, id});
    deadlines_.erase(found);
    arm();
  }

 private:
  using Key = std::pair<Instant, std::uint64_t>;

  void open() {
    if (fd_ >= 0) return;
    fd_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { fire(); });
  }

  // Arms the descriptor for the first deadline, or disarms it when nothing waits.
  void arm() {
    if (running_) return;  // fire() arms once its actions have run
    itimerspec spec{};
    if (!waiting_.empty()) spec.it_value = bootTimeSpec(waiting_.begin()->first.first);
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
  }

  // Runs every action that is due, one at a time: an action may schedule or cancel others.
  void fire() {
    const auto self = shared_from_this();
    std::uint64_t expirations = 0;
    while (::read(fd_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    struct Running {
      Timers& timers;
      explicit Running(Timers& t) : timers(t) { timers.running_ = true; }
      ~Running() {
        timers.running_ = false;
        timers.arm();
      }
    } running(*this);
    while (!waiting_.empty() && waiting_.begin()->first.first <= bootTimeNow()) {
      const auto first = waiting_.begin();
      auto action = std::move(first->second);
      deadlines_.erase(first->first.second);
      waiting_.erase(first);
      action();
    }
  }

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<Key, std::function<void()>> waiting_;
  std::unordered_map<std::uint64_t, Instant> deadlines_;
  std::uint64_t nextID_ = 0;
  bool running_ = false;
};

SystemClock::SystemClock() : timers_(std::make_shared<Timers>()) {}
SystemClock::~SystemClock() = default;

Date SystemClock::now() const { return std::chrono::system_clock::now(); }

Instant SystemClock::monotonicNow() const { return bootTimeNow(); }

Timer SystemClock::schedule(Duration delay, std::function<void()> action) {
  const Instant now = bootTimeNow();
  delay = std::max(delay, Duration::zero());
  const Instant deadline = delay > Instant::max() - now ? Instant::max() : now + delay;
  return std::make_unique<Timers::Handle>(timers_, timers_->add(deadline, std::move(action)));
}

}  // namespace tarnivox
