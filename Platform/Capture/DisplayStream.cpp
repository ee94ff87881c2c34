/*
 * Runs one capture stream and turns its complete frames into filtered contents of a layer. Frames
 * go from the stream's handler through Output::receive and the filter to the layer, and a new
 * render pass is queued behind them, so both use the filter in turn. Reports that the capture
 * ended hop to the main thread and reach didStop only while the object still exists. Size, rate
 * and filter changes are made on copies, which replace the stored state once the stream has
 * accepted them.
 */
#include "Platform/Capture/DisplayStream.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <stdexcept>

#include "Entities/Capture/CaptureSize.hpp"
#include "Platform/Capture/DisplayCaptureError.hpp"
#include "Platform/Capture/FrameFilter.hpp"
#include "Entities/Services/Common/MainThreadCompletion.hpp"

namespace tarnivox {

// Lives on the frames queue, except `isMuted`, which the main thread sets.
struct DisplayStream::Output {
  Output(std::shared_ptr<FrameLayer> layer_, const std::string& colorSpace, RowWorkers* workers, bool endsWhenInactive_)
      : layer(std::move(layer_)), filter(colorSpace, workers), endsWhenInactive(endsWhenInactive_) {}

  std::shared_ptr<FrameLayer> layer;
  FrameFilter filter;
  FrameRef lastFrame;
  bool endsWhenInactive;
  // Atomic because both threads touch it; once true it is not set back.
  std::atomic<bool> isMuted{false};

  static bool isComplete(const CaptureSample& sample) { return sample.status == FrameStatus::complete; }

  void receive(const CaptureSample& sample) {
    if (!sample.isScreen || isMuted.load() || !isComplete(sample) || !sample.image) return;
    // The unfiltered image is kept, so setPass can run it through a different pass later.
    lastFrame = sample.image;
    show(lastFrame);
  }
  void show(const FrameRef& frame) {
    auto filtered = filter.apply(frame);
    // Without a filter result the frame is shown as it came.
    layer->setContents(filtered ? std::move(filtered) : frame);
  }
};

namespace {

void onMainThread(std::function<void()> work) {
  // Queued even when called on the main thread, so the work never runs inside the stream's own
  // callback.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Accepts 0 and the maximum itself; the constructor calls it before making the stream, so a bad
// size leaves nothing to undo.
std::int64_t checkedSide(std::int64_t pixels) {
  if (pixels < 0 || pixels > CaptureSize::maximumSide) throw std::invalid_argument("The capture size is out of range");
  return pixels;
}

}  // namespace

DisplayStream::DisplayStream(ScreenCapture& capture, const CaptureContentFilter& filter, std::string source,
                             std::int64_t width, std::int64_t height, std::shared_ptr<FrameLayer> layer,
                             Options options, RowWorkers* workers)
    : source_(std::move(source)), scale_(filter.pointPixelScale), onStop_(std::move(options.onStop)), filter_(filter) {
  // A list of included windows marks a window capture, which is scaled to fit, drawn without
  // shadow and ended when its window goes inactive.
  const bool isWindow = filter.includedWindows.has_value();
  configuration_.sourceRect = options.sourceRect;
  configuration_.width = checkedSide(width);
  configuration_.height = checkedSide(height);
  configuration_.showsCursor = options.showsCursor;
  configuration_.minimumFrameInterval = options.frameInterval;
  configuration_.scalesToFit = isWindow;
  configuration_.ignoresShadowsSingleWindow = isWindow;
  configuration_.pixelFormat = CaptureConfiguration::bgra;
  configuration_.queueDepth = 4;
  configuration_.capturesAudio = false;
  configuration_.colorSpace = options.colorSpace;
  output_ = std::make_shared<Output>(std::move(layer), options.colorSpace, workers, isWindow);
  stream_ = capture.makeStream(filter, configuration_);
  // The lock is tried on the main thread, where the object is also destroyed, so `this` is not
  // touched after destruction.
  const auto stopped = [alive = std::weak_ptr<bool>(alive_), this](std::string reason) {
    onMainThread([alive, this, reason] {
      if (alive.lock()) didStop(reason);
    });
  };
  stream_->onStopWithError = [stopped](const std::string& description) { stopped(description); };
  stream_->onInactive = [stopped, output = output_] {
    if (output->endsWhenInactive) stopped("The window closed");
  };
  // The handler shares ownership of the output rather than holding `this`, so a late frame still
  // finds its filter and layer.
  stream_->addOutput([output = output_](const CaptureSample& sample) { output->receive(sample); });
  log_.notice("Capture {} → {}×{}", source_, configuration_.width, configuration_.height);
}

std::unique_ptr<DisplayStream> DisplayStream::ofDisplay(ScreenCapture& capture, const ShareableDisplay& display,
                                                        std::vector<std::uint32_t> excluding,
                                                        std::shared_ptr<FrameLayer> layer, Options options,
                                                        RowWorkers* workers) {
  const auto pixels = capture.pixelSize(display.displayID)
                          .value_or(std::pair{display.width, display.height});
  // Pixels per point: a display 1440 points wide with 2880 pixels gives 2. The lower bound of 1
  // avoids dividing by a zero width.
  const double k = static_cast<double>(pixels.first) / static_cast<double>(std::max<std::int64_t>(display.width, 1));
  std::int64_t width = pixels.first, height = pixels.second;
  if (options.sourceRect) {
    const auto w = CaptureSize::pixels(options.sourceRect->width(), k);
    const auto h = CaptureSize::pixels(options.sourceRect->height(), k);
    if (!w || !h) throw std::invalid_argument("The capture size is out of range");
    width = *w;
    height = *h;
  }
  // k travels on as the filter's scale, so a later update of the rectangle converts points with
  // the same factor.
  CaptureContentFilter filter{display.displayID, std::move(excluding), std::nullopt, k};
  return std::make_unique<DisplayStream>(capture, filter, std::to_string(display.displayID), width, height,
                                         std::move(layer), std::move(options), workers);
}

DisplayStream::~DisplayStream() {
  // Muted before stopping, so frames received while the stream winds down are dropped.
  output_->isMuted.store(true);
  if (stream_->isRunning()) stream_->stop();
}

const std::shared_ptr<FrameLayer>& DisplayStream::layer() const { return output_->layer; }

QCoro::Task<std::map<DisplayID, ShareableDisplay>> DisplayStream::findDisplays(ScreenCapture& capture, Clock& clock,
                                                                                std::vector<DisplayID> displays) {
  const Instant deadline = clock.monotonicNow() + std::chrono::seconds(2);
  for (;;) {
    std::map<DisplayID, ShareableDisplay> found;
    for (const auto& display : capture.shareableContent(true).displays) found.emplace(display.displayID, display);
    std::optional<DisplayID> missing;
    for (const auto id : displays)
      if (!found.contains(id)) {
        missing = id;
        break;
      }
    if (!missing) co_return found;
    // Checked after a lookup, so at least one is made. A miss at 1.95 s still sleeps and looks
    // again at about 2.1 s before throwing.
    if (clock.monotonicNow() >= deadline) throw DisplayCaptureError::sourceNotFound(*missing);
    co_await clock.sleep(std::chrono::milliseconds(150));
  }
}

QCoro::Task<void> DisplayStream::start() {
  stream_->start();
  co_return;
}

void DisplayStream::stop() {
  // Set first, so a stop report already queued for the main thread is ignored by didStop.
  isStopped_ = true;
  output_->isMuted.store(true);
  stream_->stop();
}

// Neither mutes the output nor sets isStopped_; unless stop() came first, a stop report can still
// reach onStop.
QCoro::Task<void> DisplayStream::stopAgain() {
  auto stopStream = [this](auto complete) { stream_->stop([complete] { complete(true); }); };
  co_await MainThreadCompletion<bool>(stopStream);
}

void DisplayStream::sendConfiguration(const CaptureConfiguration& configuration) {
  try {
    stream_->updateConfiguration(configuration);
    // Stored only after the stream took it, so a refused change is not carried into the next
    // update.
    configuration_ = configuration;
  } catch (const std::exception& error) {
    log_.error("Capture {} update failed: {}", source_, error.what());
  }
}

void DisplayStream::update(const Rect& sourceRect) {
  const auto width = CaptureSize::pixels(sourceRect.width(), scale_);
  const auto height = CaptureSize::pixels(sourceRect.height(), scale_);
  // The size is checked by the conversion, the origin only here; a rejected rectangle leaves the
  // stream as it was.
  if (!width || !height || !std::isfinite(sourceRect.minX()) || !std::isfinite(sourceRect.minY())) {
    log_.error("Capture {} update failed: {}", source_, "the source rectangle is out of range");
    return;
  }
  auto configuration = configuration_;
  configuration.sourceRect = sourceRect;
  configuration.width = *width;
  configuration.height = *height;
  sendConfiguration(configuration);
}

void DisplayStream::update(Duration frameInterval, bool showsCursor) {
  auto configuration = configuration_;
  configuration.minimumFrameInterval = frameInterval;
  configuration.showsCursor = showsCursor;
  sendConfiguration(configuration);
}

void DisplayStream::update(const ShareableDisplay& display, const std::optional<std::vector<std::uint32_t>>& windows,
                           const Rect& sourceRect) {
  // An absent list keeps the current filter, while an empty one still replaces it. If the filter
  // is refused, the rectangle is updated all the same.
  if (windows) {
    try {
      auto filter = filter_;
      filter.display = display.displayID;
      filter.includedWindows = windows;
      filter.excludedWindows.clear();
      stream_->updateContentFilter(filter);
      filter_ = filter;
    } catch (const std::exception& error) {
      log_.error("Capture {} filter update failed: {}", source_, error.what());
    }
  }
  update(sourceRect);
}

void DisplayStream::setPass(const VideoFilterPass& pass) {
  stream_->queue().async([output = output_, pass] {
    output->filter.set(pass);
    // Redraws at once, since the layer would otherwise keep the old look until the next complete
    // frame.
    if (output->lastFrame && !output->isMuted.load()) output->show(output->lastFrame);
  });
}

void DisplayStream::didStop(const std::string& reason) {
  // An error and an inactive window may both be reported; only the first gets through.
  if (isStopped_) return;
  isStopped_ = true;
  log_.notice("Capture of {} stopped with error: {}", source_, reason);
  if (onStop_) onStop_(reason);
}

}  // namespace tarnivox
