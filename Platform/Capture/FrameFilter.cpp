/*
 * Turns captured BGRA frames into filtered ones, band by band. set() digests a pass into cube
 * tables, geometry and a sharpening strength; apply() takes a pooled surface, prepares the inverse
 * warp for the frame's size and runs the row stages. Without sharpening the warp and cube stage
 * writes straight into the surface; with it, that stage fills scratch_, luminance_ is measured
 * from it, and sharpen() combines both. Each stage writes only the rows of its own band, so bands
 * need no lock. set() and apply() share their members unlocked and must not overlap.
 */
#include "Platform/Capture/FrameFilter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Entities/Common/FloatLanes.hpp"
#include "Platform/Capture/RowWorkers.hpp"

namespace tarnivox {

namespace {

std::uint8_t toByte(float value) {
  // Adding a half makes the later truncation round to nearest: 0.5 becomes 127.5 + 0.5 = 128. The
  // range is checked before the cast because converting an out-of-range float to an integer is
  // undefined.
  const float scaled = value * 255.0f + 0.5f;
  if (!(scaled > 0.0f)) return 0;  // NaN too
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

// The projective map of the unit square onto the quad (0,0)→bl, (1,0)→br, (1,1)→tr, (0,1)→tl,
// as a row-major 3 × 3 matrix.
std::array<double, 9> squareToQuad(Point bl, Point br, Point tr, Point tl) {
  const double dx1 = br.x - tr.x, dx2 = tl.x - tr.x, dx3 = bl.x - br.x + tr.x - tl.x;
  const double dy1 = br.y - tr.y, dy2 = tl.y - tr.y, dy3 = bl.y - br.y + tr.y - tl.y;
  double g = 0, h = 0;
  // Both sums are zero exactly when the quad is a parallelogram. The map is then affine, and g and
  // h stay 0.
  if (dx3 != 0 || dy3 != 0) {
    const double den = dx1 * dy2 - dx2 * dy1;
    // The all-zero matrix has determinant 0, so inverted() rejects it and apply() marks the warp
    // degenerate.
    if (den == 0) return {};
    g = (dx3 * dy2 - dx2 * dy3) / den;
    h = (dx1 * dy3 - dx3 * dy1) / den;
  }
  // The bottom row scales the result: (1,0) gives x = (br.x + g·br.x) / (g + 1) = br.x, as wanted.
  return {br.x - bl.x + g * br.x, tl.x - bl.x + h * tl.x, bl.x,
          br.y - bl.y + g * br.y, tl.y - bl.y + h * tl.y, bl.y,
          g, h, 1};
}

std::optional<std::array<double, 9>> inverted(const std::array<double, 9>& m) {
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
  // Cofactors of the first row, used both for the determinant and for the first column of the
  // inverse (the adjugate divided by the determinant).
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double det = a * A + b * B + c * C;
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double k = 1 / det;
  return std::array<double, 9>{A * k, -(b * i - c * h) * k, (b * f - c * e) * k,
                               B * k, (a * i - c * g) * k, -(a * f - c * d) * k,
                               C * k, -(a * h - b * g) * k, (a * e - b * d) * k};
}

// Trilinear interpolation in a cube of RGB floats, red fastest: `c000` is the lower corner,
// `dg` and `db` the steps to the next green and blue entries. The three channels go together
// in the lanes of one vector (each entry read with the next float, which the cube keeps spare
// after its last entry).
inline void trilinear(const float* c000, std::size_t dg, std::size_t db, float rf, float gf, float bf, float out[3]) {
  // Red reduces the eight corners to four, green those to two, and blue to one. The fourth lane is
  // carried along and dropped.
  const FloatLanes c00 = lerpLanes(loadLanes(c000), loadLanes(c000 + 3), rf);
  const FloatLanes c10 = lerpLanes(loadLanes(c000 + dg), loadLanes(c000 + dg + 3), rf);
  const FloatLanes c01 = lerpLanes(loadLanes(c000 + db), loadLanes(c000 + db + 3), rf);
  const FloatLanes c11 = lerpLanes(loadLanes(c000 + db + dg), loadLanes(c000 + db + dg + 3), rf);
  const FloatLanes c = lerpLanes(lerpLanes(c00, c10, gf), lerpLanes(c01, c11, gf), bf);
  out[0] = c[0];
  out[1] = c[1];
  out[2] = c[2];
}

}  // namespace

FrameFilter::FrameFilter(std::string colorSpace, RowWorkers* workers)
    : colorSpace_(std::move(colorSpace)), workers_(workers) {}

// Rebuilds all state that depends on the pass. The warp is only cleared here, since its matrix
// needs a frame size, which apply() knows.
void FrameFilter::set(const VideoFilterPass& pass) {
  isIdentity_ = pass.isIdentity();
  geometry_ = pass.filter.hasGeometry() ? std::optional(pass.filter) : std::nullopt;
  warp_.reset();
  sharpness_ = pass.filter.sharpness >= minimumSharpness ? static_cast<float>(pass.filter.sharpness) : 0.0f;
  cubeSize_ = 0;
  cube_.clear();
  const auto side = static_cast<std::size_t>(std::max(pass.cubeSize, 0));
  // Interpolation needs two entries per axis, and the data must be exactly RGBA floats: a cube of
  // side 2 takes 8 × 4 × 4 = 128 bytes. Anything else leaves cubeSize_ at 0, which means no
  // look-up.
  if (pass.cube && pass.cubeSize >= 2 && pass.cube->size() == side * side * side * 4 * sizeof(float)) {
    cubeSize_ = pass.cubeSize;
    cube_.resize(side * side * side * 3 + 1);  // the spare float the look-up reads past the last entry
    const auto* entries = pass.cube->data();
    for (std::size_t n = 0; n < side * side * side; ++n) {
      float rgba[4];
      std::memcpy(rgba, entries + n * sizeof rgba, sizeof rgba);
      cube_[n * 3] = rgba[0];
      cube_[n * 3 + 1] = rgba[1];
      cube_[n * 3 + 2] = rgba[2];
    }
    const auto last = static_cast<float>(cubeSize_ - 1);
    for (int v = 0; v < 256; ++v) {
      const float position = static_cast<float>(v) / 255.0f * last;
      // The cap keeps the upper neighbour inside the cube. With side 33, byte 255 lands on
      // position 32 and is stored as index 31 with fraction 1, while byte 128 gives index 16 and a
      // fraction of about 0.06.
      const int index = std::min(static_cast<int>(position), cubeSize_ - 2);
      cubeIndex_[static_cast<std::size_t>(v)] = index;
      cubeFraction_[static_cast<std::size_t>(v)] = position - static_cast<float>(index);
    }
  }
  if (isIdentity_) {
    // Frees the pool while nothing is filtered; a surface still held elsewhere lives until its
    // last holder lets go. lastOutput_ indexes surfaces_, so the two are always cleared together.
    surfaces_.clear();
    lastOutput_.reset();
  }
}

std::shared_ptr<FrameBuffer> FrameFilter::freeSurface(const FrameBuffer& like) {
  // All pooled surfaces share one size, so checking the first is enough.
  if (!surfaces_.empty() && (surfaces_.front()->width != like.width || surfaces_.front()->height != like.height)) {
    surfaces_.clear();
    lastOutput_.reset();
  }
  // At a count of one no other holder exists that could copy the reference, so the surface cannot
  // come back into use while it is being written.
  for (const auto& surface : surfaces_)
    if (surface.use_count() == 1) return surface;
  if (surfaces_.size() >= poolLimit) return nullptr;
  auto surface = std::make_shared<FrameBuffer>(like.width, like.height, like.bytesPerRow);
  surface->colorSpace = colorSpace_;
  surfaces_.push_back(surface);
  return surface;
}

FrameRef FrameFilter::apply(const FrameRef& frame) {
  if (isIdentity_ || !frame || frame->width <= 0 || frame->height <= 0) return nullptr;
  auto output = freeSurface(*frame);
  // Repeating the last output avoids overwriting a surface that somebody may still be reading.
  if (!output) return lastOutput_ ? FrameRef(surfaces_[*lastOutput_]) : nullptr;

  if (geometry_ && (!warp_ || warpWidth_ != frame->width || warpHeight_ != frame->height)) {
    warpWidth_ = frame->width;
    warpHeight_ = frame->height;
    const auto corners = geometry_->corners(frame->width, frame->height);
    // The corners must follow squareToQuad's order. The inverse is what gets used: each output
    // pixel asks where it comes from, so the result has no holes.
    const auto forward = squareToQuad(corners.bottomLeft, corners.bottomRight, corners.topRight, corners.topLeft);
    const auto inverse = inverted(forward);
    warp_ = Warp{inverse.value_or(std::array<double, 9>{}), !inverse.has_value()};
  }

  // sharpen() reads the unsharpened neighbours of every pixel and so cannot work in place; the
  // first stage goes to scratch_ instead.
  FrameBuffer* stageOne = output.get();
  if (sharpness_ > 0) {
    if (scratch_.width != frame->width || scratch_.height != frame->height)
      scratch_ = FrameBuffer(frame->width, frame->height);
    stageOne = &scratch_;
  }
  run(frame->height, [&](int first, int end) { warpAndLookUp(*frame, *stageOne, first, end); });
  if (sharpness_ > 0) {
    // Sized before the bands start, as they write into it in parallel. Each run() returns only
    // when all rows are done, which sharpen() relies on when it reads luminance from the rows next
    // to its band.
    luminance_.resize(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height));
    run(frame->height, [&](int first, int end) { measureLuminance(scratch_, first, end); });
    run(frame->height, [&](int first, int end) { sharpen(scratch_, *output, first, end); });
  }

  // Kept as an index because a second shared_ptr would hold the use count above one and stop the
  // surface from being reused.
  const auto index = static_cast<std::size_t>(std::find(surfaces_.begin(), surfaces_.end(), output) - surfaces_.begin());
  lastOutput_ = index;
  return output;
}

void FrameFilter::run(int rows, const std::function<void(int, int)>& work) const {
  if (workers_ == nullptr)
    work(0, rows);
  else
    workers_->run(rows, work);
}

void FrameFilter::lookUp(float r, float g, float b, float out[3]) const {
  // Serves warped pixels, whose blended colours fall between byte values and so cannot use the
  // tables from set(). Call it only with a cube present: with cubeSize_ at 0, n - 2 would wrap
  // around.
  const auto n = static_cast<std::size_t>(cubeSize_);
  const float last = static_cast<float>(cubeSize_ - 1);
  const auto axis = [&](float v, std::size_t& index, float& fraction) {
    const float p = std::clamp(v, 0.0f, 1.0f) * last;
    index = std::min(static_cast<std::size_t>(p), n - 2);
    fraction = p - static_cast<float>(index);
  };
  std::size_t ri, gi, bi;
  float rf, gf, bf;
  axis(r, ri, rf);
  axis(g, gi, gf);
  axis(b, bi, bf);
  // Offset of the lower corner, red fastest: with side 3 and indices r 1, g 0, b 1 it is ((1·3 +
  // 0)·3 + 1)·3 = 30 floats.
  trilinear(cube_.data() + ((bi * n + gi) * n + ri) * 3, n * 3, n * n * 3, rf, gf, bf, out);
}

void FrameFilter::warpAndLookUp(const FrameBuffer& source, FrameBuffer& target, int first, int end) const {
  const int width = source.width;
  const int height = source.height;
  const bool cube = cubeSize_ > 0;
  const auto n = static_cast<std::size_t>(cubeSize_);
  const std::size_t dg = n * 3, db = n * n * 3;
  for (int y = first; y < end; ++y) {
    std::uint8_t* out = target.row(y);
    if (!warp_) {
      const std::uint8_t* in = source.row(y);
      if (!cube) {
        std::memcpy(out, in, static_cast<std::size_t>(width) * FrameBuffer::bytesPerPixel);
        for (int x = 0; x < width; ++x) out[x * 4 + 3] = 255;
        continue;
      }
      // The common case, kept tight: every index and fraction comes from a table.
      for (int x = 0; x < width; ++x, in += 4, out += 4) {
        const std::size_t bi = static_cast<std::size_t>(cubeIndex_[in[0]]);
        const std::size_t gi = static_cast<std::size_t>(cubeIndex_[in[1]]);
        const std::size_t ri = static_cast<std::size_t>(cubeIndex_[in[2]]);
        const float bf = cubeFraction_[in[0]], gf = cubeFraction_[in[1]], rf = cubeFraction_[in[2]];
        float result[3];
        trilinear(cube_.data() + ((bi * n + gi) * n + ri) * 3, dg, db, rf, gf, bf, result);
        // Pixels are stored blue, green, red, alpha, while the cube gives red first, hence the
        // reversed order.
        out[0] = toByte(result[2]);
        out[1] = toByte(result[1]);
        out[2] = toByte(result[0]);
        out[3] = 255;
      }
      continue;
    }
    const auto& m = warp_->inverse;
    // Output pixel centre in the warp's y-up frame; what depends on the row alone is worked out
    // once per row.
    const double cy = height - (y + 0.5);
    const double uRow = m[1] * cy + m[2], vRow = m[4] * cy + m[5], wRow = m[7] * cy + m[8];
    for (int x = 0; x < width; ++x, out += 4) {
      float colour[3] = {0, 0, 0};  // red, green, blue; premultiplied by coverage
      float coverage = 0;
      const double cx = x + 0.5;
      const double w = m[6] * cx + wRow;
      // w is the reciprocal of g·u + h·v + 1 of the forward map. At zero or below, the pixel lies
      // on or beyond the projection's horizon and stays black.
      if (!warp_->degenerate && w > 0) {
        const double perW = 1 / w;
        const double u = (m[0] * cx + uRow) * perW;
        const double v = (m[3] * cx + vRow) * perW;
        // Source pixel position, y-down, pixel centres at whole numbers.
        const double sx = u * width - 0.5;
        const double sy = (1 - v) * height - 0.5;
        // The range reaches one pixel past each edge so that borders fade smoothly. At sx = -0.25,
        // x0 is -1 and fx is 0.75: column 0 gets weight 0.75 and the missing column the rest.
        if (sx > -1 && sy > -1 && sx < width && sy < height) {
          // Above −1, truncation after a shift by one is the floor.
          const int x0 = static_cast<int>(sx + 1) - 1;
          const int y0 = static_cast<int>(sy + 1) - 1;
          const auto fx = static_cast<float>(sx - x0);
          const auto fy = static_cast<float>(sy - y0);
          const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
          if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height) {
            // All four neighbours inside: no checks per neighbour, full coverage.
            const std::uint8_t* top = source.pixel(x0, y0);
            const std::uint8_t* bottom = source.pixel(x0, y0 + 1);
            // Offset 2 - k picks red, green, blue in turn, and 6 - k the same channel of the pixel
            // to the right.
            for (int k = 0; k < 3; ++k)
              colour[k] = weights[0] * top[2 - k] + weights[1] * top[6 - k] + weights[2] * bottom[2 - k] +
                          weights[3] * bottom[6 - k];
            coverage = 1;
          } else {
            const int xs[4] = {x0, x0 + 1, x0, x0 + 1};
            const int ys[4] = {y0, y0, y0 + 1, y0 + 1};
            for (int k = 0; k < 4; ++k) {
              if (xs[k] < 0 || ys[k] < 0 || xs[k] >= width || ys[k] >= height) continue;
              const std::uint8_t* p = source.pixel(xs[k], ys[k]);
              colour[0] += weights[k] * p[2];
              colour[1] += weights[k] * p[1];
              colour[2] += weights[k] * p[0];
              coverage += weights[k];
            }
          }
        }
      }
      float result[3] = {0, 0, 0};
      if (coverage > 0) {
        // Dividing by the coverage restores the true colour before the cube sees it. White at
        // coverage 0.75 sums to 191.25 and becomes 1.0 again; the darkening towards black is
        // applied after the look-up.
        const float scale = 1 / (255.0f * coverage);
        const float r = colour[0] * scale;
        const float g = colour[1] * scale;
        const float b = colour[2] * scale;
        if (cube) {
          lookUp(r, g, b, result);
        } else {
          result[0] = r;
          result[1] = g;
          result[2] = b;
        }
        // What the warp left uncovered is composited over black.
        if (coverage < 1)
          for (float& c : result) c *= coverage;
      }
      out[0] = toByte(result[2]);
      out[1] = toByte(result[1]);
      out[2] = toByte(result[0]);
      out[3] = 255;
    }
  }
}

void FrameFilter::measureLuminance(const FrameBuffer& source, int first, int end) {
  const auto width = static_cast<std::size_t>(source.width);
  for (int y = first; y < end; ++y) {
    const std::uint8_t* p = source.row(y);
    float* out = luminance_.data() + static_cast<std::size_t>(y) * width;
    // Rec. 709 weights in blue, green, red order. They add up to 1, so the result keeps the 0 to
    // 255 scale that sharpen() divides out.
    for (std::size_t x = 0; x < width; ++x, p += 4) out[x] = 0.0722f * p[0] + 0.7152f * p[1] + 0.2126f * p[2];
  }
}

void FrameFilter::sharpen(const FrameBuffer& source, FrameBuffer& target, int first, int end) const {
  const int width = source.width;
  const int height = source.height;
  // Edges repeat their outermost pixels.
  const auto luminance = [&](int x, int y) {
    return luminance_[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(std::clamp(x, 0, width - 1))];
  };
  for (int y = first; y < end; ++y) {
    for (int x = 0; x < width; ++x) {
      float around = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) around += luminance(x + dx, y + dy);
      // Luminance detail (a 3 × 3 Laplacian) added to every channel alike.
      const float detail = sharpness_ * (8 * luminance(x, y) - around) / 255.0f;
      const std::uint8_t* in = source.pixel(x, y);
      std::uint8_t* out = target.pixel(x, y);
      for (int k = 0; k < 3; ++k) out[k] = toByte(static_cast<float>(in[k]) / 255.0f + detail);
      out[3] = 255;
    }
  }
}

}  // namespace tarnivox
