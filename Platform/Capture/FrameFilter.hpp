#pragma once
// Applies one display's render pass to captured frames on the processor: a perspective warp for
// the geometry (bilinear, over black), a trilinear lookup in the pass's colour cube, and
// luminance sharpening, in that order, with the rows split over a pool of worker threads.
// Output goes into a pool of at most four reused buffers; a buffer is taken again once nobody
// but the pool holds it. An identity pass costs nothing: the captured frame is shown as it is.
// Used on one stream's frames thread only.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/VideoFilter/VideoFilterPass.hpp"
#include "System/Capture/FrameBuffer.hpp"

namespace tarnivox {

class RowWorkers;

class FrameFilter {
 public:
  static constexpr std::size_t poolLimit = 4;
  // Sharpening below this strength changes nothing visible and is left out.
  static constexpr double minimumSharpness = 0.005;

  // `workers` null: every row on the calling thread.
  explicit FrameFilter(std::string colorSpace, RowWorkers* workers);

  void set(const VideoFilterPass& pass);
  // The filtered picture to show, or null when the captured frame itself should be shown. With
  // every pooled buffer still in use, the previous output is shown again.
  FrameRef apply(const FrameRef& frame);

  bool isIdentity() const { return isIdentity_; }
  bool warps() const { return warp_.has_value(); }
  bool looksUpCube() const { return cubeSize_ > 0; }
  bool sharpens() const { return sharpness_ > 0; }
  std::size_t pooledBuffers() const { return surfaces_.size(); }

 private:
  // Output pixel centre (y-down) → source pixel position, through the inverse of the warp.
  struct Warp {
    std::array<double, 9> inverse{};  // 3 × 3, row-major
    bool degenerate = false;
  };

  std::shared_ptr<FrameBuffer> freeSurface(const FrameBuffer& like);
  void warpAndLookUp(const FrameBuffer& source, FrameBuffer& target, int first, int end) const;
  void measureLuminance(const FrameBuffer& source, int first, int end);
  void sharpen(const FrameBuffer& source, FrameBuffer& target, int first, int end) const;
  void lookUp(float r, float g, float b, float out[3]) const;
  void run(int rows, const std::function<void(int, int)>& work) const;

  std::string colorSpace_;
  RowWorkers* workers_;
  bool isIdentity_ = true;
  std::optional<VideoFilter> geometry_;
  std::optional<Warp> warp_;  // prepared for `warpSize_`
  int warpWidth_ = 0;
  int warpHeight_ = 0;
  float sharpness_ = 0;
  int cubeSize_ = 0;          // 0: no cube
  std::vector<float> cube_;   // size³ × RGB, red fastest
  std::array<int, 256> cubeIndex_{};
  std::array<float, 256> cubeFraction_{};
  std::vector<std::shared_ptr<FrameBuffer>> surfaces_;
  std::optional<std::size_t> lastOutput_;  // index into surfaces_
  FrameBuffer scratch_;  // warp and cube before sharpening
  std::vector<float> luminance_;  // of scratch_, one value per pixel
};

}  // namespace tarnivox
