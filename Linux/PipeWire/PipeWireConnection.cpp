/*
 * Runs a PipeWire loop on its own thread and feeds it through a locked queue: post() appends work
 * and signals an event, and runQueued() takes the queue on the loop's thread and runs it in order.
 * The constructor queues connect() first, so later work finds its result. The first failure is
 * reported once, and from then on work gets a null core.
 */
#include "Linux/PipeWire/PipeWireConnection.hpp"

#include <cstring>

#include "Linux/PipeWire/PipeWireLibrary.hpp"

namespace tarnivox {

// PipeWire keeps pointers to both members, so they stay at one heap address until the core is
// disconnected.
struct PipeWireConnection::CoreHook {
  spa_hook listener{};
  pw_core_events events{};
};

namespace {

// PipeWire's method macros are statement expressions, a GNU extension: used through these only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
spa_source* addEvent(pw_loop* loop, spa_source_event_func_t run, void* data) {
  return pw_loop_add_event(loop, run, data);
}
void signalEvent(pw_loop* loop, spa_source* event) { pw_loop_signal_event(loop, event); }
void addCoreListener(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data) {
  pw_core_add_listener(core, hook, events, data);
}
#pragma GCC diagnostic pop

void initialiseOnce(const PipeWireFunctions& pw) {
  static std::once_flag once;
  std::call_once(once, [&pw] { pw.init(nullptr, nullptr); });
}

}  // namespace

const PipeWireLibrary& pipeWireLibrary() { return PipeWireLibrary::shared(); }

std::shared_ptr<const PipeWireLibrary> openPipeWireLibrary(const char* soname) {
  return std::make_shared<const PipeWireLibrary>(PipeWireLibrary::open(soname));
}

PipeWireConnection::PipeWireConnection(OwnedDescriptor socket, Failure onFailure, const PipeWireLibrary& library)
    : onFailure_(std::move(onFailure)), hook_(std::make_unique<CoreHook>()) {
  if (!library) {
    fail("no PipeWire library: " + library.error());
    return;
  }
  pw_ = &*library;
  initialiseOnce(*pw_);
  loop_ = pw_->thread_loop_new("tarnivox-pipewire", nullptr);
  if (!loop_) {
    fail(std::string("cannot make PipeWire's thread: ") + std::strerror(errno));
    return;
  }
  // Made before the thread starts, so that nothing else touches the loop yet.
  wake_ = addEvent(pw_->thread_loop_get_loop(loop_), &PipeWireConnection::runQueued, this);
  // A failed event and a failed start share one path: both leave a negative errno, so -ENOMEM
  // becomes ENOMEM for the message below.
  const int started = wake_ ? pw_->thread_loop_start(loop_) : -errno;
  if (started >= 0) {
    // std::function needs a copyable callable and the descriptor can only be moved, hence the
    // shared holder.
    auto handOver = std::make_shared<OwnedDescriptor>(std::move(socket));
    post([this, handOver](pw_core*) { connect(std::move(*handOver)); });
    return;
  }
  const int error = -started;
  pw_->thread_loop_destroy(loop_);
  // With loop_ null again, post() runs work directly and the destructor has nothing to tear down.
  loop_ = nullptr;
  wake_ = nullptr;
  fail(std::string("cannot start PipeWire's thread: ") + std::strerror(error));
}

// The order matters: the thread stops before anything is freed, the queue is drained so that
// posted work is not lost, then core, context and loop go, each before what it was made on.
PipeWireConnection::~PipeWireConnection() {
  if (!loop_) return;
  pw_->thread_loop_stop(loop_);
  // The thread is gone: what it left undone runs here, with nothing else on the loop.
  runQueued(this, 0);
  if (core_) pw_->core_disconnect(core_);
  if (context_) pw_->context_destroy(context_);
  pw_->thread_loop_destroy(loop_);
}

void PipeWireConnection::post(std::function<void(pw_core*)> work) {
  // Without a thread nothing else runs work: it runs at once.
  if (!loop_) return work(nullptr);
  {
    const std::lock_guard lock(mutex_);
    queued_.push_back(std::move(work));
  }
  signalEvent(pw_->thread_loop_get_loop(loop_), wake_);
}

void PipeWireConnection::runQueued(void* data, std::uint64_t) {
  auto* self = static_cast<PipeWireConnection*>(data);
  std::vector<std::function<void(pw_core*)>> work;
  {
    const std::lock_guard lock(self->mutex_);
    // Swapping keeps the lock short and lets work call post() itself: what it adds waits for the
    // next signal.
    work.swap(self->queued_);
  }
  // The core is read anew for each item, so work queued behind connect() in the same batch already
  // gets the core it made.
  for (auto& item : work) item(self->failed_ ? nullptr : self->core_);
}

void PipeWireConnection::connect(OwnedDescriptor socket) {
  if (failed_) return;
  context_ = pw_->context_new(pw_->thread_loop_get_loop(loop_), nullptr, 0);
  if (!context_) return fail(std::string("cannot make a PipeWire context: ") + std::strerror(errno));
  // Released because PipeWire takes the descriptor over and closes it itself, also when connecting
  // fails.
  const int fd = socket.release();
  core_ = pw_->context_connect_fd(context_, fd, nullptr, 0);
  if (!core_) return fail(std::string("cannot connect to PipeWire: ") + std::strerror(errno));
  hook_->events.version = PW_VERSION_CORE_EVENTS;
  hook_->events.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
    // An error on the core itself is the connection's end (the daemon went); others are a
    // stream's, which it reports itself.
    if (id == PW_ID_CORE && res == -EPIPE)
      static_cast<PipeWireConnection*>(data)->fail(std::string("PipeWire connection lost: ") +
                                                   (message ? message : "broken pipe"));
  };
  addCoreListener(core_, &hook_->listener, &hook_->events, this);
}

void PipeWireConnection::fail(const std::string& reason) {
  if (failed_) return;
  // Set before the callback, so that a failure raised from within it is not reported again.
  failed_ = true;
  if (onFailure_) onFailure_(reason);
}

}  // namespace tarnivox
