#pragma once
// One capture stream of the simulated screen-capture facility. Its configuration and content
// filter are set on the main thread; its samples arrive on its own serial queue ("frames
// queue"), and its end reports on the desk's system thread, as the real facility does.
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

#include "Entities/Common/Date.hpp"
#include "System/Capture/FrameBuffer.hpp"
#include "System/Capture/ScreenCapture.hpp"
#include "System/Capture/SerialQueue.hpp"

namespace tarnivox {

// What a stream shows: a whole display without some windows, or exactly some windows of it.
struct CaptureContentFilter {
  DisplayID display = 0;
  std::vector<std::uint32_t> excludedWindows;
  std::optional<std::vector<std::uint32_t>> includedWindows;
  double pointPixelScale = 1;
  friend bool operator==(const CaptureContentFilter&, const CaptureContentFilter&) = default;
};

struct CaptureConfiguration {
  static constexpr std::uint32_t bgra = 0x42475241;

  std::int64_t width = 0;  // pixels
  std::int64_t height = 0;
  std::optional<Rect> sourceRect;  // points, from the display's top left
  bool showsCursor = true;
  Duration minimumFrameInterval{};  // zero: no limit
  bool scalesToFit = false;
  bool ignoresShadowsSingleWindow = false;
  std::uint32_t pixelFormat = bgra;
  int queueDepth = 4;
  bool capturesAudio = false;
  std::string colorSpace;
  friend bool operator==(const CaptureConfiguration&, const CaptureConfiguration&) = default;
};

enum class FrameStatus { complete, idle, blank, suspended, started, stopped };

struct CaptureSample {
  bool isScreen = true;                // false: audio
  std::optional<FrameStatus> status;   // absent: the sample carries no status
  FrameRef image;
};

class CaptureStream {
 public:
  // Streams are made by ScreenCapture::makeStream.
  CaptureStream(ScreenCapture& capture, CaptureContentFilter filter, CaptureConfiguration configuration);
  ~CaptureStream();
  CaptureStream(const CaptureStream&) = delete;
  CaptureStream& operator=(const CaptureStream&) = delete;

  // The receiver of screen samples, called on `queue()`. Throws CaptureRefusal when the desk
  // lacks "SCStream.addStreamOutput".
  void addOutput(std::function<void(const CaptureSample&)> output);
  // Delegate reports, on the desk's system thread.
  std::function<void(const std::string& description)> onStopWithError;
  std::function<void()> onInactive;

  // Throws CaptureRefusal without access or when the display is not shareable.
  void start();
  // Stops capturing; `completion` (may be empty) runs on the desk's system thread.
  void stop(std::function<void()> completion = {});
  // Throw CaptureRefusal when the desk lacks "SCStream.updateConfiguration:" or
  // "SCStream.updateContentFilter:".
  void updateConfiguration(const CaptureConfiguration& configuration);
  void updateContentFilter(const CaptureContentFilter& filter);

  bool isRunning() const { return running_; }
  const CaptureConfiguration& configuration() const { return configuration_; }
  const CaptureContentFilter& contentFilter() const { return filter_; }
  SerialQueue& queue() { return queue_; }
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

  ScreenCapture& capture_;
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
