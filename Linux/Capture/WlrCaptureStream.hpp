#pragma once
// One capture stream of a wlroots compositor (WlrScreenCapture makes them), over wlroots' screen
// copy (`zwlr_screencopy_manager_v1`). A thread of the stream's own, on a Wayland connection of
// its own, asks the compositor for the output's frames: the first with `copy`, every later one
// with `copy_with_damage`, which the compositor answers only once something on the output changed,
// telling what. The compositor writes the output into one wl_shm buffer of the stream's (in the
// format its `buffer` event names: XRGB8888 or ARGB8888, which are BGRA in memory); from there
// only the rows that changed go into a pool of at least four frames, each catching up on what
// changed since it was last written (a frame still shown keeps its memory), turned the right way
// up where the compositor says the copy is y-inverted and made opaque. A screen that did not
// change gives idle frames (four a second) without asking the compositor anything; a change is
// asked for no more often than the minimum frame interval allows. The frames reach the output on
// the stream's serial queue, at most `queueDepth` on their way at once.
//
// The cursor is drawn in by the compositor when the configuration asks for it. The output is
// found among the compositor's by its name (wl_output's own, else xdg-output's), else by its
// place; an output withdrawn (switched off, unplugged) ends the stream through
// `onStopWithError`. Screen copy takes everything on the output: windows cannot be left out.

#include <QPoint>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "System/Capture/CaptureStream.hpp"

namespace tarnivox {

class WlrCaptureStream final : public CaptureStream {
 public:
  // Where the stream looks: an output of the compositor by its name (and its place in the
  // compositor's layout when no output has that name), and the part of it shown, in points of
  // the display's `points` size; none: the whole output.
  struct Aim {
    std::string output;
    QPoint position;
    QSize points;
    std::optional<Rect> sourceRect;
    QSize sourcePixels;  // the capture size asked for with a source rectangle
    friend bool operator==(const Aim&, const Aim&) = default;
  };
  // What the facility says on the main thread: where a filter and configuration look now, or
  // nothing with the reason when the source is gone.
  using Aiming = std::function<std::optional<Aim>(const CaptureContentFilter&, const CaptureConfiguration&,
                                                  std::string& why)>;

  // `socket`: the compositor's Wayland socket ("" for $WAYLAND_DISPLAY).
  WlrCaptureStream(std::string socket, CaptureContentFilter filter, CaptureConfiguration configuration, Aiming aiming);
  ~WlrCaptureStream() override;

  void addOutput(std::function<void(const CaptureSample&)> output) override;
  // Throws CaptureRefusal when the source is not there, windows are to be left out or kept alone,
  // or the size is invalid.
  void start() override;
  using CaptureStream::stop;
  // `completion` runs on the frames queue once the capture thread has ended.
  void stop(std::function<void()> completion) override;
  void updateConfiguration(const CaptureConfiguration& configuration) override;
  void updateContentFilter(const CaptureContentFilter& filter) override;

  bool isRunning() const override { return running_; }
  const CaptureConfiguration& configuration() const override { return configuration_; }
  const CaptureContentFilter& contentFilter() const override { return filter_; }
  SerialQueue& queue() override { return queue_; }

  // Asks the facility again where the stream looks (the display list changed): it follows the
  // source, or ends through `onStopWithError` when the source is gone. Main thread.
  void reaim();
  const Aim& aim() const { return aim_; }

  // What the capture thread did so far: the compositor's copies, complete and idle frames
  // delivered, the rows the compositor reported changed, and the rows copied into frames.
  struct Counts {
    std::uint64_t copies = 0;
    std::uint64_t complete = 0;
    std::uint64_t idle = 0;
    std::uint64_t damagedRows = 0;
    std::uint64_t rows = 0;
  };
  Counts counts() const;

  // Told when the stream goes (its facility forgets it).
  std::function<void()> onGone;

 private:
  struct Worker;
  void post(const Aim& aim);
  void end(const std::string& reason);

  std::string socket_;
  CaptureContentFilter filter_;
  CaptureConfiguration configuration_;
  Aiming aiming_;
  Aim aim_;
  bool running_ = false;
  SerialQueue queue_;
  // On the queue only:
  std::function<void(const CaptureSample&)> output_;
  std::shared_ptr<Worker> worker_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace tarnivox
