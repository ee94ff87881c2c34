#pragma once
// One capture stream of a screen-capture facility (ScreenCapture): what it shows (the content
// filter) and how (the configuration) are set on the main thread; its samples arrive on its own
// serial queue ("frames queue"), a complete frame with its image, an unchanged picture as an
// idle frame without one; its end reports on a thread of the facility's choosing.

#include <cstdint>
#include <functional>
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
  virtual ~CaptureStream() = default;

  // The receiver of screen samples, called on `queue()`. Throws CaptureRefusal when the output
  // cannot be added.
  virtual void addOutput(std::function<void(const CaptureSample&)> output) = 0;
  // The facility's reports: the stream ended with an error; a captured window went away.
  std::function<void(const std::string& description)> onStopWithError;
  std::function<void()> onInactive;

  // Throws CaptureRefusal without access, when the display is not there or the size is invalid.
  virtual void start() = 0;
  // Stops capturing; `completion` (may be empty) runs on a thread of the facility's once the
  // capture has stopped.
  virtual void stop(std::function<void()> completion) = 0;
  void stop() { stop({}); }
  // Throw CaptureRefusal when the facility refuses the change.
  virtual void updateConfiguration(const CaptureConfiguration& configuration) = 0;
  virtual void updateContentFilter(const CaptureContentFilter& filter) = 0;

  virtual bool isRunning() const = 0;
  virtual const CaptureConfiguration& configuration() const = 0;
  virtual const CaptureContentFilter& contentFilter() const = 0;
  virtual SerialQueue& queue() = 0;

 protected:
  CaptureStream() = default;
  CaptureStream(const CaptureStream&) = delete;
  CaptureStream& operator=(const CaptureStream&) = delete;
};

}  // namespace tarnivox
