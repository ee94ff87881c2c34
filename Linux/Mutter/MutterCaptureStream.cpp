/*
 * Captures one monitor through a Mutter screen-cast session: D-Bus calls set the session up,
 * Mutter announces a PipeWire node, and a consumer on that node receives the pictures. The main
 * thread owns the session and the settings, the PipeWire thread copies pictures into pooled
 * buffers, and a serial queue calls the output. These threads meet in one shared structure, which
 * post() brings up to date. Each session has a generation number, so answers and failures that
 * belong to an ended session are recognised and ignored.
 */
#include "Linux/Mutter/MutterCaptureStream.hpp"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Entities/Capture/CaptureSize.hpp"
#include "Entities/Common/AppIdentity.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterScreenCast.hpp"
#include "Linux/PipeWire/PipeWireFrameCopy.hpp"
#include "Linux/PipeWire/PipeWireLibrary.hpp"
#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"

namespace tarnivox {

namespace {

using Steady = std::chrono::steady_clock;

// Buffers in a stream's pool: a frame shown, one on its way, one being written, one spare; more
// only while every one is held.
constexpr std::size_t poolSize = 4;
constexpr std::size_t poolLimit = 8;

}  // namespace

// What the PipeWire thread and the frames queue share. The pool belongs to the PipeWire thread;
// the fields under `mutex` are set by the main thread or handed between the two threads. The
// queue is the last member, so that it ends (running what it still holds) before the rest goes.
struct MutterCaptureStream::Frames {
  explicit Frames(std::string label) : queue(std::move(label)) {}

  std::mutex mutex;
  // Signalled by post(), so that a delivery waiting out its frame interval notices a stop at once.
  std::condition_variable stopped;
  Rect frame;
  CaptureConfiguration configuration;
  bool running = false;
  // A single slot: a newer picture replaces one that is still waiting, so a slow output gets the
  // latest picture rather than a backlog.
  FrameRef latest;        // the newest picture, not yet delivered
  bool scheduled = false;  // a delivery is queued
  Steady::time_point lastDelivered{};
  std::atomic<std::uint64_t> complete{0}, idle{0}, dropped{0};
  // The PipeWire thread's:
  std::vector<std::shared_ptr<std::uint8_t>> pool;
  QSize poolSize;
  // The queue's:
  std::function<void(const CaptureSample&)> output;
  SerialQueue queue;

  // A buffer of `size` no frame holds, made when there is none and the pool may grow.
  std::shared_ptr<std::uint8_t> freeBuffer(QSize size) {
    // Clearing drops only the pool's own references; frames still in use keep their old buffers
    // alive until they are released.
    if (size != poolSize) {
      pool.clear();
      poolSize = size;
    }
    // A count of one means that only the pool holds the buffer. Just this thread hands out pool
    // buffers, so the count cannot rise between the test and the return.
    for (const auto& memory : pool)
      if (memory.use_count() == 1) return memory;
    // With eight buffers all held there is nothing to write into, and picture() counts the frame
    // as dropped.
    if (pool.size() >= poolLimit) return nullptr;
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * FrameBuffer::bytesPerPixel;
    pool.emplace_back(new std::uint8_t[bytes], std::default_delete<std::uint8_t[]>());
    return pool.back();
  }

  // A frame from PipeWire, on its thread.
  void picture(const PipeWireVideoFrame& received) {
    Rect shown;
    CaptureConfiguration now;
    {
      // The settings are copied out, so the lock is not held while the picture is copied.
      std::lock_guard lock(mutex);
      if (!running) return;
      shown = frame;
      now = configuration;
    }
    if (received.unchanged) return tellIdle();
    const QRect area =
        pictureArea(QSize(int(received.format.width), int(received.format.height)), shown, now);
    if (area.isEmpty()) return;
    auto memory = freeBuffer(area.size());
    if (!memory) {
      ++dropped;
      return;
    }
    auto buffer = std::make_shared<FrameBuffer>(area.width(), area.height(),
                                                std::size_t(area.width()) * FrameBuffer::bytesPerPixel, memory);
    buffer->colorSpace = now.colorSpace;
    // A failed copy leaves any earlier picture in the slot untouched.
    if (!copyPipeWirePicture(received, area, *buffer)) return;
    {
      std::lock_guard lock(mutex);
      latest = std::move(buffer);
      // If a delivery is already queued, it will take this newer picture, so at most one is
      // pending at a time.
      if (std::exchange(scheduled, true)) return;
    }
    queue.async([this] { deliver(); });
  }

  void tellIdle() {
    {
      std::lock_guard lock(mutex);
      if (scheduled) return;  // a picture is on its way
    }
    queue.async([this] {
      // Checked again on the queue, because the stream may have stopped since this was queued.
      if (!isRunning()) return;
      ++idle;
      CaptureSample sample;
      sample.status = FrameStatus::idle;
      if (output) output(sample);
    });
  }

  bool isRunning() {
    std::lock_guard lock(mutex);
    return running;
  }

  // On the queue: the newest picture, once the minimum frame interval since the last one allows.
  void deliver() {
    std::unique_lock lock(mutex);
    const auto interval = std::chrono::duration_cast<Steady::duration>(configuration.minimumFrameInterval);
    // With an interval of 16 ms and the last delivery at 100 ms, a picture at 105 ms waits until
    // 116 ms, and one at 130 ms goes out at once. The wait gives up the lock, so picture() can
    // still swap in a newer frame meanwhile.
    if (interval > Steady::duration::zero())
      stopped.wait_until(lock, lastDelivered + interval, [this] { return !running; });
    FrameRef image = std::move(latest);
    // Cleared even when the stream has stopped; otherwise no delivery would be queued after the
    // next start.
    scheduled = false;
    if (!running || !image) return;
    lastDelivered = Steady::now();
    // The output runs without the lock, so a slow one does not hold up the PipeWire thread or
    // post().
    lock.unlock();
    ++complete;
    CaptureSample sample;
    sample.status = FrameStatus::complete;
    sample.image = std::move(image);
    if (output) output(sample);
  }
};

namespace {

// The PipeWire thread's news, handed to the main thread.
void toMainThread(std::function<void()> work) {
  // The work is always queued, never run in place; with no application object left it is
  // discarded.
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

void refuseWindows(const CaptureContentFilter& filter) {
  if (!filter.excludedWindows.empty() || filter.includedWindows)
    throw CaptureRefusal("GNOME's screen casts show a monitor whole: a window cannot be left out or kept alone");
}

// PipeWire's rate from the minimum frame interval: at most that many frames a second.
double rateOf(const CaptureConfiguration& configuration) {
  const double seconds = std::chrono::duration<double>(configuration.minimumFrameInterval).count();
  // An interval of zero sets no limit, so the default rate is used. Otherwise 20 ms gives 50, and
  // 5 s rounds to 0 and is raised to 1.
  if (!(seconds > 0)) return CaptureSize::defaultFrameRate;
  return std::clamp(std::round(1 / seconds), 1.0, 1000.0);
}

}  // namespace

MutterCaptureStream::MutterCaptureStream(QDBusConnection bus, PipeWireRemote pipeWire, PipeWireLibraryAccess library,
                                         CaptureContentFilter filter, CaptureConfiguration configuration,
                                         Aiming aiming)
    : bus_(std::move(bus)),
      remote_(std::move(pipeWire)),
      library_(std::move(library)),
      filter_(std::move(filter)),
      configuration_(std::move(configuration)),
      aiming_(std::move(aiming)),
      frames_(std::make_shared<Frames>(std::string(AppIdentity::identifier) + ".capture.frames")) {}

MutterCaptureStream::~MutterCaptureStream() {
  *alive_ = false;
  // The session ends before the queue is drained, and onGone is told only after both.
  if (running_) stop();
  frames_->queue.drain();
  if (onGone) onGone();
}

SerialQueue& MutterCaptureStream::queue() { return frames_->queue; }

void MutterCaptureStream::addOutput(std::function<void(const CaptureSample&)> output) {
  // Set on the queue itself, so the output is never replaced in the middle of a delivery.
  frames_->queue.sync([&] { frames_->output = std::move(output); });
}

// Publishes the main thread's aim, configuration and running flag to the other two threads. Any
// change to these has no effect on the frames until this is called.
void MutterCaptureStream::post() {
  {
    std::lock_guard lock(frames_->mutex);
    frames_->frame = aim_.frame;
    frames_->configuration = configuration_;
    frames_->running = running_;
  }
  frames_->stopped.notify_all();
}

void MutterCaptureStream::start() {
  if (running_) return;
  if (configuration_.width <= 0 || configuration_.height <= 0 || configuration_.width > CaptureSize::maximumSide ||
      configuration_.height > CaptureSize::maximumSide)
    throw CaptureRefusal("The capture size is invalid");
  refuseWindows(filter_);
  std::string why;
  const auto aim = aiming_(filter_, why);
  if (!aim) throw CaptureRefusal(why);
  aim_ = *aim;
  // Set only after every check has passed, so a refused start leaves the stream stopped. It must
  // come before open(), whose steps give up when the stream is not running.
  running_ = true;
  post();
  open();
}

void MutterCaptureStream::stop(std::function<void()> completion) {
  running_ = false;
  // Posting first wakes a delivery that is still waiting, so the completion queued below it is not
  // held back by the frame interval.
  post();
  endSession();
  if (completion) frames_->queue.async(std::move(completion));
}

void MutterCaptureStream::updateConfiguration(const CaptureConfiguration& configuration) {
  // The cursor choice is passed to Mutter when recording begins, so changing it takes a new
  // session. The source rectangle and the interval reach the running stream through post().
  const bool reopens = configuration.showsCursor != configuration_.showsCursor;
  configuration_ = configuration;
  // The display's frame as it is now, for the rectangle's scale.
  std::string why;
  // If the display cannot be found or now has another connector, the old aim stays; moving to
  // another connector is left to reaim().
  if (const auto aim = running_ ? aiming_(filter_, why) : std::nullopt; aim && aim->connector == aim_.connector)
    aim_ = *aim;
  post();
  if (running_ && reopens) {
    endSession();
    open();
  }
}

void MutterCaptureStream::updateContentFilter(const CaptureContentFilter& filter) {
  // Refused before it is stored, so the previous filter remains in force when this throws.
  refuseWindows(filter);
  filter_ = filter;
  reaim();
}

void MutterCaptureStream::reaim() {
  if (!running_) return;
  std::string why;
  const auto aim = aiming_(filter_, why);
  if (!aim) return fail(why);
  // A new frame on the same connector only needs posting; another connector means another monitor
  // to record, hence a new session.
  const bool reopens = aim->connector != aim_.connector;
  aim_ = *aim;
  post();
  if (reopens) {
    endSession();
    open();
  }
}

MutterCaptureStream::Counts MutterCaptureStream::counts() const {
  return {frames_->complete.load(), frames_->idle.load(), frames_->dropped.load()};
}

// The part of the picture to copy, in pixels. The source rectangle's origin is scaled by picture
// width over display width, while the size comes from the configuration unscaled. A 3840-pixel
// picture of a display 1920 wide has a scale of 2: an origin at x 1700 becomes 3400, and a width
// of 800 is cut to the 440 pixels that remain.
QRect MutterCaptureStream::pictureArea(QSize picture, const Rect& frame, const CaptureConfiguration& configuration) {
  const QRect whole(QPoint(0, 0), picture);
  if (!configuration.sourceRect) return whole;
  // The lower bound of 1 avoids dividing by zero when the frame is empty.
  const double k = picture.width() / std::max(1.0, frame.width());
  const auto& source = *configuration.sourceRect;
  const double x = std::floor(source.minX() * k);
  const double y = std::floor(source.minY() * k);
  // Tested before the casts, since converting a double outside int's range is undefined. The empty
  // result makes picture() skip the frame.
  if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > CaptureSize::maximumSide ||
      std::abs(y) > CaptureSize::maximumSide)
    return {};
  return QRect(int(x), int(y), int(configuration.width), int(configuration.height)).intersected(whole);
}

void MutterCaptureStream::open() {
  // A new number for each attempt makes any earlier attempt still waiting for an answer stale.
  ++generation_;
  (void)openSession(alive_, generation_);
}

// Sets the session up step by step: create it, record the monitor, then start it. The stream may
// be stopped, reopened or destroyed during each wait, so current() is asked after every one before
// any member is touched.
QCoro::Task<void> MutterCaptureStream::openSession(std::weak_ptr<bool> alive, unsigned generation) {
  // A copy in the coroutine's own frame, usable even when the stream is gone by the time an answer
  // comes.
  QDBusConnection bus = bus_;
  const auto current = [this, alive, generation] { return alive.lock() && running_ && generation == generation_; };
  const auto session = co_await MutterScreenCast::createSession(bus);
  if (!current()) {
    // This session was never stored in session_, so endSession() could not know of it and it has
    // to be closed here.
    if (!session.path.isEmpty()) MutterScreenCast::stop(bus, session.path);
    co_return;
  }
  if (!session.error.isEmpty()) co_return fail("Mutter refused a screen-cast session: " + session.error.toStdString());
  session_ = session.path;
  // One relay receives both signals and tells them apart by name; what is not "Closed" is taken as
  // the node's announcement.
  relay_ = std::make_unique<BusSignalRelay>([this, alive, generation](const QDBusMessage& message) {
    if (!alive.lock() || generation != generation_) return;
    if (message.member() == QStringLiteral("Closed")) return fail("Mutter closed the screen cast of " + aim_.connector);
    const auto arguments = message.arguments();
    if (!arguments.isEmpty()) streamAdded(arguments.front().toUInt());
  });
  bus.connect(QString(), session.path, QString::fromLatin1(MutterScreenCast::sessionInterface), QStringLiteral("Closed"),
              relay_.get(), SLOT(received(QDBusMessage)));

  const auto stream = co_await MutterScreenCast::recordMonitor(bus, session.path, QString::fromStdString(aim_.connector),
                                                               configuration_.showsCursor);
  if (!current()) co_return;  // the session was stopped with the stream
  if (!stream.error.isEmpty())
    co_return fail("Mutter refused to record the monitor on " + aim_.connector + ": " + stream.error.toStdString());
  // Connected before the session is started, so the announcement cannot come before anyone
  // listens.
  bus.connect(QString(), stream.path, QString::fromLatin1(MutterScreenCast::streamInterface),
              QStringLiteral("PipeWireStreamAdded"), relay_.get(), SLOT(received(QDBusMessage)));

  const QString refused = co_await MutterScreenCast::start(bus, session.path);
  if (!current()) co_return;
  if (!refused.isEmpty()) fail("Mutter could not start the screen cast: " + refused.toStdString());
}

void MutterCaptureStream::streamAdded(std::uint32_t node) {
  // One consumer per session: a repeated announcement is ignored, as is one that comes after a
  // stop.
  if (consumer_ || !running_) return;
  const PipeWireLibrary& library = library_();
  if (!library) return fail("no PipeWire for the screen cast: " + library.error());
  auto socket = remote_.open();
  if (auto* reason = std::get_if<std::string>(&socket)) return fail("no PipeWire for the screen cast: " + *reason);
  std::weak_ptr<bool> alive = alive_;
  const unsigned generation = generation_;
  // May be called on the PipeWire thread, so it only posts. The checks run on the main thread,
  // where a failure of an already replaced session is dropped.
  const auto failed = [this, alive, generation](std::string reason) {
    toMainThread([this, alive, generation, reason] {
      if (alive.lock() && generation == generation_) fail(reason);
    });
  };
  connection_ = std::make_shared<PipeWireConnection>(
      std::move(std::get<OwnedDescriptor>(socket)),
      [failed](const std::string& reason) { failed("the screen cast's PipeWire connection failed: " + reason); },
      library);
  PipeWireStreamConsumer::Callbacks callbacks;
  callbacks.stateChanged = [failed](PipeWireStreamState state, const std::string& error) {
    if (state == PipeWireStreamState::failed) failed("the screen cast's PipeWire stream failed: " + error);
  };
  // Holds the shared frames rather than this object, so a late picture still finds valid memory.
  callbacks.frame = [frames = frames_](const PipeWireVideoFrame& frame) { frames->picture(frame); };
  PipeWireVideoOffer offer;
  offer.width = std::uint32_t(configuration_.width);
  offer.height = std::uint32_t(configuration_.height);
  offer.rate = rateOf(configuration_);
  offer.producerSize = true;
  consumer_ = std::make_unique<PipeWireStreamConsumer>(connection_, node, offer, "Tarnivox screen capture",
                                                       std::move(callbacks));
  log_.info("Capture of {} from Mutter's PipeWire node {}", aim_.connector, node);
}

void MutterCaptureStream::fail(const std::string& reason) {
  // Several sources can report the same breakdown; only the first gets through, so the error
  // callback runs once.
  if (!running_) return;
  log_.error("Capture of {} ended: {}", aim_.connector, reason);
  running_ = false;
  post();
  endSession();
  // Comes last, when the session is already torn down, so the handler finds the stream stopped and
  // may start it again.
  if (onStopWithError) onStopWithError(reason);
}

void MutterCaptureStream::endSession() {
  // Raised before anything is torn down, so pending setup steps and posted failures no longer
  // match.
  ++generation_;
  // The consumer goes before the connection it was created on.
  consumer_.reset();
  connection_.reset();
  if (relay_) {
    relay_->blockSignals(true);
    relay_.release()->deleteLater();  // it may be the one whose signal runs this
  }
  // Empty when the session is still being created; openSession() then closes it once the answer
  // arrives.
  if (!session_.isEmpty()) MutterScreenCast::stop(bus_, session_);
  session_.clear();
}

}  // namespace tarnivox
