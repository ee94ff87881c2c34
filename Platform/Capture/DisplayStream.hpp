#pragma once
// The one capture primitive: a capture stream of the screen-capture facility whose complete
// frames pass through a frame filter (the display's render pass) into a layer that a window
// shows. Main thread only; the frames arrive on the stream's own frames queue, where the
// filter, the last frame and the drawing into the layer live.
//
// `onStop` hears once, on the main thread, when the capture ends by itself (an error, or a
// captured window that went away); never after `stop()`.

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/VideoFilter/VideoFilterPass.hpp"
#include "Platform/Capture/FrameLayer.hpp"
#include "System/Capture/CaptureStream.hpp"
#include "System/Capture/ScreenCapture.hpp"

namespace tarnivox {

class RowWorkers;

class DisplayStream {
 public:
  struct Options {
    std::optional<Rect> sourceRect;
    Duration frameInterval{};  // zero: no limit
    std::string colorSpace;
    bool showsCursor = true;
    std::function<void(const std::string&)> onStop;
  };

  // Throws CaptureRefusal when the output cannot be attached, std::invalid_argument for a
  // capture size outside 0…CaptureSize::maximumSide.
  DisplayStream(ScreenCapture& capture, const CaptureContentFilter& filter, std::string source, std::int64_t width,
                std::int64_t height, std::shared_ptr<FrameLayer> layer, Options options,
                RowWorkers* workers = nullptr);
  // A whole display, leaving out `excluding`: the capture size from the display's mode (or its
  // own size), times the rectangle when one is given.
  static std::unique_ptr<DisplayStream> ofDisplay(ScreenCapture& capture, const ShareableDisplay& display,
                                                  std::vector<std::uint32_t> excluding,
                                                  std::shared_ptr<FrameLayer> layer, Options options,
                                                  RowWorkers* workers = nullptr);
  ~DisplayStream();
  DisplayStream(const DisplayStream&) = delete;
  DisplayStream& operator=(const DisplayStream&) = delete;

  // Every shareable display by id once each of `displays` is listed; retries every 150 ms for
  // up to 2 s, then throws DisplayCaptureError::sourceNotFound for the first one missing.
  static QCoro::Task<std::map<DisplayID, ShareableDisplay>> findDisplays(ScreenCapture& capture, Clock& clock,
                                                                          std::vector<DisplayID> displays);

  QCoro::Task<void> start();
  void stop();
  // Asks the capture to stop and waits for the answer; never throws.
  QCoro::Task<void> stopAgain();
  void update(const Rect& sourceRect);
  void update(Duration frameInterval, bool showsCursor);
  void update(const ShareableDisplay& display, const std::optional<std::vector<std::uint32_t>>& windows,
              const Rect& sourceRect);
  // Hands the render pass to the frames queue; the last frame is shown again through it.
  void setPass(const VideoFilterPass& pass);

  const std::string& source() const { return source_; }
  bool isStopped() const { return isStopped_; }
  double scale() const { return scale_; }
  CaptureStream& captureStream() { return *stream_; }
  const std::shared_ptr<FrameLayer>& layer() const;
  // Expires when the stream goes: what a holder that must not keep it alive watches.
  std::weak_ptr<bool> lifetime() const { return alive_; }

 private:
  struct Output;
  void didStop(const std::string& reason);
  void sendConfiguration(const CaptureConfiguration& configuration);

  Logger log_{"Capture"};
  std::string source_;
  double scale_ = 1;
  bool isStopped_ = false;
  std::function<void(const std::string&)> onStop_;
  CaptureConfiguration configuration_;
  CaptureContentFilter filter_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<Output> output_;
  std::unique_ptr<CaptureStream> stream_;  // after output_: goes first, with its queue
};

}  // namespace tarnivox
