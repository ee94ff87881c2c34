#pragma once
// The graphics device of the simulated desk, as far as an overlay drawn in extended range needs
// it: the system default device ("MTLCreateSystemDefaultDevice" can be missing from the desk),
// its command queues and buffers, and a layer that hands out a few drawables. A committed
// buffer records its clears in the desk's journal ("clear 8x8 (1.5, 1.5, 1.5, 1)") and
// presents its drawable later on the system thread, where the drawable's presented handlers
// run and the drawable goes back to its layer.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class MetalLayer;

// One drawable of a layer; its texture is the layer's drawable size.
class MetalDrawable {
 public:
  // Runs on the system thread once the drawable is on screen.
  void addPresentedHandler(std::function<void()> handler);
  std::int64_t width() const;
  std::int64_t height() const;

 private:
  friend class MetalLayer;
  friend class MetalCommandBuffer;
  struct State;
  explicit MetalDrawable(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

using MetalClearColor = std::array<double, 4>;  // red, green, blue, alpha

class MetalCommandBuffer {
 public:
  // A render pass whose only work is to clear the drawable's texture to `color` and store it.
  void encodeClear(const MetalDrawable& drawable, MetalClearColor color);
  void presentDrawable(const MetalDrawable& drawable);
  void commit();

 private:
  friend class MetalCommandQueue;
  explicit MetalCommandBuffer(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
  std::vector<std::pair<std::shared_ptr<MetalDrawable::State>, MetalClearColor>> clears_;
  std::vector<std::shared_ptr<MetalDrawable::State>> presents_;
  bool committed_ = false;
};

class MetalCommandQueue {
 public:
  // Nothing when the queue cannot give a buffer now (the desk lacks "MTLCommandQueue.commandBuffer").
  std::optional<MetalCommandBuffer> commandBuffer();

 private:
  friend class MetalDevice;
  explicit MetalCommandQueue(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

class MetalDevice {
 public:
  // The system default device; nothing when this desk lacks one.
  static std::optional<MetalDevice> systemDefault(DeskState& desk);
  MetalCommandQueue makeCommandQueue() const { return MetalCommandQueue(*desk_); }

 private:
  friend class MetalLayer;
  explicit MetalDevice(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

// A layer shown in a window; it stretches its drawables over the window.
class MetalLayer {
 public:
  static constexpr std::uint32_t rgba16Float = 115;

  explicit MetalLayer(const MetalDevice& device);

  std::uint32_t pixelFormat = 80;
  bool wantsExtendedDynamicRangeContent = false;
  std::string colorSpace;         // "extendedLinearDisplayP3"
  std::string compositingFilter;  // "multiplyBlendMode": the layer multiplies what lies below
  bool opaque = true;
  std::int64_t drawableWidth = 0;
  std::int64_t drawableHeight = 0;
  bool allowsNextDrawableTimeout = true;
  int maximumDrawableCount() const { return 3; }

  // A free drawable; nothing while every drawable is still on its way to the screen.
  std::optional<MetalDrawable> nextDrawable();
  // Drawables handed out and not yet presented.
  int drawablesInUse() const;

  // The layer's drawables in use, shared with them.
  struct Pool;

 private:
  std::shared_ptr<Pool> pool_;
};

}  // namespace tarnivox
