#pragma once
// A recorder of a capture stream's samples, kept for the test thread, and the colour of a frame's
// pixel: what the capture tests of every world read frames with.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdint>
#include <functional>
#include <mutex>

#include "System/Capture/CaptureStream.hpp"

namespace tarnivox::testing {

// Runs the event loop until `done` holds, at most 60 s.
inline bool eventually(const std::function<bool()>& done) {
  QDeadlineTimer deadline(60000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// The samples a stream delivered, kept for the test thread.
class SampleRecorder {
 public:
  void attach(CaptureStream& stream) {
    stream.addOutput([this](const CaptureSample& sample) {
      std::lock_guard lock(mutex_);
      if (sample.status == FrameStatus::complete && sample.image) {
        last_ = sample.image;
        ++complete_;
      } else if (sample.status == FrameStatus::idle) {
        ++idle_;
      }
    });
  }
  FrameRef last() const {
    std::lock_guard lock(mutex_);
    return last_;
  }
  int complete() const {
    std::lock_guard lock(mutex_);
    return complete_;
  }
  int idle() const {
    std::lock_guard lock(mutex_);
    return idle_;
  }
  // Waits for a complete frame that `holds`.
  FrameRef frameWhere(const std::function<bool(const FrameBuffer&)>& holds) const {
    FrameRef found;
    eventually([&] {
      const auto frame = last();
      if (frame && holds(*frame)) found = frame;
      return found != nullptr;
    });
    return found;
  }

 private:
  mutable std::mutex mutex_;
  FrameRef last_;
  int complete_ = 0;
  int idle_ = 0;
};

// The colour of one pixel of a frame as 0xRRGGBB, and whether it is opaque.
inline std::uint32_t rgbAt(const FrameBuffer& frame, int x, int y) {
  const auto* p = frame.pixel(x, y);
  return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}
inline bool opaqueAt(const FrameBuffer& frame, int x, int y) { return frame.pixel(x, y)[3] == 255; }

}  // namespace tarnivox::testing
