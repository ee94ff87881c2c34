#pragma once
// What a capture draws into and a window shows: the newest picture, set from a stream's frames
// thread and read by the window's painting on the main thread, with where and how the window
// places it (frame in the window's points, y growing downwards; stretched or fitted keeping the
// aspect ratio; rounded corners). `onChange` (set on the main thread) hears of every new
// picture on the thread that set it.

#include <functional>
#include <mutex>

#include "Entities/Common/Geometry.hpp"
#include "System/Capture/FrameBuffer.hpp"

namespace tarnivox {

class FrameLayer {
 public:
  enum class Gravity { resize, resizeAspect };

  void setContents(FrameRef contents) {
    std::function<void()> notify;
    {
      std::lock_guard lock(mutex_);
      contents_ = std::move(contents);
      notify = onChange_;
    }
    if (notify) notify();
  }
  FrameRef contents() const {
    std::lock_guard lock(mutex_);
    return contents_;
  }
  void setOnChange(std::function<void()> onChange) {
    std::lock_guard lock(mutex_);
    onChange_ = std::move(onChange);
  }

  // Main thread only.
  Rect frame;
  Gravity gravity = Gravity::resize;
  double cornerRadius = 0;

 private:
  mutable std::mutex mutex_;
  FrameRef contents_;
  std::function<void()> onChange_;
};

}  // namespace tarnivox
