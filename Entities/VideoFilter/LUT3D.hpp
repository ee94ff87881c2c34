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
#include "Entities/VideoFilter/RGBColor.hpp"

namespace tarnivox {

struct LUT3D {
  static constexpr ClosedRange<int> sizeRange{2, 129};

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

  // Trilinear look-up; inputs outside the domain take the edge entries. Inline: baking a colour
  // cube looks up every one of its entries.
  RGBColor sample(RGBColor color) const;
};

inline RGBColor LUT3D::sample(RGBColor color) const {
  const auto position = [this](float v, float low, float scale, int& i0, int& i1, float& f) {
    // Clamped to the lattice; a value that is not a number takes the first entry.
    const float raw = (v - low) * scale;
    const float p = raw > 0 ? std::min(raw, 1.0f) : 0.0f;
    const float pos = p * static_cast<float>(size - 1);
    i0 = static_cast<int>(pos);
    i1 = std::min(i0 + 1, size - 1);
    f = pos - static_cast<float>(i0);
  };
  int r0, r1, g0, g1, b0, b1;
  float fr, fg, fb;
  position(color.red, domainMin.red, domainScale.red, r0, r1, fr);
  position(color.green, domainMin.green, domainScale.green, g0, g1, fg);
  position(color.blue, domainMin.blue, domainScale.blue, b0, b1, fb);

  const auto at = [this](int r, int g, int b) -> const RGBColor& {
    return values[static_cast<std::size_t>(r + g * size + b * size * size)];
  };
  const auto lerp = [](const RGBColor& a, const RGBColor& b, float t) {
    return RGBColor{a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
  };
  const RGBColor c00 = lerp(at(r0, g0, b0), at(r1, g0, b0), fr);
  const RGBColor c10 = lerp(at(r0, g1, b0), at(r1, g1, b0), fr);
  const RGBColor c01 = lerp(at(r0, g0, b1), at(r1, g0, b1), fr);
  const RGBColor c11 = lerp(at(r0, g1, b1), at(r1, g1, b1), fr);
  return lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);
}

}  // namespace tarnivox
