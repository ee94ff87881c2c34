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

#include <cstdint>
#include <optional>
#include <string>

#include "Linux/Capture/ThreadedCaptureStream.hpp"

namespace tarnivox {

// Where a stream looks: an output of the compositor by its name (and its place in the
// compositor's layout when no output has that name), and the part of it shown, in points of the
// display's `points` size; none: the whole output.
struct WlrCaptureAim {
  std::string output;
  QPoint position;
  QSize points;
  std::optional<Rect> sourceRect;
  QSize sourcePixels;  // the capture size asked for with a source rectangle
  friend bool operator==(const WlrCaptureAim&, const WlrCaptureAim&) = default;
};

class WlrCaptureStream final : public ThreadedCaptureStream<WlrCaptureAim> {
 public:
  using Aim = WlrCaptureAim;

  // `socket`: the compositor's Wayland socket ("" for $WAYLAND_DISPLAY).
  WlrCaptureStream(std::string socket, CaptureContentFilter filter, CaptureConfiguration configuration, Aiming aiming);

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

 private:
  struct Worker;
  std::shared_ptr<Thread> makeThread() const override;

  std::string socket_;
};

}  // namespace tarnivox
