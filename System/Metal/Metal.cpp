/*
 * Simulates drawables that are lent out by a layer, cleared and presented through a command
 * buffer, and returned when released. The count of lent drawables lives in a pool that the layer
 * and its drawables own jointly, so a drawable may outlive its layer. Committing journals the
 * clears at once, while presenting is handed to the system thread.
 */
#include "System/Metal/Metal.hpp"

#include <cstdio>
#include <mutex>

namespace tarnivox {

// Shared between the layer, its drawables and the system thread that presents them.
struct MetalLayer::Pool {
  std::mutex mutex;
  int inUse = 0;
};

// A drawable goes back to its layer when the last reference to it goes: after it was presented,
// or when it was dropped unused.
struct MetalDrawable::State {
  // Balances the increment in nextDrawable. Command buffers hold references too, so a drawable
  // stays in use until they and the presenting task have let go of it.
  ~State() {
    std::lock_guard lock(pool->mutex);
    --pool->inUse;
  }
  std::shared_ptr<MetalLayer::Pool> pool;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::mutex mutex;
  std::vector<std::function<void()>> presentedHandlers;
};

void MetalDrawable::addPresentedHandler(std::function<void()> handler) {
  std::lock_guard lock(state_->mutex);
  state_->presentedHandlers.push_back(std::move(handler));
}

std::int64_t MetalDrawable::width() const { return state_->width; }
std::int64_t MetalDrawable::height() const { return state_->height; }

namespace {

std::string number(double value) {
  // "%g" drops trailing zeros: 1.5 prints as 1.5 and 1.0 as 1.
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", value);
  return text.data();
}

}  // namespace

void MetalCommandBuffer::encodeClear(const MetalDrawable& drawable, MetalClearColor color) {
  clears_.emplace_back(drawable.state_, color);
}

void MetalCommandBuffer::presentDrawable(const MetalDrawable& drawable) { presents_.push_back(drawable.state_); }

void MetalCommandBuffer::commit() {
  // A second commit does nothing, so clears are not journalled twice.
  if (committed_) return;
  committed_ = true;
  for (const auto& [drawable, color] : clears_)
    desk_->record("clear " + std::to_string(drawable->width) + "x" + std::to_string(drawable->height) + " (" +
                  number(color[0]) + ", " + number(color[1]) + ", " + number(color[2]) + ", " + number(color[3]) + ")");
  // The task captures its own references, so the drawables survive even if the buffer is destroyed
  // first.
  desk_->runOnSystemThread([presents = presents_] {
    for (const auto& drawable : presents) {
      std::vector<std::function<void()>> handlers;
      {
        // Handlers are taken out under the lock and run outside it, so one may add another handler
        // without deadlock, and none runs twice.
        std::lock_guard lock(drawable->mutex);
        handlers.swap(drawable->presentedHandlers);
      }
      for (const auto& handler : handlers) handler();
    }
  });
}

std::optional<MetalCommandBuffer> MetalCommandQueue::commandBuffer() {
  if (desk_->isMissing("MTLCommandQueue.commandBuffer")) return std::nullopt;
  return MetalCommandBuffer(*desk_);
}

std::optional<MetalDevice> MetalDevice::systemDefault(DeskState& desk) {
  if (desk.isMissing("Metal") || desk.isMissing("MTLCreateSystemDefaultDevice")) return std::nullopt;
  return MetalDevice(desk);
}

MetalLayer::MetalLayer(const MetalDevice&) : pool_(std::make_shared<Pool>()) {}

std::optional<MetalDrawable> MetalLayer::nextDrawable() {
  if (drawableWidth <= 0 || drawableHeight <= 0) return std::nullopt;
  {
    std::lock_guard lock(pool_->mutex);
    // Does not wait: with three drawables out, a fourth request gets nothing.
    if (pool_->inUse >= maximumDrawableCount()) return std::nullopt;
    ++pool_->inUse;
  }
  auto state = std::make_shared<MetalDrawable::State>();
  state->pool = pool_;
  // The size is copied, so resizing the layer later does not affect this drawable.
  state->width = drawableWidth;
  state->height = drawableHeight;
  return MetalDrawable(std::move(state));
}

int MetalLayer::drawablesInUse() const {
  std::lock_guard lock(pool_->mutex);
  return pool_->inUse;
}

}  // namespace tarnivox
