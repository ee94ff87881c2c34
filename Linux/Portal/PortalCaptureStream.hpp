#pragma once
// One capture stream through the desktop portal (PortalScreenCapture makes them). Starting it
// starts a portal session (the user may be asked) and returns at once; the portal's stream of the
// display is then consumed over the socket the portal hands over, on PipeWire's thread, and each
// frame is copied once, into a BGRA buffer of its own (a cropped rectangle when the configuration
// names one, the alpha made opaque), and handed to the output on the stream's queue, no sooner
// than the minimum frame interval after the one before and at most `queueDepth` on their way at
// once. The producer sends a frame only when the picture changed. A refusal, a display the user
// did not share, and a stream that fails end the stream through `onStopWithError` (on the main
// thread or PipeWire's), once.

#include <memory>
#include <string>

#include "Linux/Portal/PortalScreenCapture.hpp"
#include "System/Capture/CaptureStream.hpp"

namespace tarnivox {

class PortalCaptureStream final : public CaptureStream {
 public:
  PortalCaptureStream(std::shared_ptr<PortalScreenCapture::Grants> grants, PortalScreenCapture::Displays displays,
                      CaptureContentFilter filter, CaptureConfiguration configuration);
  ~PortalCaptureStream() override;

  void addOutput(std::function<void(const CaptureSample&)> output) override;
  // Throws CaptureRefusal when the display is not there or the size is invalid.
  void start() override;
  using CaptureStream::stop;
  // Ends the portal session and the PipeWire stream; `completion` runs on the frames queue.
  void stop(std::function<void()> completion) override;
  void updateConfiguration(const CaptureConfiguration& configuration) override;
  // Throws CaptureRefusal for windows left out or kept: the portal shows whole monitors.
  void updateContentFilter(const CaptureContentFilter& filter) override;

  bool isRunning() const override { return running_; }
  const CaptureConfiguration& configuration() const override { return configuration_; }
  const CaptureContentFilter& contentFilter() const override { return filter_; }
  SerialQueue& queue() override { return *queue_; }

  // What PipeWire's thread shares with the stream, and one start's portal session and PipeWire
  // stream, shared with the task that makes them.
  struct Frames;
  struct Run;

 private:
  void applySettings();

  std::shared_ptr<PortalScreenCapture::Grants> grants_;
  PortalScreenCapture::Displays displays_;
  CaptureContentFilter filter_;
  CaptureConfiguration configuration_;
  bool running_ = false;
  std::shared_ptr<SerialQueue> queue_;
  std::shared_ptr<Frames> frames_;
  std::shared_ptr<Run> run_;
};

}  // namespace tarnivox
