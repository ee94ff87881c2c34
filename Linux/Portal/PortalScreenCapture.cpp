/*
 * Turns the portal's screen cast into a capture stream, finds which of the granted streams shows
 * the wanted display, and passes its frames on. `start` makes a new Run and a new Frames and
 * launches `runStream`, which waits for its turn and the user in `grantOf`, picks the node with
 * `streamOf`, opens the PipeWire socket and builds the consumer. Frames then go from the
 * consumer's callback to `Frames::deliver`, which limits, crops and copies them, and on to the
 * output on the stream's queue. `stop` marks the Run cancelled, and the task tests that mark after
 * each wait because it may resume long after its stream has moved on. Settings reach the frame
 * callback through Frames, under its mutex.
 */
#include "Linux/Portal/PortalScreenCapture.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include <QRect>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Common/MainThreadCompletion.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Linux/PipeWire/PipeWireFrameCopy.hpp"
#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"
#include "Linux/Portal/DesktopPortal.hpp"
#include "Linux/Portal/PortalCaptureStream.hpp"
#include "Linux/Portal/PortalScreenCast.hpp"

namespace tarnivox {

const std::string PortalScreenCapture::refusedText = "Захват экрана не разрешён в окне выбора рабочего стола";
const std::string PortalScreenCapture::notSharedText = "Этот экран не выбран для захвата в окне рабочего стола";
const std::string PortalScreenCapture::windowsText =
    "Рабочий стол отдаёт экран только целиком и не может скрыть в нём окна Tarnivox";
const std::string PortalScreenCapture::failedText = "Рабочий стол не смог начать захват экрана";

// The portal sessions' turns and the stored token.
struct PortalScreenCapture::Grants {
  // The settings are held by reference and must outlive every stream and task that shares this.
  Grants(QDBusConnection bus_, SettingsStore& settings_) : bus(std::move(bus_)), settings(settings_) {}

  QDBusConnection bus;
  SettingsStore& settings;
  // True while one task holds the turn, also during the handover from one to the next.
  bool granting = false;
  // Tasks waiting for the turn, the longest waiting in front.
  std::deque<MainThreadCompletion<bool>::Complete> waiting;
  Logger log{"Capture"};
};

namespace {

using Steady = std::chrono::steady_clock;

// Starts a portal session once the one before has answered, with the newest restore token, and
// keeps the token it gives.
QCoro::Task<PortalScreenCast::Grant> grantOf(std::shared_ptr<PortalScreenCapture::Grants> grants, bool showsCursor,
                                             std::shared_ptr<DesktopPortal::PendingRequest> pending) {
  // One request at a time: the next reads the token its predecessor stored, and the user does not
  // face two dialogs at once.
  if (grants->granting) {
    // Woken holding the turn.
    auto wait = [grants](MainThreadCompletion<bool>::Complete complete) { grants->waiting.push_back(std::move(complete)); };
    co_await MainThreadCompletion<bool>(wait);
  }
  grants->granting = true;
  PortalScreenCast::Options options;
  options.showsCursor = showsCursor;
  // Read after the wait for the turn, not before it, or a token stored meanwhile would be missed.
  options.restoreToken = QString::fromStdString(grants->settings.stringValue(PortalScreenCapture::restoreTokenKey));
  const bool restoring = !options.restoreToken.isEmpty();
  auto grant = co_await PortalScreenCast::start(grants->bus, options, pending);
  // An attempt that brings no token leaves the stored one in place.
  if (!grant.restoreToken.isEmpty())
    grants->settings.setValue(PortalScreenCapture::restoreTokenKey, PropertyValue(grant.restoreToken.toStdString()));
  if (grant.isGranted())
    grants->log.notice("The portal granted {} screen-cast streams ({} the earlier grant)", grant.streams.size(),
                       restoring ? "restoring" : "without");
  else if (grant.refused)
    grants->log.notice("The user refused the portal's screen cast");
  else if (pending->isCancelled())
    grants->log.notice("A screen cast no longer needed was not started");
  else
    grants->log.error("The portal's screen cast did not start: {}", grant.failure.toStdString());
  // Reached after a refusal or a failure too, or the tasks behind would wait for good.
  if (grants->waiting.empty()) {
    grants->granting = false;
  } else {
    // Taken off the queue before it is called, as the call may resume the next task at once and
    // change the queue. `granting` stays true, so a newcomer cannot slip in between.
    auto next = std::move(grants->waiting.front());
    grants->waiting.pop_front();
    next(true);
  }
  co_return grant;
}

QRect placeOf(const Rect& frame) {
  // Rounded to whole points, so places can be compared exactly: a left edge of 1919.6 becomes
  // 1920.
  return QRect(static_cast<int>(std::lround(frame.minX())), static_cast<int>(std::lround(frame.minY())),
               static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height())));
}

}  // namespace

// What PipeWire's thread shares with the stream: the output, the settings the frames follow, and
// the report of the stream's end.
struct PortalCaptureStream::Frames {
  std::shared_ptr<SerialQueue> queue;
  // Cleared by `stop`; from then on neither frames nor errors get through.
  std::atomic<bool> open{true};
  // Lets the first of several failures be reported and drops the others.
  std::atomic<bool> ended{false};
  // Held by pointer, so a task still in the queue can count down after these Frames are gone.
  std::shared_ptr<std::atomic<int>> inFlight = std::make_shared<std::atomic<int>>(0);

  std::mutex mutex;  // guards what follows
  // `deliver` takes a reference under the lock and the queue calls it later, so replacing the
  // output does not disturb samples on their way.
  std::shared_ptr<const std::function<void(const CaptureSample&)>> output;
  std::function<void(const std::string&)> stopped;
  Steady::duration interval{};
  int queueDepth = 4;
  std::optional<Rect> sourceRect;  // points from the display's top left
  double displayWidth = 0;         // points
  std::string colorSpace;
  // When the latest frame was accepted; empty before the first, which is therefore never held
  // back.
  std::optional<Steady::time_point> last;

  void end(const std::string& reason) {
    // The order matters: a report that comes after `stop` returns before it touches `ended`.
    if (!open.load() || ended.exchange(true)) return;
    std::function<void(const std::string&)> report;
    {
      const std::lock_guard lock(mutex);
      // Copied out, so that it runs without the mutex: a handler that stops or restarts the stream
      // would take the lock again.
      report = stopped;
    }
    if (report) report(reason);
  }

  void deliver(const PipeWireVideoFrame& frame) {
    if (!open.load() || frame.unchanged) return;
    std::shared_ptr<const std::function<void(const CaptureSample&)>> to;
    QRect area(0, 0, static_cast<int>(frame.format.width), static_cast<int>(frame.format.height));
    std::string space;
    {
      const std::lock_guard lock(mutex);
      const auto now = Steady::now();
      // A frame over the limit is dropped, not kept for later: with a depth of 4 and four samples
      // still on their way, the fifth is lost. A depth of 0 or less counts as 1.
      if (!output || inFlight->load() >= std::max(queueDepth, 1)) return;
      if (last && now - *last < interval) return;
      // Counted from the acceptance of a frame, before it is cropped and copied.
      last = now;
      to = output;
      space = colorSpace;
      if (sourceRect && displayWidth > 0) {
        // Pixels per point. A frame 3840 wide for a display of 1920 points gives 2, so a rectangle
        // at (100, 50) of 300 by 200 points becomes (200, 100) of 600 by 400 pixels.
        const double k = frame.format.width / displayWidth;
        const QRect wanted(static_cast<int>(std::floor(sourceRect->minX() * k)), static_cast<int>(std::floor(sourceRect->minY() * k)),
                           static_cast<int>(std::lround(sourceRect->width() * k)),
                           static_cast<int>(std::lround(sourceRect->height() * k)));
        // The part of the rectangle outside the frame is cut off, so the copy stays within the
        // picture.
        area = area.intersected(wanted);
      }
    }
    // A rectangle wholly outside the frame gives no sample.
    if (area.isEmpty()) return;
    auto image = std::make_shared<FrameBuffer>();
    image->width = area.width();
    image->height = area.height();
    // Rows are packed without padding, whatever the stride of the source.
    image->bytesPerRow = static_cast<std::size_t>(area.width()) * FrameBuffer::bytesPerPixel;
    image->bytes.resize(image->bytesPerRow * static_cast<std::size_t>(area.height()));
    image->colorSpace = space;
    // Copied before the callback returns, so the queued sample does not depend on PipeWire's
    // buffer.
    if (!copyPipeWirePicture(frame, area, *image)) return;
    // Counted before the task is queued and taken back after the output has returned, so samples
    // waiting and samples being handled both fill the depth.
    inFlight->fetch_add(1);
    CaptureSample sample;
    sample.status = FrameStatus::complete;
    sample.image = std::move(image);
    queue->async([to, sample, inFlight = inFlight] {
      (*to)(sample);
      inFlight->fetch_sub(1);
    });
  }
};

// One start: the portal session, then the PipeWire stream, made by `runStream`.
struct PortalCaptureStream::Run {
  // Set by `stop` and read by `runStream` after its waits.
  bool cancelled = false;
  // The portal's requests while the user may be asked, ended when the stream stops.
  std::shared_ptr<DesktopPortal::PendingRequest> pending = std::make_shared<DesktopPortal::PendingRequest>();
  // Empty until the grant arrives; `stop` closes the session named here.
  QString session;
  std::shared_ptr<PipeWireConnection> connection;
  // Declared after the connection it uses, so it is destroyed first here as well.
  std::unique_ptr<PipeWireStreamConsumer> consumer;
};

namespace {

QCoro::Task<void> runStream(std::shared_ptr<PortalScreenCapture::Grants> grants,
                            std::shared_ptr<PortalCaptureStream::Run> run,
                            std::shared_ptr<PortalCaptureStream::Frames> frames, PortalScreenCapture::Display display,
                            std::vector<QRect> layout, bool showsCursor) {
  // The user may take any time to answer, and the stream may be stopped or started again
  // meanwhile; hence the shared pointers instead of the stream itself.
  const auto grant = co_await grantOf(grants, showsCursor, run->pending);
  // `stop` ran before the session was known and could not close it, so it is closed here. A grant
  // without a session passes an empty path, which is ignored.
  if (run->cancelled) {
    DesktopPortal::closeSession(grants->bus, grant.session);
    co_return;
  }
  if (!grant.isGranted()) {
    frames->end(grant.refused ? PortalScreenCapture::refusedText : PortalScreenCapture::failedText);
    co_return;
  }
  // Stored before the next wait, so a `stop` during it closes the session. It also stays here when
  // a later step fails, until the stream is stopped.
  run->session = grant.session;
  const auto node = PortalScreenCapture::streamOf(grant.streams, display, layout);
  if (!node) {
    grants->log.notice("None of the portal's {} streams is display {}", grant.streams.size(), display.id);
    frames->end(PortalScreenCapture::notSharedText);
    co_return;
  }
  auto socket = co_await PortalScreenCast::openPipeWireRemote(grants->bus, grant.session);
  if (run->cancelled) co_return;
  if (!std::holds_alternative<OwnedDescriptor>(socket)) {
    grants->log.error("The portal's PipeWire socket: {}", std::get<std::string>(socket));
    frames->end(PortalScreenCapture::failedText);
    co_return;
  }
  // Weak, so the PipeWire callbacks do not keep the Frames of an ended start alive.
  std::weak_ptr<PortalCaptureStream::Frames> weak = frames;
  auto log = grants->log;
  run->connection = std::make_shared<PipeWireConnection>(
      std::move(std::get<OwnedDescriptor>(socket)), [weak, log](const std::string& why) {
        log.error("The portal's PipeWire connection failed: {}", why);
        if (const auto shared = weak.lock()) shared->end(PortalScreenCapture::failedText);
      });
  PipeWireStreamConsumer::Callbacks callbacks;
  callbacks.stateChanged = [weak, log](PipeWireStreamState state, const std::string& why) {
    // The other states need no action: a stream that works shows it by its frames.
    if (state != PipeWireStreamState::failed) return;
    log.error("The portal's PipeWire stream failed: {}", why);
    if (const auto shared = weak.lock()) shared->end(PortalScreenCapture::failedText);
  };
  callbacks.frame = [weak](const PipeWireVideoFrame& frame) {
    if (const auto shared = weak.lock()) shared->deliver(frame);
  };
  PipeWireVideoOffer offer;
  // The size in pixels is offered when it is known; otherwise the size in points stands in for it,
  // at least 1 each way.
  if (display.pixels) {
    offer.width = static_cast<std::uint32_t>(display.pixels->first);
    offer.height = static_cast<std::uint32_t>(display.pixels->second);
  } else {
    offer.width = static_cast<std::uint32_t>(std::max(1.0, display.frame.width()));
    offer.height = static_cast<std::uint32_t>(std::max(1.0, display.frame.height()));
  }
  offer.producerSize = true;
  run->consumer = std::make_unique<PipeWireStreamConsumer>(run->connection, *node, offer, "Tarnivox capture",
                                                           std::move(callbacks));
}

}  // namespace

std::vector<QRect> PortalScreenCapture::layoutOf(const std::vector<Display>& displays) {
  std::vector<QRect> layout;
  for (const auto& display : displays) layout.push_back(placeOf(display.frame));
  return layout;
}

std::optional<std::uint32_t> PortalScreenCapture::streamOf(const std::vector<PortalScreenCast::Stream>& streams,
                                                           const Display& display, const std::vector<QRect>& layout) {
  // The portal's coordinates may have another origin than ours, so a shift is found first and the
  // display is then looked up under it.
  const QRect wanted = placeOf(display.frame);
  // The shift under which the most placed streams stand where displays of their size stand; no
  // shift first.
  QPoint shift;
  int best = 0;
  // Take displays at (0, 0) of 1920x1080 and (1920, 0) of 2560x1440, and streams of those sizes at
  // (-1920, 0) and (0, 0). Unshifted, none matches; the first stream against the first display
  // gives the shift (-1920, 0), under which both match.
  std::vector<QPoint> candidates{QPoint()};
  for (const auto& stream : streams)
    for (const auto& place : layout)
      if (stream.position && stream.size == place.size()) candidates.push_back(*stream.position - place.topLeft());
  for (const auto& candidate : candidates) {
    int matched = 0;
    for (const auto& stream : streams)
      matched += stream.position && std::any_of(layout.begin(), layout.end(), [&](const QRect& place) {
                   return *stream.position - candidate == place.topLeft() && stream.size == place.size();
                 });
    // Strictly more, so a tie keeps the earlier candidate. One stream at (1920, 0) with equal
    // displays at (0, 0) and (1920, 0) matches once unshifted and once shifted, and the unshifted
    // reading wins.
    if (matched > best) {
      best = matched;
      shift = candidate;
    }
  }
  // Place and size must both agree; a stream without a size cannot match here.
  for (const auto& stream : streams)
    if (stream.position && *stream.position - shift == wanted.topLeft() && stream.size == wanted.size())
      return stream.node;
  // A portal that names no places: the only stream of the display's size.
  std::optional<std::uint32_t> unplaced;
  int sized = 0;
  // A stream with neither place nor size counts too, as nothing speaks against it.
  for (const auto& stream : streams)
    if (!stream.position && (!stream.size || stream.size == wanted.size())) {
      unplaced = stream.node;
      ++sized;
    }
  // With two such streams, as from two equal monitors, a choice would be a guess, so none is made.
  if (sized == 1) return unplaced;
  return std::nullopt;
}

PortalScreenCapture::PortalScreenCapture(QDBusConnection bus, SettingsStore& settings, Displays displays,
                                         WindowServer* windows)
    : displays_(std::move(displays)), windows_(windows), grants_(std::make_shared<Grants>(std::move(bus), settings)) {}

std::vector<WindowListEntry> PortalScreenCapture::windowList(bool onScreenOnly) const {
  // Without a window server the list is empty.
  return windows_ != nullptr ? ownWindows(*windows_, onScreenOnly) : std::vector<WindowListEntry>();
}

PortalScreenCapture::~PortalScreenCapture() = default;

ShareableContent PortalScreenCapture::shareableContent(bool onScreenOnly) const {
  ShareableContent content;
  for (const auto& entry : windowList(onScreenOnly))
    content.windows.push_back({entry.number, entry.ownerPID, entry.ownerName, entry.bounds, entry.onScreen, entry.layer,
                               entry.title, entry.bundleID});
  // The displays are asked for at each call and not stored, so the answer follows changes of the
  // layout.
  for (const auto& display : displays_()) {
    ShareableDisplay shared;
    shared.displayID = display.id;
    shared.frame = display.frame;
    // In points, like the frame; `pixelSize` gives the pixels.
    shared.width = static_cast<std::int64_t>(std::lround(display.frame.width()));
    shared.height = static_cast<std::int64_t>(std::lround(display.frame.height()));
    content.displays.push_back(shared);
  }
  return content;
}

std::optional<std::pair<std::int64_t, std::int64_t>> PortalScreenCapture::pixelSize(DisplayID display) const {
  for (const auto& known : displays_())
    if (known.id == display) return known.pixels;
  // The answer is also empty for a known display whose pixel size is not known.
  return std::nullopt;
}

std::unique_ptr<CaptureStream> PortalScreenCapture::makeStream(const CaptureContentFilter& filter,
                                                               const CaptureConfiguration& configuration) {
  if (!filter.excludedWindows.empty() || filter.includedWindows) throw CaptureRefusal(windowsText);
  // The streams share one Grants, which makes them take turns at the portal and use the same
  // token.
  return std::make_unique<PortalCaptureStream>(grants_, displays_, filter, configuration);
}

PortalCaptureStream::PortalCaptureStream(std::shared_ptr<PortalScreenCapture::Grants> grants,
                                         PortalScreenCapture::Displays displays, CaptureContentFilter filter,
                                         CaptureConfiguration configuration)
    : grants_(std::move(grants)),
      displays_(std::move(displays)),
      filter_(std::move(filter)),
      configuration_(std::move(configuration)),
      queue_(std::make_shared<SerialQueue>("io.tarnivox.capture.portal")),
      frames_(std::make_shared<Frames>()) {
  frames_->queue = queue_;
  applySettings();
}

PortalCaptureStream::~PortalCaptureStream() {
  // The stop comes first, as frames arriving after the drain would be queued again.
  stop({});
  queue_->drain();
}

void PortalCaptureStream::applySettings() {
  // Looked up before the lock, so PipeWire's thread does not wait for the display list. A display
  // that is not found leaves a width of 0, and `deliver` then skips the crop.
  std::optional<double> width;
  for (const auto& display : displays_())
    if (display.id == filter_.display) width = display.frame.width();
  const std::lock_guard lock(frames_->mutex);
  // A negative interval becomes zero, which holds no frame back.
  frames_->interval = std::chrono::duration_cast<Steady::duration>(std::max(configuration_.minimumFrameInterval, Duration::zero()));
  frames_->queueDepth = configuration_.queueDepth;
  frames_->sourceRect = configuration_.sourceRect;
  frames_->displayWidth = width.value_or(0);
  frames_->colorSpace = configuration_.colorSpace;
}

void PortalCaptureStream::addOutput(std::function<void(const CaptureSample&)> output) {
  if (!output) throw CaptureRefusal("The capture output is empty");
  const std::lock_guard lock(frames_->mutex);
  // There is one output: a second call replaces the first, from the next accepted frame on.
  frames_->output = std::make_shared<const std::function<void(const CaptureSample&)>>(std::move(output));
}

void PortalCaptureStream::start() {
  // Starting a running stream does nothing.
  if (running_) return;
  std::optional<PortalScreenCapture::Display> display;
  for (const auto& known : displays_())
    if (known.id == filter_.display) display = known;
  if (!display) throw CaptureRefusal("The display is not there");
  if (configuration_.width <= 0 || configuration_.height <= 0) throw CaptureRefusal("The capture size is invalid");
  // Set after the checks, so a refused start leaves the stream stopped and its old Frames in
  // place.
  running_ = true;
  // A start of its own: what an earlier start's PipeWire thread still holds reports nothing here.
  auto fresh = std::make_shared<Frames>();
  fresh->queue = queue_;
  // Copied once, so a handler set after the start is not used until the next one.
  fresh->stopped = onStopWithError;
  {
    const std::lock_guard lock(frames_->mutex);
    // The output outlives a restart: it is carried over from the Frames being replaced.
    fresh->output = frames_->output;
  }
  frames_ = std::move(fresh);
  // Must follow the replacement, as it writes to the current Frames; the new ones still hold
  // defaults.
  applySettings();
  // The earlier Run keeps its cancelled mark for a task that has yet to resume.
  run_ = std::make_shared<Run>();
  (void)runStream(grants_, run_, frames_, *display, PortalScreenCapture::layoutOf(displays_()),
                  configuration_.showsCursor);
}

void PortalCaptureStream::stop(std::function<void()> completion) {
  if (run_) {
    // Set before the cancel, which may resume `runStream` at once: it must find the mark, or it
    // would take the ended request for a failure.
    run_->cancelled = true;
    // A dialog still asking the user closes, and the next start need not wait for its answer.
    run_->pending->cancel(grants_->bus);
    // Closed before the teardown, so an error raised by it is not reported as the stream's
    // failure.
    frames_->open = false;
    // The stream goes before the connection it runs on.
    run_->consumer.reset();
    run_->connection.reset();
    // Empty while the grant is still awaited; `runStream` then closes the session that comes.
    DesktopPortal::closeSession(grants_->bus, run_->session);
    run_.reset();
  }
  running_ = false;
  // Queued behind the samples already on their way, and also when the stream was not running.
  if (completion) queue_->async(std::move(completion));
}

void PortalCaptureStream::updateConfiguration(const CaptureConfiguration& configuration) {
  // Checked before anything is stored, so a refused configuration changes nothing.
  if (configuration.width <= 0 || configuration.height <= 0) throw CaptureRefusal("The capture size is invalid");
  const bool cursorChanged = configuration.showsCursor != configuration_.showsCursor;
  configuration_ = configuration;
  // Enough for the interval, depth, crop and colour space, which a running stream follows from its
  // next frame.
  applySettings();
  // The pointer is drawn in by the portal's session: a change needs a session of its own.
  if (cursorChanged && running_) {
    stop({});
    // Throws CaptureRefusal if the display has gone meanwhile, and the stream then stays stopped.
    start();
  }
}

void PortalCaptureStream::updateContentFilter(const CaptureContentFilter& filter) {
  if (!filter.excludedWindows.empty() || filter.includedWindows) throw CaptureRefusal(PortalScreenCapture::windowsText);
  const bool moved = filter.display != filter_.display;
  filter_ = filter;
  // The crop's scale depends on the width of the display, which may now be another one.
  applySettings();
  // A portal session's node was chosen for the old display, so the new one is matched in a new
  // start, with the stored token.
  if (moved && running_) {
    stop({});
    start();
  }
}

}  // namespace tarnivox
