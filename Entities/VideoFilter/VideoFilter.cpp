#include "Entities/VideoFilter/VideoFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstring>
#include <string_view>
#include <stdexcept>
#include <utility>

#include "Entities/ColorAdjust/ColorTransfer.hpp"
#include "Entities/VideoFilter/LUT3D.hpp"

// The eight-lane bake: x86-64 processors with AVX2, chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARNIVOX_EIGHT_LANES 1
#include <immintrin.h>
#else
#define TARNIVOX_EIGHT_LANES 0
#endif

namespace tarnivox {

namespace {

constexpr double kTolerance = 0.0005;
// Entries of a row graded together: four, or eight where the processor has them.
constexpr std::size_t kLanes = 4;
constexpr std::size_t kWideLanes = 8;

bool near(double value, double target, double tolerance = kTolerance) { return std::fabs(value - target) < tolerance; }

using DoubleField = std::pair<std::string_view, double VideoFilter::*>;
using BoolField = std::pair<std::string_view, bool VideoFilter::*>;

// Every required number of the JSON form, in field order.
constexpr std::array<DoubleField, 21> kDoubleFields{{
    {"sharpness", &VideoFilter::sharpness},   {"zoom", &VideoFilter::zoom},
    {"offsetX", &VideoFilter::offsetX},       {"offsetY", &VideoFilter::offsetY},
    {"rotation", &VideoFilter::rotation},     {"keystoneX", &VideoFilter::keystoneX},
    {"keystoneY", &VideoFilter::keystoneY},   {"brightness", &VideoFilter::brightness},
    {"contrast", &VideoFilter::contrast},     {"saturation", &VideoFilter::saturation},
    {"hue", &VideoFilter::hue},               {"kelvin", &VideoFilter::kelvin},
    {"tint", &VideoFilter::tint},             {"gamma", &VideoFilter::gamma},
    {"gainRed", &VideoFilter::gainRed},       {"gainGreen", &VideoFilter::gainGreen},
    {"gainBlue", &VideoFilter::gainBlue},     {"liftRed", &VideoFilter::liftRed},
    {"liftGreen", &VideoFilter::liftGreen},   {"liftBlue", &VideoFilter::liftBlue},
    {"lutMix", &VideoFilter::lutMix},
}};

constexpr std::array<BoolField, 2> kBoolFields{{
    {"flipsHorizontally", &VideoFilter::flipsHorizontally},
    {"flipsVertically", &VideoFilter::flipsVertically},
}};

// The grade with its parameters in single precision and its white balance worked out once.
class Grade {
 public:
  explicit Grade(const VideoFilter& f)
      : white_(ColorTransfer::whitePoint(f.kelvin)),
        gain_{static_cast<float>(f.gainRed) * white_.red, static_cast<float>(f.gainGreen) * white_.green,
              static_cast<float>(f.gainBlue) * white_.blue},
        tint_(1 - 0.2f * static_cast<float>(f.tint)),
        brightness_(static_cast<float>(f.brightness)),
        contrast_(static_cast<float>(f.contrast)),
        gamma_(static_cast<float>(f.gamma)),
        rotatesHue_(f.hue != 0),
        cos_(std::cos(static_cast<float>(f.hue) * std::numbers::pi_v<float> / 180)),
        sin_(std::sin(static_cast<float>(f.hue) * std::numbers::pi_v<float> / 180)),
        saturation_(static_cast<float>(f.saturation)),
        lift_{static_cast<float>(f.liftRed), static_cast<float>(f.liftGreen), static_cast<float>(f.liftBlue)} {}

  RGBColor operator()(RGBColor c) const { return mixed(toned(c)); }

  // The first steps work on each channel alone: gains, brightness, contrast and gamma.
  RGBColor toned(RGBColor c) const {
    const float r = c.red * gain_.red;
    const float g = c.green * gain_.green * tint_;
    const float b = c.blue * gain_.blue;
    return {tone(r + brightness_), tone(g + brightness_), tone(b + brightness_)};
  }

  // The steps that mix the channels: hue, saturation and lift.
  RGBColor mixed(RGBColor c) const {
    float r = c.red;
    float g = c.green;
    float b = c.blue;
    mix(r, g, b);
    return {r, g, b};
  }

  // The same steps on one colour (T = float) or on four or eight colours at once, lane by lane
  // (T = FloatLanes or the eight-lane bake's vectors), with the same single-precision operations
  // in the same order. Always inline: the eight-lane bake compiles it with its own instruction set.
  template <class T>
  [[gnu::always_inline]] void mix(T& r, T& g, T& b) const {
    if (rotatesHue_) {
      // Rodrigues' rotation about the grey axis.
      const float q = 1 / std::sqrt(3.0f);
      const T s = (r + g + b) / 3.0f * (1 - cos_);
      const T rr = r * cos_ + (b - g) * q * sin_ + s;
      const T gg = g * cos_ + (r - b) * q * sin_ + s;
      const T bb = b * cos_ + (g - r) * q * sin_ + s;
      r = rr;
      g = gg;
      b = bb;
    }
    const T y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    r = y + (r - y) * saturation_;
    g = y + (g - y) * saturation_;
    b = y + (b - y) * saturation_;
    r = r + (1.0f - r) * lift_.red;
    g = g + (1.0f - g) * lift_.green;
    b = b + (1.0f - b) * lift_.blue;
  }

 private:
  // Clamp, contrast S-curve, then gamma: contrast comes first here, unlike in gamma tables.
  float tone(float x) const { return std::pow(ColorTransfer::sCurve(x, contrast_), gamma_); }

  RGBColor white_;
  RGBColor gain_;
  float tint_;
  float brightness_;
  float contrast_;
  float gamma_;
  bool rotatesHue_;
  float cos_;
  float sin_;
  float saturation_;
  RGBColor lift_;
};

// std::clamp to 0...1 in every lane, (v < 0 ? 0 : (1 < v ? 1 : v)): a value that is not a
// number stays one, and so does a negative zero.
FloatLanes clampedToUnit(FloatLanes v) {
  const FloatLanes zero{};
  const FloatLanes one = zero + 1.0f;
  return minLanes(one, maxLanes(zero, v));
}

// Four lanes of each of four channels become four entries of four channels.
void transposed(FloatLanes a, FloatLanes b, FloatLanes c, FloatLanes d, FloatLanes (&out)[kLanes]) {
  const FloatLanes ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const FloatLanes ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const FloatLanes cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const FloatLanes cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  out[0] = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
  out[1] = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
  out[2] = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
  out[3] = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

// What every entry of a cube is baked from.
struct CubeRecipe {
  const Grade* grade;  // null when the filter has no grade
  const LUT3D* table;  // null when no table is mixed in
  float mix;
  float whiteGain;  // gamma-encoded
  std::size_t side;
  // Each channel's own steps by lattice index; the reds padded with the last one to whole
  // groups of eight, so that a row's last group reads a whole group.
  const float* reds;
  const float* greens;
  const float* blues;
};

// Four entries of a row go through every step together, channel by channel, and become four
// entries of (red, green, blue, 1).
void bakeFourLanes(const CubeRecipe& recipe, std::uint8_t* out) {
  const std::size_t side = recipe.side;
  const float w = recipe.whiteGain;
  const FloatLanes ones = FloatLanes{} + 1.0f;
  for (std::size_t b = 0; b < side; ++b)
    for (std::size_t g = 0; g < side; ++g) {
      const FloatLanes rowGreen = FloatLanes{} + recipe.greens[g];
      const FloatLanes rowBlue = FloatLanes{} + recipe.blues[b];
      for (std::size_t r = 0; r < side; r += kLanes) {
        FloatLanes red = loadLanes(&recipe.reds[r]);
        FloatLanes green = rowGreen;
        FloatLanes blue = rowBlue;
        if (recipe.grade != nullptr) recipe.grade->mix(red, green, blue);
        FloatLanes entries[kLanes];
        if (recipe.table != nullptr) {
          const FloatLanes unitRed = clampedToUnit(red);
          const FloatLanes unitGreen = clampedToUnit(green);
          const FloatLanes unitBlue = clampedToUnit(blue);
          FloatLanes looked[kLanes];
          recipe.table->sample(unitRed, unitGreen, unitBlue, looked);
          transposed(unitRed, unitGreen, unitBlue, ones, entries);
          for (std::size_t k = 0; k < kLanes; ++k)
            entries[k] = (entries[k] + (looked[k] - entries[k]) * recipe.mix) * w;
        } else {
          transposed(red * w, green * w, blue * w, ones, entries);
        }
        const std::size_t count = std::min(kLanes, side - r);
        for (std::size_t k = 0; k < count; ++k) {
          FloatLanes entry = entries[k];
          entry[3] = 1.0f;
          std::memcpy(out, &entry, sizeof entry);
          out += sizeof entry;
        }
      }
    }
}

#if TARNIVOX_EIGHT_LANES
// The same bake eight entries at a time, for processors with AVX2: the same single-precision
// operations in the same order, lane by lane, so the cube is the same to the bit. The target
// leaves out FMA, so that no multiply and add can be fused into one rounding.
#define TARNIVOX_AVX2 __attribute__((target("avx2")))
#define TARNIVOX_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

using WideLanes = float __attribute__((vector_size(32)));
using WideMask = std::int32_t __attribute__((vector_size(32)));

// Two entries' lerps side by side: `a` + (`b` − `a`) · `t`, each half by its own fraction.
TARNIVOX_AVX2_INLINE WideLanes lerpHalves(WideLanes a, WideLanes b, WideLanes t) { return a + (b - a) * t; }

// Four floats at `low` in the lower half and four at `high` in the upper one.
TARNIVOX_AVX2_INLINE WideLanes loadHalves(const float* low, const float* high) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

// Lattice positions of one channel of eight colours, as LUT3D::position gives them.
TARNIVOX_AVX2_INLINE WideLanes latticePosition(WideLanes value, float minimum, float scale, float lastIndex) {
  const WideLanes zero{};
  const WideLanes one = zero + 1.0f;
  const WideLanes raw = (value - minimum) * scale;
  return WideLanes(_mm256_max_ps(_mm256_min_ps(one, raw), zero)) * lastIndex;
}

// Lanes (r, g, b, x) of eight colours become pairs of entries (r, g, b, x) side by side: pair j
// holds entry j in its lower half and entry j + 4 in its upper one.
TARNIVOX_AVX2_INLINE void pairedEntries(WideLanes r, WideLanes g, WideLanes b, WideLanes x, WideLanes (&pairs)[4]) {
  const WideLanes rg0 = _mm256_unpacklo_ps(r, g);
  const WideLanes rg1 = _mm256_unpackhi_ps(r, g);
  const WideLanes bx0 = _mm256_unpacklo_ps(b, x);
  const WideLanes bx1 = _mm256_unpackhi_ps(b, x);
  pairs[0] = _mm256_shuffle_ps(rg0, bx0, _MM_SHUFFLE(1, 0, 1, 0));
  pairs[1] = _mm256_shuffle_ps(rg0, bx0, _MM_SHUFFLE(3, 2, 3, 2));
  pairs[2] = _mm256_shuffle_ps(rg1, bx1, _MM_SHUFFLE(1, 0, 1, 0));
  pairs[3] = _mm256_shuffle_ps(rg1, bx1, _MM_SHUFFLE(3, 2, 3, 2));
}

// The table's trilinear samples of eight colours (each channel already limited to 0...1), as
// LUT3D::sample gives them, in pairs as pairedEntries() lays them out; lane 3 of each entry is
// left undefined. Where each colour falls in the lattice is worked out as in LUT3D::cells, for
// eight colours at once; the blend within each cell is LUT3D::interpolated for two colours side
// by side, without a branch: a cell at the lattice's upper red edge reads its entry from the
// block of four floats that ends with it, and blends it with itself, as interpolated() does.
TARNIVOX_AVX2_INLINE void sampledPairs(const LUT3D& table, WideLanes red, WideLanes green, WideLanes blue,
                                       WideLanes (&pairs)[4]) {
  const auto lastIndex = static_cast<float>(table.size - 1);
  const auto row = static_cast<float>(table.size);
  const WideLanes pr = latticePosition(red, table.domainMin.red, table.domainScale.red, lastIndex);
  const WideLanes pg = latticePosition(green, table.domainMin.green, table.domainScale.green, lastIndex);
  const WideLanes pb = latticePosition(blue, table.domainMin.blue, table.domainScale.blue, lastIndex);
  const WideLanes r = __builtin_convertvector(__builtin_convertvector(pr, WideMask), WideLanes);
  const WideLanes g = __builtin_convertvector(__builtin_convertvector(pg, WideMask), WideLanes);
  const WideLanes b = __builtin_convertvector(__builtin_convertvector(pb, WideMask), WideLanes);
  const WideMask offset = __builtin_convertvector(((b * row + g) * row + r) * 3.0f, WideMask);
  const WideMask upGreen = (g < lastIndex) & (3 * table.size);
  const WideMask upBlue = (b < lastIndex) & (3 * table.size * table.size);
  const WideMask inside = r < lastIndex;  // all bits set: there is an upper red neighbour
  const WideLanes fr = pr - r;
  const WideLanes fg = pg - g;
  const WideLanes fb = pb - b;

  // Per corner of the cell (the entry, its upper green row, its upper blue slice, both), where
  // the two blocks of four floats read start: inside the lattice the entry itself and the float
  // before its upper red neighbour; at the upper red edge, the float before the entry, twice.
  alignas(32) std::int32_t lowAt[4][kWideLanes];
  alignas(32) std::int32_t highAt[4][kWideLanes];
  const WideMask corners[4] = {offset - 1, offset - 1 + upGreen, offset - 1 + upBlue, offset - 1 + upGreen + upBlue};
  for (int c = 0; c < 4; ++c) {
    const WideMask low = corners[c] - inside;
    std::memcpy(lowAt[c], &low, sizeof low);
    const WideMask high = low - inside - inside;
    std::memcpy(highAt[c], &high, sizeof high);
  }
  // The cube's next row reads mostly the table's green rows above these cells, which no entry
  // has read yet: they are asked for now, so that its reads need not wait on memory (in a large
  // table, most of the bake's time otherwise). Only a hint: it changes no value.
  alignas(32) std::int32_t aheadAt[2][kWideLanes];
  const WideMask lastFloat = WideMask{} + static_cast<std::int32_t>(3 * table.values.size() - 1);
  for (int c = 0; c < 2; ++c) {
    const auto ahead = WideMask(_mm256_min_epi32(__m256i(corners[2 * c + 1] + 3 * table.size), __m256i(lastFloat)));
    std::memcpy(aheadAt[c], &ahead, sizeof ahead);
  }
  // Inside, the lower block is the entry itself; at the edge, its floats 1 to 3.
  const WideMask lowOrder = WideMask{1, 2, 3, 3, 1, 2, 3, 3};
  const float* data = &table.values.data()->red;
  for (int j = 0; j < 4; ++j) {
    const __m256i pick = _mm256_setr_epi32(j, j, j, j, j + 4, j + 4, j + 4, j + 4);
    const WideLanes fracRed = _mm256_permutevar8x32_ps(fr, pick);
    const WideLanes fracGreen = _mm256_permutevar8x32_ps(fg, pick);
    const WideLanes fracBlue = _mm256_permutevar8x32_ps(fb, pick);
    const __m256i order = __m256i(lowOrder + WideMask(_mm256_permutevar8x32_epi32(__m256i(inside), pick)));
    for (int c = 0; c < 2; ++c) {
      _mm_prefetch(reinterpret_cast<const char*>(data + aheadAt[c][j]), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(data + aheadAt[c][j + 4]), _MM_HINT_T0);
    }
    WideLanes blended[4];
    for (int c = 0; c < 4; ++c) {
      const WideLanes low = _mm256_permutevar_ps(loadHalves(data + lowAt[c][j], data + lowAt[c][j + 4]), order);
      const WideLanes block = loadHalves(data + highAt[c][j], data + highAt[c][j + 4]);
      const WideLanes high = _mm256_shuffle_ps(block, block, _MM_SHUFFLE(3, 3, 2, 1));
      blended[c] = lerpHalves(low, high, fracRed);
    }
    pairs[j] = lerpHalves(lerpHalves(blended[0], blended[1], fracGreen), lerpHalves(blended[2], blended[3], fracGreen),
                          fracBlue);
  }
}

TARNIVOX_AVX2 void bakeEightLanes(const CubeRecipe& recipe, std::uint8_t* out) {
  const std::size_t side = recipe.side;
  const float w = recipe.whiteGain;
  const WideLanes zero{};
  const WideLanes one = zero + 1.0f;
  for (std::size_t b = 0; b < side; ++b)
    for (std::size_t g = 0; g < side; ++g) {
      const WideLanes rowGreen = zero + recipe.greens[g];
      const WideLanes rowBlue = zero + recipe.blues[b];
      for (std::size_t r = 0; r < side; r += kWideLanes) {
        WideLanes red = _mm256_loadu_ps(&recipe.reds[r]);
        WideLanes green = rowGreen;
        WideLanes blue = rowBlue;
        if (recipe.grade != nullptr) recipe.grade->mix(red, green, blue);
        WideLanes pairs[4];
        if (recipe.table != nullptr) {
          // std::clamp to 0...1, as clampedToUnit().
          const WideLanes unitRed = _mm256_min_ps(one, _mm256_max_ps(zero, red));
          const WideLanes unitGreen = _mm256_min_ps(one, _mm256_max_ps(zero, green));
          const WideLanes unitBlue = _mm256_min_ps(one, _mm256_max_ps(zero, blue));
          WideLanes looked[4];
          sampledPairs(*recipe.table, unitRed, unitGreen, unitBlue, looked);
          pairedEntries(unitRed, unitGreen, unitBlue, one, pairs);
          for (int j = 0; j < 4; ++j)
            pairs[j] = _mm256_blend_ps((pairs[j] + (looked[j] - pairs[j]) * recipe.mix) * w, one, 0x88);
        } else {
          pairedEntries(red * w, green * w, blue * w, one, pairs);
        }
        // Entry j of the group is the lower half of pair j % 4 (j < 4) or its upper half.
        alignas(32) float entries[kWideLanes][4];
        const std::size_t count = std::min(kWideLanes, side - r);
        float* at = count == kWideLanes ? reinterpret_cast<float*>(out) : &entries[0][0];
        for (int j = 0; j < 4; ++j) {
          _mm_storeu_ps(at + 4 * j, _mm256_castps256_ps128(pairs[j]));
          _mm_storeu_ps(at + 4 * (j + 4), _mm256_extractf128_ps(pairs[j], 1));
        }
        if (count < kWideLanes) std::memcpy(out, entries, count * sizeof entries[0]);
        out += count * sizeof entries[0];
      }
    }
}
#undef TARNIVOX_AVX2_INLINE
#undef TARNIVOX_AVX2
#endif

}  // namespace

bool VideoFilter::hasGeometry() const {
  return !(near(zoom, 1) && near(offsetX, 0) && near(offsetY, 0) && near(rotation, 0) && near(keystoneX, 0) &&
           near(keystoneY, 0) && !flipsHorizontally && !flipsVertically);
}

bool VideoFilter::hasGrade() const {
  return !(near(brightness, 0) && near(hue, 0) && near(tint, 0) && near(liftRed, 0) && near(liftGreen, 0) &&
           near(liftBlue, 0) && near(contrast, 1) && near(saturation, 1) && near(gamma, 1) && near(gainRed, 1) &&
           near(gainGreen, 1) && near(gainBlue, 1) && near(kelvin, 6500, 1));
}

bool VideoFilter::hasSharpening() const { return sharpness >= 0.005; }

bool VideoFilter::isIdentity() const {
  return !hasGeometry() && !hasGrade() && !hasSharpening() && !lut && !whiteNits;
}

VideoFilter::Corners VideoFilter::corners(double width, double height) const {
  const double fh = flipsHorizontally ? -1 : 1;
  const double fv = flipsVertically ? -1 : 1;
  const double theta = rotation * std::numbers::pi / 180;
  const double cosT = std::cos(theta);
  const double sinT = std::sin(theta);
  const Point centre{(0.5 + offsetX) * width, (0.5 + offsetY) * height};
  const double topH = 1 - std::max(keystoneX, 0.0);
  const double bottomH = 1 + std::min(keystoneX, 0.0);
  const double leftV = 1 + std::min(keystoneY, 0.0);
  const double rightV = 1 - std::max(keystoneY, 0.0);

  const auto corner = [&](double sx, double sy) {
    const double kh = sy > 0 ? topH : bottomH;
    const double kv = sx < 0 ? leftV : rightV;
    const double a = sx * kh * fh * zoom * width / 2;
    const double b = sy * kv * fv * zoom * height / 2;
    return Point{centre.x + a * cosT + b * sinT, centre.y - a * sinT + b * cosT};
  };
  return {corner(-1, 1), corner(1, 1), corner(-1, -1), corner(1, -1)};
}

RGBColor VideoFilter::graded(RGBColor color) const { return Grade(*this)(color); }

float VideoFilter::whiteGain(std::optional<double> currentNits) const {
  if (!whiteNits || !currentNits || !(*currentNits > 0)) return 1;
  return static_cast<float>(std::min(1.0, *whiteNits / *currentNits));
}

bool VideoFilter::eightLanesAvailable() {
#if TARNIVOX_EIGHT_LANES
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

std::vector<std::uint8_t> VideoFilter::cube(const LUT3D* table, float whiteGain, int size) const {
  return cube(table, whiteGain, size, CubeLanes::fastest);
}

std::vector<std::uint8_t> VideoFilter::cube(const LUT3D* table, float whiteGain, int size, CubeLanes lanes) const {
  if (size < 2) throw std::invalid_argument("A colour cube needs at least two entries per side");
  if (lanes == CubeLanes::eight && !eightLanesAvailable())
    throw std::invalid_argument("This processor cannot bake a colour cube eight entries at a time");
  const auto side = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> bytes(side * side * side * 4 * sizeof(float));
  const Grade grade(*this);
  const bool grades = hasGrade();
  const auto last = static_cast<float>(size - 1);

  // Each channel's own steps depend on its lattice index alone: worked out once per index
  // (the costly powers), not once per entry.
  const std::size_t groups = (side + kWideLanes - 1) / kWideLanes;
  std::vector<float> reds(groups * kWideLanes);
  std::vector<float> greens(side);
  std::vector<float> blues(side);
  for (std::size_t i = 0; i < side; ++i) {
    const float v = static_cast<float>(i) / last;
    const RGBColor toned = grades ? grade.toned(RGBColor{v, v, v}) : RGBColor{v, v, v};
    reds[i] = toned.red;
    greens[i] = toned.green;
    blues[i] = toned.blue;
  }
  std::fill(reds.begin() + static_cast<std::ptrdiff_t>(side), reds.end(), reds[side - 1]);

  const CubeRecipe recipe{grades ? &grade : nullptr,
                          table != nullptr && lutMix > 0 ? table : nullptr,
                          static_cast<float>(lutMix),
                          // The gain is linear light; the cube works on gamma-encoded values.
                          std::pow(whiteGain, 0.45454544f),
                          side,
                          reds.data(),
                          greens.data(),
                          blues.data()};
  // All on the calling thread (the filter model's background worker): even a cube of 64³
  // entries takes a few milliseconds, well within one push.
#if TARNIVOX_EIGHT_LANES
  if (lanes == CubeLanes::eight || (lanes == CubeLanes::fastest && eightLanesAvailable())) {
    bakeEightLanes(recipe, bytes.data());
    return bytes;
  }
#endif
  bakeFourLanes(recipe, bytes.data());
  return bytes;
}

Json VideoFilter::toJson() const {
  Json out = Json::object();
  for (const auto& [key, field] : kDoubleFields) out[std::string(key)] = this->*field;
  for (const auto& [key, field] : kBoolFields) out[std::string(key)] = this->*field;
  json::putOptional(out, "lut", lut);
  json::putOptional(out, "whiteNits", whiteNits);
  return out;
}

VideoFilter VideoFilter::decode(const Json& value, std::optional<std::string>* droppedLUT) {
  json::requireObject(value, "VideoFilter");
  const bool lenient = droppedLUT != nullptr;
  VideoFilter filter;
  // Leniently read, a member that is missing (or null, as a non-finite number is written)
  // keeps its neutral value; one of the wrong type still makes the record unreadable.
  for (const auto& [key, field] : kDoubleFields)
    filter.*field = lenient ? json::optional<double>(value, key).value_or(filter.*field) : json::required<double>(value, key);
  for (const auto& [key, field] : kBoolFields)
    filter.*field = lenient ? json::optional<bool>(value, key).value_or(filter.*field) : json::required<bool>(value, key);
  if (lenient) {
    try {
      filter.lut = json::optional<LUTReference>(value, "lut");
    } catch (const DecodingError& error) {
      *droppedLUT = error.what();
    }
  } else {
    filter.lut = json::optional<LUTReference>(value, "lut");
  }
  filter.whiteNits = json::optional<double>(value, "whiteNits");
  if (filter.whiteNits && *filter.whiteNits < 0) filter.whiteNits.reset();
  for (double VideoFilter::*exponent : {&VideoFilter::contrast, &VideoFilter::gamma})
    if (filter.*exponent < 0) filter.*exponent = 1;
  for (double VideoFilter::*number :
       {&VideoFilter::brightness, &VideoFilter::saturation, &VideoFilter::hue, &VideoFilter::tint,
        &VideoFilter::gainRed, &VideoFilter::gainGreen, &VideoFilter::gainBlue, &VideoFilter::liftRed,
        &VideoFilter::liftGreen, &VideoFilter::liftBlue, &VideoFilter::lutMix})
    filter.*number = std::clamp(filter.*number, -storedGradeLimit, storedGradeLimit);
  return filter;
}

VideoFilter VideoFilter::fromJson(const Json& value) { return decode(value, nullptr); }

VideoFilter VideoFilter::fromStoredJson(const Json& value, std::optional<std::string>& droppedLUT) {
  droppedLUT.reset();
  return decode(value, &droppedLUT);
}

}  // namespace tarnivox
