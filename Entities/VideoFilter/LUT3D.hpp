#pragma once
// A 3D colour look-up table read from the text of a ".cube" file, and its trilinear sampling.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/Common/FloatLanes.hpp"
#include "Entities/VideoFilter/RGBColor.hpp"

namespace tarnivox {

struct LUT3D {
  static constexpr ClosedRange<int> sizeRange{2, 129};
  // The largest ".cube" file read: the largest table the parser takes, at 64 bytes a row (three
  // numbers written out in full, with room to spare), and 1 MiB of title, keywords and comments.
  // A larger file is refused before it is read.
  static constexpr std::size_t maximumFileSize = std::size_t{129} * 129 * 129 * 64 + (std::size_t{1} << 20);

  // Why a text is not a 3D table.
  class ParseError : public std::exception {
   public:
    enum class Kind { unsupportedSize, badLine, wrongCount, notThreeD, missingSize, badDomain };

    static ParseError unsupportedSize(std::int64_t size) { return ParseError(Kind::unsupportedSize, size, 0); }
    // `line` counts from 1 among the non-empty lines.
    static ParseError badLine(std::int64_t line) { return ParseError(Kind::badLine, line, 0); }
    static ParseError wrongCount(std::int64_t expected, std::int64_t found) {
      return ParseError(Kind::wrongCount, expected, found);
    }
    static ParseError notThreeD() { return ParseError(Kind::notThreeD, 0, 0); }
    static ParseError missingSize() { return ParseError(Kind::missingSize, 0, 0); }
    static ParseError badDomain() { return ParseError(Kind::badDomain, 0, 0); }

    Kind kind() const { return kind_; }
    // The size of `unsupportedSize`, the line of `badLine`, the expected count of `wrongCount`.
    std::int64_t value() const { return first_; }
    // The found count of `wrongCount`.
    std::int64_t found() const { return second_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const ParseError& a, const ParseError& b) {
      return a.kind_ == b.kind_ && a.first_ == b.first_ && a.second_ == b.second_;
    }

   private:
    ParseError(Kind kind, std::int64_t first, std::int64_t second);
    Kind kind_;
    std::int64_t first_;
    std::int64_t second_;
    std::string message_;
  };

  std::optional<std::string> title;
  int size = 0;
  RGBColor domainMin{0, 0, 0};
  RGBColor domainScale{1, 1, 1};
  // size³ entries, red index fastest, then green, then blue.
  std::vector<RGBColor> values;

  // Parses the whole text of a ".cube" file; throws ParseError at the first fault. Reads the
  // text in one pass and keeps nothing but the table.
  explicit LUT3D(std::string_view cube);
  // The same for the bytes of a file as read: decoded as UTF-8 with ill-formed sequences replaced,
  // without a copy when they are well-formed (as every file written as the format says is).
  static LUT3D fromFileBytes(std::string_view bytes);

  // Trilinear look-up; inputs outside the domain take the edge entries. Inline: baking a colour
  // cube looks up every one of its entries.
  RGBColor sample(RGBColor color) const;
  // The same look-up of four colours given channel by channel (lane k of each is colour k):
  // lanes 0–2 of out[k] hold what sample() gives colour k, to the bit. The four look-ups are
  // independent, so the processor can work on them side by side.
  void sample(FloatLanes red, FloatLanes green, FloatLanes blue, FloatLanes (&out)[4]) const;

 private:
  // Lattice positions of one channel, clamped to the lattice; a value that is not a number
  // takes the first entry.
  FloatLanes position(FloatLanes value, float minimum, float scale) const;
  // The trilinear blend within the cell at (red, green, blue) by the fractions given.
  FloatLanes interpolated(int red, int green, int blue, float fr, float fg, float fb) const;
};

inline FloatLanes LUT3D::position(FloatLanes value, float minimum, float scale) const {
  const FloatLanes zero{0, 0, 0, 0};
  const FloatLanes one{1, 1, 1, 1};
  const FloatLanes raw = (value - minimum) * scale;
  const FloatLanes p = selectLanes(raw > zero, selectLanes(one < raw, one, raw), zero);
  return p * static_cast<float>(size - 1);
}

inline RGBColor LUT3D::sample(RGBColor color) const {
  using Lanes = FloatLanes;
  // Lattice positions of the three channels at once, clamped to the lattice; a value that is
  // not a number takes the first entry.
  const Lanes zero{0, 0, 0, 0};
  const Lanes one{1, 1, 1, 1};
  const Lanes raw = (Lanes{color.red, color.green, color.blue, 0} - Lanes{domainMin.red, domainMin.green, domainMin.blue, 0}) *
                    Lanes{domainScale.red, domainScale.green, domainScale.blue, 0};
  const Lanes p = selectLanes(raw > zero, selectLanes(one < raw, one, raw), zero);
  const Lanes pos = p * static_cast<float>(size - 1);
  const LaneMask first = __builtin_convertvector(pos, LaneMask);
  const Lanes f = pos - __builtin_convertvector(first, Lanes);
  const Lanes out = interpolated(first[0], first[1], first[2], f[0], f[1], f[2]);
  return RGBColor{out[0], out[1], out[2]};
}

inline void LUT3D::sample(FloatLanes red, FloatLanes green, FloatLanes blue, FloatLanes (&out)[4]) const {
  // Each channel's operations are those of sample() above, on four colours instead of three
  // channels.
  const FloatLanes pr = position(red, domainMin.red, domainScale.red);
  const FloatLanes pg = position(green, domainMin.green, domainScale.green);
  const FloatLanes pb = position(blue, domainMin.blue, domainScale.blue);
  const LaneMask r = __builtin_convertvector(pr, LaneMask);
  const LaneMask g = __builtin_convertvector(pg, LaneMask);
  const LaneMask b = __builtin_convertvector(pb, LaneMask);
  const FloatLanes fr = pr - __builtin_convertvector(r, FloatLanes);
  const FloatLanes fg = pg - __builtin_convertvector(g, FloatLanes);
  const FloatLanes fb = pb - __builtin_convertvector(b, FloatLanes);
  for (int k = 0; k < 4; ++k) out[k] = interpolated(r[k], g[k], b[k], fr[k], fg[k], fb[k]);
}

inline FloatLanes LUT3D::interpolated(int red, int green, int blue, float fr, float fg, float fb) const {
  using Lanes = FloatLanes;
  static_assert(sizeof(RGBColor) == 3 * sizeof(float), "entries are three packed floats");
  const int last = size - 1;
  const auto plane = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  const std::size_t g0 = static_cast<std::size_t>(green) * static_cast<std::size_t>(size);
  const std::size_t g1 = static_cast<std::size_t>(std::min(green + 1, last)) * static_cast<std::size_t>(size);
  const std::size_t b0 = static_cast<std::size_t>(blue) * plane;
  const std::size_t b1 = static_cast<std::size_t>(std::min(blue + 1, last)) * plane;
  const auto r0 = static_cast<std::size_t>(red);
  const bool inside = red < last;  // else the upper red neighbour is the entry itself
  const float* data = &values.data()->red;
  // The entry at (r0, g, b) and its upper red neighbour, read as two overlapping blocks of four
  // floats that never leave the table (the last red entry is read from its left neighbour's).
  const auto pair = [&](std::size_t row, Lanes& low, Lanes& high) {
    const float* at = data + 3 * (row + r0);
    if (inside) low = loadLanes(at);
    const Lanes block = loadLanes(inside ? at + 2 : at - 1);
    high = __builtin_shufflevector(block, block, 1, 2, 3, 3);
    if (!inside) low = high;
  };
  Lanes a, b;
  pair(g0 + b0, a, b);
  const Lanes c00 = lerpLanes(a, b, fr);
  pair(g1 + b0, a, b);
  const Lanes c10 = lerpLanes(a, b, fr);
  pair(g0 + b1, a, b);
  const Lanes c01 = lerpLanes(a, b, fr);
  pair(g1 + b1, a, b);
  const Lanes c11 = lerpLanes(a, b, fr);
  return lerpLanes(lerpLanes(c00, c10, fg), lerpLanes(c01, c11, fg), fb);
}

}  // namespace tarnivox
