#pragma once
// One capture stream of the simulated screen-capture facility. Its samples arrive on its own
// serial queue, and its end reports on the desk's system thread, as the real facility does.
//
// With automatic delivery a running stream renders at its minimum frame interval (60 per second
// when none is set): a picture that changed is a complete frame, an unchanged one an idle frame
// without an image. Tests deliver, fail and end streams themselves.

#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "System/Capture/CaptureStream.hpp"
#include "System/Capture/DeskScreenCapture.hpp"

namespace tarnivox {

class DeskCaptureStream : public CaptureStream {
 public:
  // Streams are made by DeskScreenCapture::makeStream.
  DeskCaptureStream(DeskScreenCapture& capture, CaptureContentFilter filter, CaptureConfiguration configuration);
  ~DeskCaptureStream() override;

  // The receiver of screen samples, called on `queue()`. Throws CaptureRefusal when the desk
  // lacks "SCStream.addStreamOutput".
  void addOutput(std::function<void(const CaptureSample&)> output) override;
  // onStopWithError and onInactive report on the desk's system thread.

  // Throws CaptureRefusal without access or when the display is not shareable.
  void start() override;
  // Stops capturing; `completion` (may be empty) runs on the desk's system thread.
  using CaptureStream::stop;
  void stop(std::function<void()> completion) override;
  // Throw CaptureRefusal when the desk lacks "SCStream.updateConfiguration:" or
  // "SCStream.updateContentFilter:".
  void updateConfiguration(const CaptureConfiguration& configuration) override;
  void updateContentFilter(const CaptureContentFilter& filter) override;

  bool isRunning() const override { return running_; }
  const CaptureConfiguration& configuration() const override { return configuration_; }
  const CaptureContentFilter& contentFilter() const override { return filter_; }
  SerialQueue& queue() override { return queue_; }
  // Tests: the desk's stream behind a stream of the desk's capture.
  static DeskCaptureStream& of(CaptureStream& stream) { return dynamic_cast<DeskCaptureStream&>(stream); }
  // Complete frames rendered so far.
  std::uint64_t renderedFrames() const { return rendered_.load(); }

  // Tests: renders the display now and delivers the sample, waiting until the output has it;
  // answers the image (null for an idle frame). Delivers nothing when the stream is not running.
  FrameRef deliverFrame();
  void deliverStatus(FrameStatus status);
  // Tests: the facility ends the stream with an error, or reports it inactive.
  void fail(const std::string& description);
  void becomeInactive();

 private:
  FrameRef deliver(CaptureScene scene, CaptureConfiguration configuration);

  DeskScreenCapture& capture_;
  CaptureContentFilter filter_;
  CaptureConfiguration configuration_;
  bool running_ = false;
  std::unique_ptr<QTimer> timer_;
  SerialQueue queue_;
  // On the queue only:
  std::function<void(const CaptureSample&)> output_;
  std::optional<std::pair<CaptureScene, CaptureConfiguration>> last_;
  std::atomic<std::uint64_t> rendered_{0};
  std::atomic<int> inFlight_{0};
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace tarnivox
