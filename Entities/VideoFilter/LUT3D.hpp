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
};

inline RGBColor LUT3D::sample(RGBColor color) const {
  using Lanes = FloatLanes;
  static_assert(sizeof(RGBColor) == 3 * sizeof(float), "entries are three packed floats");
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
  const auto plane = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  const std::size_t g0 = static_cast<std::size_t>(first[1]) * static_cast<std::size_t>(size);
  const std::size_t g1 = static_cast<std::size_t>(std::min(first[1] + 1, last)) * static_cast<std::size_t>(size);
  const std::size_t b0 = static_cast<std::size_t>(first[2]) * plane;
  const std::size_t b1 = static_cast<std::size_t>(std::min(first[2] + 1, last)) * plane;
  const auto r0 = static_cast<std::size_t>(first[0]);
  const bool inside = first[0] < last;  // else the upper red neighbour is the entry itself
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
  const Lanes c00 = lerpLanes(a, b, f[0]);
  pair(g1 + b0, a, b);
  const Lanes c10 = lerpLanes(a, b, f[0]);
  pair(g0 + b1, a, b);
  const Lanes c01 = lerpLanes(a, b, f[0]);
  pair(g1 + b1, a, b);
  const Lanes c11 = lerpLanes(a, b, f[0]);
  const Lanes out = lerpLanes(lerpLanes(c00, c10, f[1]), lerpLanes(c01, c11, f[1]), f[2]);
  return RGBColor{out[0], out[1], out[2]};
}

}  // namespace tarnivox
