#pragma once
// What the capture streams of a display server share (X11CaptureStream, WlrCaptureStream): the
// main thread says where the stream looks (an `Aim` of the server's own kind, which the facility
// works out from the content filter and the configuration) and how, and a capture thread of the
// stream's own (`CaptureThread`, one per start) fetches the frames and hands them to the stream's
// serial queue, at most `queueDepth` on their way at once. The main thread's settings reach the
// thread under its mutex, with a poke on its wake-up descriptor; the thread ends when the stream
// stops, or with a reason (its source gone) told through `onStopWithError`.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Entities/Capture/CaptureSize.hpp"
#include "Entities/Common/AppIdentity.hpp"
#include "Linux/Capture/CapturePacing.hpp"
#include "System/Capture/CaptureStream.hpp"

namespace tarnivox {

// A stream's capture thread, as the stream sees it. Fields under `mutex` are set by the main
// thread; `run` (the thread's body) owns the rest of what a concrete thread holds.
template <class Aim>
struct CaptureThread {
  using Steady = std::chrono::steady_clock;
  struct Settings {
    Aim aim;
    bool showsCursor = true;
    Steady::duration interval = capturePacing::defaultInterval;
    int queueDepth = 4;
  };

  virtual ~CaptureThread() {
    if (wake >= 0) ::close(wake);
  }

  // Hands a frame or an idle frame to the stream's queue; tells why the capture ended; tells that
  // a captured window went away.
  std::function<void(FrameRef)> deliverFrame;
  std::function<void()> deliverIdle;
  std::function<void(const std::string&)> failed;
  std::function<void()> inactive;

  std::mutex mutex;
  Settings settings;
  bool settingsChanged = true;
  std::optional<std::string> endReason;
  std::atomic<bool> stopping{false};
  std::atomic<int> inFlight{0};
  std::atomic<std::uint64_t> complete{0}, idle{0};  // frames delivered so far
  int wake = -1;
  std::thread thread;
  // The thread's own: when the last complete frame and the last sample of either kind went out.
  Steady::time_point lastComplete{}, lastSample{};
  // When the next complete frame may start (capturePacing::nextDue).
  Steady::time_point nextComplete{};

  void start() {
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread = std::thread([this] { run(); });
  }
  void poke() {
    const std::uint64_t one = 1;
    if (wake < 0) return;
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
  }
  void stop() {
    stopping.store(true);
    poke();
    if (thread.joinable()) thread.join();
  }
  // Takes the pokes `poll` saw on the wake-up descriptor.
  void takePokes(const pollfd& woken) const {
    if ((woken.revents & POLLIN) == 0) return;
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wake, &count, sizeof count);
  }
  // Hands a complete frame on, started at `at` under a minimum interval of `interval`.
  void handOn(FrameRef frame, Steady::time_point at, Steady::duration interval) {
    lastComplete = lastSample = at;
    nextComplete = capturePacing::nextDue(nextComplete, at, interval);
    ++complete;
    ++inFlight;
    deliverFrame(std::move(frame));
  }
  // Tells that nothing changed, when an idle frame is due and the queue has room.
  void idleIfDue(Steady::time_point at, bool mayDeliver) {
    if (!mayDeliver || at < lastSample + capturePacing::idleInterval) return;
    lastSample = at;
    ++idle;
    ++inFlight;
    deliverIdle();
  }
  // When the thread must wake at the latest: soon when a frame found no room (`blocked`), when
  // the pace allows the frame of a change that waits (`pending`), else for the next idle frame
  // or `sooner`, whichever comes first.
  Steady::time_point wakeBy(bool blocked, bool pending, std::optional<Steady::time_point> sooner) const {
    const auto at = Steady::now();
    if (blocked) return at + std::chrono::milliseconds(2);
    if (pending) return nextComplete;
    const auto idleDue = lastSample + capturePacing::idleInterval;
    return sooner ? std::min(idleDue, *sooner) : idleDue;
  }
  // The reason the main thread ended the stream with.
  std::string endedBecause() {
    std::lock_guard lock(mutex);
    return endReason.value_or(std::string());
  }

 protected:
  virtual void run() = 0;
};

template <class Aim>
class ThreadedCaptureStream : public CaptureStream {
 public:
  using Thread = CaptureThread<Aim>;
  // What the facility says on the main thread: where a filter and configuration look now, or
  // nothing with the reason when the source is gone.
  using Aiming = std::function<std::optional<Aim>(const CaptureContentFilter&, const CaptureConfiguration&,
                                                  std::string& why)>;

  ThreadedCaptureStream(CaptureContentFilter filter, CaptureConfiguration configuration, Aiming aiming)
      : filter_(std::move(filter)), configuration_(std::move(configuration)), aiming_(std::move(aiming)),
        queue_(std::string(AppIdentity::identifier) + ".capture.frames") {}
  ~ThreadedCaptureStream() override {
    alive_->store(false);
    if (thread_) thread_->stop();
    queue_.drain();
    if (onGone) onGone();
  }

  void addOutput(std::function<void(const CaptureSample&)> output) override {
    queue_.sync([&] { output_ = std::move(output); });
  }

  // Throws CaptureRefusal when the source is not there or the size is invalid.
  void start() override {
    if (running_) return;
    if (configuration_.width <= 0 || configuration_.height <= 0 || configuration_.width > CaptureSize::maximumSide ||
        configuration_.height > CaptureSize::maximumSide)
      throw CaptureRefusal("The capture size is invalid");
    std::string why;
    const auto aim = aiming_(filter_, configuration_, why);
    if (!aim) throw CaptureRefusal(why);
    auto thread = makeThread();
    thread->deliverFrame = [this, thread = thread.get()](FrameRef frame) {
      queue_.async([this, thread, frame = std::move(frame)] { deliver(*thread, FrameStatus::complete, frame); });
    };
    thread->deliverIdle = [this, thread = thread.get()] {
      queue_.async([this, thread] { deliver(*thread, FrameStatus::idle, nullptr); });
    };
    thread->failed = [this, alive = alive_](const std::string& reason) {
      if (alive->load() && onStopWithError) onStopWithError(reason);
    };
    thread->inactive = [this, alive = alive_] {
      if (alive->load() && onInactive) onInactive();
    };
    thread_ = std::move(thread);
    running_ = true;
    post(*aim);
    thread_->start();
  }
  using CaptureStream::stop;
  // `completion` runs on the frames queue once the capture thread has ended.
  void stop(std::function<void()> completion) override {
    running_ = false;
    if (thread_) thread_->stop();
    if (completion) queue_.async(std::move(completion));
  }
  void updateConfiguration(const CaptureConfiguration& configuration) override {
    configuration_ = configuration;
    if (running_) reaim();
  }
  void updateContentFilter(const CaptureContentFilter& filter) override {
    filter_ = filter;
    if (running_) reaim();
  }

  bool isRunning() const override { return running_; }
  const CaptureConfiguration& configuration() const override { return configuration_; }
  const CaptureContentFilter& contentFilter() const override { return filter_; }
  SerialQueue& queue() override { return queue_; }

  // Asks the facility again where the stream looks (the screen changed): it follows the source,
  // or ends through `onStopWithError` when the source is gone. Main thread.
  void reaim() {
    if (!running_) return;
    std::string why;
    const auto aim = aiming_(filter_, configuration_, why);
    if (!aim) {
      end(why);
      return;
    }
    post(*aim);
  }
  // Where it looks now.
  const Aim& aim() const { return aim_; }

  // Told when the stream goes (its facility forgets it).
  std::function<void()> onGone;

 protected:
  // A capture thread of the stream's kind, not yet started.
  virtual std::shared_ptr<Thread> makeThread() const = 0;
  // The thread of the last start, if any.
  Thread* captureThread() const { return thread_.get(); }

 private:
  void deliver(Thread& thread, FrameStatus status, FrameRef frame) {
    CaptureSample sample;
    sample.status = status;
    sample.image = std::move(frame);
    if (output_) output_(sample);
    --thread.inFlight;
  }

  void post(const Aim& aim) {
    aim_ = aim;
    if (!thread_) return;
    {
      std::lock_guard lock(thread_->mutex);
      auto& settings = thread_->settings;
      settings.aim = aim;
      settings.showsCursor = configuration_.showsCursor;
      settings.interval = configuration_.minimumFrameInterval > Duration::zero()
                              ? std::chrono::duration_cast<typename Thread::Steady::duration>(
                                    configuration_.minimumFrameInterval)
                              : typename Thread::Steady::duration(capturePacing::defaultInterval);
      settings.queueDepth = configuration_.queueDepth;
      thread_->settingsChanged = true;
    }
    thread_->poke();
  }

  void end(const std::string& reason) {
    if (!thread_) return;
    {
      std::lock_guard lock(thread_->mutex);
      thread_->endReason = reason;
    }
    running_ = false;
    thread_->poke();
  }

  CaptureContentFilter filter_;
  CaptureConfiguration configuration_;
  Aiming aiming_;
  Aim aim_;
  bool running_ = false;
  SerialQueue queue_;
  // On the queue only:
  std::function<void(const CaptureSample&)> output_;
  std::shared_ptr<Thread> thread_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// A stream of `Stream`'s kind on `server` for a capture facility: it asks the facility's `aim`
// while the facility lives (`alive`; afterwards capture has ended), and is listed in `streams` from
// now until it goes.
template <class Stream, class Facility>
std::unique_ptr<Stream> makeListedStream(const Facility& facility, const std::shared_ptr<bool>& alive,
                                         std::vector<Stream*>& streams, std::string server,
                                         const CaptureContentFilter& filter, const CaptureConfiguration& configuration) {
  auto stream = std::make_unique<Stream>(
      std::move(server), filter, configuration,
      [&facility, alive = std::weak_ptr<bool>(alive)](const CaptureContentFilter& f, const CaptureConfiguration& c,
                                                      std::string& why) -> std::optional<typename Stream::Aim> {
        if (!alive.lock()) {
          why = "Screen capture has ended";
          return std::nullopt;
        }
        return facility.aim(f, c, why);
      });
  streams.push_back(stream.get());
  stream->onGone = [&streams, alive = std::weak_ptr<bool>(alive), raw = stream.get()] {
    if (alive.lock()) std::erase(streams, raw);
  };
  return stream;
}

}  // namespace tarnivox
