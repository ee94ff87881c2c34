#pragma once
// One capture stream of an X server (X11ScreenCapture makes them). A thread of the stream's own,
// over a connection of its own, fetches the frames: it learns from DAMAGE what changed in the
// captured rectangle and has only that copied into a pool of shared-memory segments. Where the
// server offers shared pixmaps and Render, each segment is a 32-bit pixmap and the server copies
// the changed rectangles into it with their pixels made opaque, so the stream touches no pixel;
// elsewhere MIT-SHM's GetImage copies the changed rows (plain GetImage into memory of our own
// where the server has no MIT-SHM) and the stream makes them opaque.
// Each segment is one frame's pixels: a frame still shown keeps its segment, and the next frame
// goes into another one, which catches up on what changed since it was last written. A screen
// that did not change gives idle frames (four a second) without asking the server anything; a
// change wakes the thread at once, and its frame goes as soon as the minimum frame interval since
// the last one allows. The frames reach the
// output on the stream's serial queue, at most `queueDepth` on their way at once.
//
// The cursor is drawn in from XFIXES when the configuration asks for it; the byte X leaves in
// the alpha channel is made opaque. With windows left out, or only some windows kept, the
// rectangle is composed on the server from the top-level windows' own pictures (X11WindowComposer)
// and then fetched the same way.
//
// The connection is the stream's so that its thread waits on its own socket, and so that what the
// server keeps for it (the shared-memory attachments, the DAMAGE objects, the windows' automatic
// redirection where no compositing manager runs) goes away with the connection: when the stream
// stops, and when the process ends in any way.

#include <QRect>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Linux/Capture/ThreadedCaptureStream.hpp"

namespace tarnivox {

// Where a stream looks: a rectangle of the root window in pixels, and which top-level windows (X
// ids of the root's children) are left out, or the only ones kept.
struct X11CaptureAim {
  QRect pixels;
  std::vector<std::uint32_t> excluded;
  std::optional<std::vector<std::uint32_t>> included;
  friend bool operator==(const X11CaptureAim&, const X11CaptureAim&) = default;
};

// How a stream has the server copy the pixels, the best first: Render into shared pixmaps,
// MIT-SHM's GetImage into shared memory, plain GetImage.
enum class X11Fetch { sharedPixmaps, sharedImages, plainImages };

class X11CaptureStream final : public ThreadedCaptureStream<X11CaptureAim> {
 public:
  using Aim = X11CaptureAim;

  // `best`: the best way the stream may use, where the server offers it (a lesser one is for
  // measuring and testing the others).
  X11CaptureStream(std::string display, CaptureContentFilter filter, CaptureConfiguration configuration, Aiming aiming,
                   X11Fetch best = X11Fetch::sharedPixmaps);

  // What the capture thread did so far: frames fetched from the server, complete and idle frames
  // delivered, and the rows copied.
  struct Counts {
    std::uint64_t fetches = 0;
    std::uint64_t complete = 0;
    std::uint64_t idle = 0;
    std::uint64_t rows = 0;
    X11Fetch way = X11Fetch::plainImages;  // how it fetches now
  };
  Counts counts() const;

 private:
  struct Worker;
  std::shared_ptr<Thread> makeThread() const override;

  std::string display_;
  X11Fetch best_;
};

}  // namespace tarnivox
