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
  // Where four colours fall in the lattice: per colour, the index of its cell's first float,
  // the steps to the cell's upper green and blue rows (0 at the lattice's edge), whether it has
  // an upper red neighbour (all bits set) and the fractions within the cell.
  struct Cells {
    LaneMask offset;
    LaneMask upGreen;
    LaneMask upBlue;
    LaneMask inside;
    FloatLanes fr;
    FloatLanes fg;
    FloatLanes fb;
  };
  Cells cells(FloatLanes red, FloatLanes green, FloatLanes blue) const;
  // Lattice positions of one channel, clamped to the lattice; a value that is not a number
  // takes the first entry.
  FloatLanes position(FloatLanes value, float minimum, float scale) const;
  // The trilinear blend within a cell by the fractions given: `offset` is the index of the
  // cell's first float, `upGreen` and `upBlue` the steps to its upper green and blue rows (0 at
  // the lattice's edge), `inside` whether it has an upper red neighbour.
  FloatLanes interpolated(std::size_t offset, std::size_t upGreen, std::size_t upBlue, bool inside, float fr, float fg,
                          float fb) const;
};

inline FloatLanes LUT3D::position(FloatLanes value, float minimum, float scale) const {
  // As in sample(): (raw > 0 ? (1 < raw ? 1 : raw) : 0), which is what maxps(minps(1, raw), 0)
  // gives, not-a-number included.
  const FloatLanes zero{0, 0, 0, 0};
  const FloatLanes one{1, 1, 1, 1};
  const FloatLanes raw = (value - minimum) * scale;
  return maxLanes(minLanes(one, raw), zero) * static_cast<float>(size - 1);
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
  const int last = size - 1;
  const auto row = static_cast<std::size_t>(size);
  const std::size_t offset = 3 * ((static_cast<std::size_t>(first[2]) * row + static_cast<std::size_t>(first[1])) * row +
                                  static_cast<std::size_t>(first[0]));
  const Lanes out = interpolated(offset, first[1] < last ? 3 * row : 0, first[2] < last ? 3 * row * row : 0,
                                 first[0] < last, f[0], f[1], f[2]);
  return RGBColor{out[0], out[1], out[2]};
}

inline LUT3D::Cells LUT3D::cells(FloatLanes red, FloatLanes green, FloatLanes blue) const {
  // Each channel's operations are those of sample() above, on four colours instead of three
  // channels; the cells' offsets are worked out for the four at once, in single precision,
  // which holds them exactly (below 2²⁴ even for the largest table).
  const FloatLanes pr = position(red, domainMin.red, domainScale.red);
  const FloatLanes pg = position(green, domainMin.green, domainScale.green);
  const FloatLanes pb = position(blue, domainMin.blue, domainScale.blue);
  const FloatLanes r = __builtin_convertvector(__builtin_convertvector(pr, LaneMask), FloatLanes);
  const FloatLanes g = __builtin_convertvector(__builtin_convertvector(pg, LaneMask), FloatLanes);
  const FloatLanes b = __builtin_convertvector(__builtin_convertvector(pb, LaneMask), FloatLanes);
  const auto row = static_cast<float>(size);
  const auto last = static_cast<float>(size - 1);
  return Cells{__builtin_convertvector(((b * row + g) * row + r) * 3.0f, LaneMask),
               (g < last) & (3 * size),
               (b < last) & (3 * size * size),
               r < last,
               pr - r,
               pg - g,
               pb - b};
}

inline void LUT3D::sample(FloatLanes red, FloatLanes green, FloatLanes blue, FloatLanes (&out)[4]) const {
  const Cells c = cells(red, green, blue);
  using Index = std::size_t;
  for (int k = 0; k < 4; ++k)
    out[k] = interpolated(Index(c.offset[k]), Index(c.upGreen[k]), Index(c.upBlue[k]), c.inside[k] != 0, c.fr[k],
                          c.fg[k], c.fb[k]);
}

inline FloatLanes LUT3D::interpolated(std::size_t offset, std::size_t upGreen, std::size_t upBlue, bool inside, float fr,
                                      float fg, float fb) const {
  using Lanes = FloatLanes;
  static_assert(sizeof(RGBColor) == 3 * sizeof(float), "entries are three packed floats");
  const float* data = &values.data()->red;
  // The entry at `at` and its upper red neighbour, read as two overlapping blocks of four floats
  // that never leave the table (the last red entry is read from its left neighbour's).
  const auto pair = [&](std::size_t at, Lanes& low, Lanes& high) {
    if (inside) low = loadLanes(data + at);
    const Lanes block = loadLanes(data + (inside ? at + 2 : at - 1));
    high = __builtin_shufflevector(block, block, 1, 2, 3, 3);
    if (!inside) low = high;
  };
  Lanes a, b;
  pair(offset, a, b);
  const Lanes c00 = lerpLanes(a, b, fr);
  pair(offset + upGreen, a, b);
  const Lanes c10 = lerpLanes(a, b, fr);
  pair(offset + upBlue, a, b);
  const Lanes c01 = lerpLanes(a, b, fr);
  pair(offset + upGreen + upBlue, a, b);
  const Lanes c11 = lerpLanes(a, b, fr);
  return lerpLanes(lerpLanes(c00, c10, fg), lerpLanes(c01, c11, fg), fb);
}

}  // namespace tarnivox
