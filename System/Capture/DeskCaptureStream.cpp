/*
 * Produces a simulated display's capture frames with Qt. A timer, or deliverFrame() when delivery
 * is not automatic, takes a snapshot of the scene and the configuration and passes both to the
 * serial queue, where deliver() draws a picture or reports an idle frame if nothing changed.
 * Filter and configuration are read outside the queue and travel to it as copies; the last
 * picture's key and the output belong to the queue. End reports run on a system thread and check a
 * shared alive flag first.
 */
#include "System/Capture/DeskCaptureStream.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Entities/Common/AppIdentity.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

constexpr auto kDefaultInterval = std::chrono::microseconds(16'667);

// The display as a real screen would show it: a desktop of the display's own hue with a grid,
// the windows over it, the pointer, and the frame counter as a row of bits at the bottom left.
std::shared_ptr<FrameBuffer> render(const CaptureScene& scene, const CaptureConfiguration& configuration,
                                    std::uint64_t counter) {
  const int width = static_cast<int>(configuration.width);
  const int height = static_cast<int>(configuration.height);
  auto frame = std::make_shared<FrameBuffer>(width, height);
  frame->colorSpace = configuration.colorSpace;
  // The image wraps the frame's memory without a copy, so the painting lands directly in the frame
  // that is returned. That is why the painter is ended before the return.
  QImage image(frame->data(), width, height, static_cast<qsizetype>(frame->bytesPerRow), QImage::Format_ARGB32);
  QPainter painter(&image);
  // The source rectangle counts from the display's top left, not from the global origin, so the
  // display's own origin is added in the translation below.
  const Rect source = configuration.sourceRect.value_or(Rect(0, 0, scene.displayFrame.width(), scene.displayFrame.height()));
  const double sx = source.width() > 0 ? width / source.width() : 1;
  const double sy = source.height() > 0 ? height / source.height() : 1;
  // Scaling first and translating second lets the offset be given in points. With a display at x
  // 1920, a source starting at 100 and a scale of 2, global x 2120 lands on pixel (2120 - 2020) *
  // 2 = 200.
  painter.scale(sx, sy);
  painter.translate(-(scene.displayFrame.minX() + source.minX()), -(scene.displayFrame.minY() + source.minY()));
  const Rect& d = scene.displayFrame;
  const int hue = static_cast<int>((scene.display * 67) % 360);
  QLinearGradient desktop(d.minX(), d.minY(), d.maxX(), d.maxY());
  desktop.setColorAt(0, QColor::fromHsv(hue, 140, 90));
  desktop.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 120, 200));
  painter.fillRect(QRectF(d.minX(), d.minY(), d.width(), d.height()), desktop);
  painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
  for (double x = d.minX() + 100; x < d.maxX(); x += 100) painter.drawLine(QPointF(x, d.minY()), QPointF(x, d.maxY()));
  for (double y = d.minY() + 100; y < d.maxY(); y += 100) painter.drawLine(QPointF(d.minX(), y), QPointF(d.maxX(), y));
  painter.setPen(Qt::NoPen);
  for (const auto& window : scene.windows) {
    const QRectF r(window.frame.minX(), window.frame.minY(), window.frame.width(), window.frame.height());
    painter.setBrush(QColor::fromRgba(window.argb));
    painter.drawRect(r);
  }
  if (scene.pointer) {
    QPainterPath arrow;
    const QPointF tip(scene.pointer->x, scene.pointer->y);
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 17));
    arrow.lineTo(tip + QPointF(4.5, 13));
    arrow.lineTo(tip + QPointF(11, 12));
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
  }
  // The counter is laid out in pixels of the frame, so the scale and offset of the scene must go
  // first.
  painter.resetTransform();
  // A 1920x1080 frame gives squares of 1080 / 60 = 18 pixels; small frames keep at least 2.
  const int bit = std::max(2, std::min(width, height) / 60);
  // The lowest bit is on the left, so a counter of 5 shows white, black, white and then black. The
  // low 16 bits are shown, so the pattern repeats after 65536 pictures.
  for (int i = 0; i < 16; ++i)
    painter.fillRect(bit * (1 + i), height - 2 * bit, bit, bit, (counter >> i) & 1 ? Qt::white : Qt::black);
  painter.end();
  return frame;
}

}  // namespace

DeskCaptureStream::DeskCaptureStream(DeskScreenCapture& capture, CaptureContentFilter filter, CaptureConfiguration configuration)
    : capture_(capture), filter_(std::move(filter)), configuration_(std::move(configuration)),
      queue_(std::string(AppIdentity::identifier) + ".capture.frames") {}

DeskCaptureStream::~DeskCaptureStream() {
  // The order matters: clearing the flag silences reports that have not begun, dropping the timer
  // stops new frames, and draining lets queued blocks finish while the members they use still
  // exist.
  alive_->store(false);
  timer_.reset();
  queue_.drain();
  // A report already on its way finishes before the stream goes.
  capture_.desk().waitUntilIdle();
  capture_.forget(this);
}

void DeskCaptureStream::addOutput(std::function<void(const CaptureSample&)> output) {
  if (capture_.desk().isMissing("SCStream.addStreamOutput")) throw CaptureRefusal("The stream output could not be added");
  // Set on the queue, so the receiver does not change in the middle of a delivery.
  queue_.sync([&] { output_ = std::move(output); });
}

void DeskCaptureStream::start() {
  // The refusals come before any state changes, so a refused start leaves the stream as it was.
  if (!capture_.hasAccess()) throw CaptureRefusal("The user declined screen capture for this application");
  if (!capture_.windowServer().screen(filter_.display)) throw CaptureRefusal("The display is not available for capture");
  if (configuration_.width <= 0 || configuration_.height <= 0) throw CaptureRefusal("The capture size is invalid");
  running_ = true;
  capture_.desk().record("capture start " + std::to_string(filter_.display) + " " + std::to_string(configuration_.width) +
                         "x" + std::to_string(configuration_.height));
  if (capture_.delivery() != FrameDelivery::automatic) return;
  timer_ = std::make_unique<QTimer>();
  const auto interval = configuration_.minimumFrameInterval > Duration::zero() ? configuration_.minimumFrameInterval
                                                                               : Duration(kDefaultInterval);
  // The cast truncates, so the default of 16.667 ms becomes 16. The lower bound of 1 matters
  // because a QTimer with interval 0 fires on every pass of the event loop.
  timer_->setInterval(static_cast<int>(std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::milliseconds>(interval).count())));
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    // Keeps a slow receiver from piling up frames: with a queue depth of 4, a tick is dropped
    // while four deliveries are pending. The count rises before the block is queued and falls
    // after delivery, so waiting blocks are included.
    if (!running_ || inFlight_.load() >= std::max(1, configuration_.queueDepth)) return;
    ++inFlight_;
    queue_.async([this, scene = capture_.scene(filter_, configuration_.showsCursor), configuration = configuration_] {
      deliver(scene, configuration);
      --inFlight_;
    });
  });
  timer_->start();
}

void DeskCaptureStream::stop(std::function<void()> completion) {
  // Stops new frames; blocks already on the queue still run and deliver.
  running_ = false;
  timer_.reset();
  capture_.desk().record("capture stop " + std::to_string(filter_.display));
  if (completion) capture_.desk().runOnSystemThread(std::move(completion));
}

void DeskCaptureStream::updateConfiguration(const CaptureConfiguration& configuration) {
  if (capture_.desk().isMissing("SCStream.updateConfiguration:")) throw CaptureRefusal("The configuration was refused");
  // Frames already queued carry their own copy, so the change shows from the next snapshot on.
  configuration_ = configuration;
  capture_.desk().record("capture configure " + std::to_string(filter_.display) + " " +
                         std::to_string(configuration.width) + "x" + std::to_string(configuration.height));
  if (timer_ && configuration.minimumFrameInterval > Duration::zero())
    timer_->setInterval(static_cast<int>(std::max<std::int64_t>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(configuration.minimumFrameInterval).count())));
}

void DeskCaptureStream::updateContentFilter(const CaptureContentFilter& filter) {
  if (capture_.desk().isMissing("SCStream.updateContentFilter:")) throw CaptureRefusal("The content filter was refused");
  filter_ = filter;
}

// Runs on the queue, which is what guards the last key and the output. The key holds scene and
// configuration together, so a new size alone is enough for a fresh picture. Idle samples do not
// advance the counter, and the first picture shows 1.
FrameRef DeskCaptureStream::deliver(CaptureScene scene, CaptureConfiguration configuration) {
  CaptureSample sample;
  auto key = std::pair{std::move(scene), std::move(configuration)};
  if (last_ && *last_ == key) {
    sample.status = FrameStatus::idle;
  } else {
    sample.status = FrameStatus::complete;
    sample.image = render(key.first, key.second, rendered_.load() + 1);
    ++rendered_;
    last_ = std::move(key);
  }
  if (output_) output_(sample);
  return sample.image;
}

// Returns null when the stream is stopped and also when the picture is unchanged, though the
// receiver then still gets an idle sample. The synchronous call is what allows the block to write
// to the local image.
FrameRef DeskCaptureStream::deliverFrame() {
  if (!running_) return nullptr;
  FrameRef image;
  queue_.sync([&, scene = capture_.scene(filter_, configuration_.showsCursor), configuration = configuration_] {
    image = deliver(scene, configuration);
  });
  return image;
}

// Leaves the last key alone, so an unchanged scene after this status still comes as idle.
void DeskCaptureStream::deliverStatus(FrameStatus status) {
  if (!running_) return;
  queue_.sync([&] {
    CaptureSample sample;
    sample.status = status;
    if (output_) output_(sample);
  });
}

void DeskCaptureStream::fail(const std::string& description) {
  running_ = false;
  timer_.reset();
  // The block shares ownership of the flag, so it can be tested even after the stream is gone;
  // members are touched only after that test.
  capture_.desk().runOnSystemThread([alive = alive_, this, description] {
    if (alive->load() && onStopWithError) onStopWithError(description);
  });
}

// Unlike fail(), this leaves the stream running and its timer in place; it is a notice, not an
// end.
void DeskCaptureStream::becomeInactive() {
  capture_.desk().runOnSystemThread([alive = alive_, this] {
    if (alive->load() && onInactive) onInactive();
  });
}

}  // namespace tarnivox
