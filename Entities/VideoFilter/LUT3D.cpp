#include "Entities/VideoFilter/LUT3D.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <locale.h>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

std::string describe(LUT3D::ParseError::Kind kind, std::int64_t first, std::int64_t second) {
  using Kind = LUT3D::ParseError::Kind;
  switch (kind) {
    case Kind::unsupportedSize: return "Unsupported LUT size " + std::to_string(first);
    case Kind::badLine: return "Unreadable line " + std::to_string(first);
    case Kind::wrongCount:
      return "Wrong number of rows: expected " + std::to_string(first) + ", found " + std::to_string(second);
    case Kind::notThreeD: return "Not a 3D LUT";
    case Kind::missingSize: return "No LUT_3D_SIZE line";
    case Kind::badDomain: return "Domain maximum not above its minimum";
  }
  return "Unreadable LUT";
}

// More rows than the largest table holds can only end in wrongCount; they are counted, not kept.
constexpr std::int64_t kMaxEntries = std::int64_t{LUT3D::sizeRange.upperBound} * LUT3D::sizeRange.upperBound * LUT3D::sizeRange.upperBound;

// The code point at `pos` (advancing `pos`); malformed bytes give a negative value. ICU counts
// in 32-bit positions, so it only ever sees the few bytes of one code point: texts and lines
// past 2 GiB are read like any other.
UChar32 nextCodePoint(std::string_view text, std::size_t& pos) {
  constexpr std::size_t kLongestSequence = 4;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + pos;
  const auto length = static_cast<std::int32_t>(std::min(text.size() - pos, kLongestSequence));
  std::int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, i, length, c);
  pos += static_cast<std::size_t>(i);
  return c;
}

bool isLineBreak(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Finds the line breaks of a text with the C library's byte search, one search per byte that can
// begin a break, each repeated only once the reading has passed what it found: a long text or
// line costs a few fast passes instead of a decoding step per byte.
class LineBreaks {
 public:
  explicit LineBreaks(std::string_view text) : text_(text) { found_.fill(kUnsearched); }

  // Where the first line break at or after `from` starts and where the text after it starts;
  // the text's end twice when there is none.
  std::pair<std::size_t, std::size_t> next(std::size_t from) {
    while (from < text_.size()) {
      std::size_t first = std::string_view::npos;
      for (std::size_t i = 0; i < kLeads.size(); ++i) {
        if (found_[i] == kUnsearched || (found_[i] != std::string_view::npos && found_[i] < from)) {
          const void* hit = std::memchr(text_.data() + from, kLeads[i], text_.size() - from);
          found_[i] = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
                          : std::string_view::npos;
        }
        first = std::min(first, found_[i]);
      }
      if (first == std::string_view::npos) break;
      std::size_t after = first;
      if (isLineBreak(nextCodePoint(text_, after))) return {first, after};
      from = first + 1;  // a lead byte that begins no break here
    }
    return {text_.size(), text_.size()};
  }

 private:
  // The bytes that begin a line break: LF, VT, FF, CR, and the leads of U+0085, U+2028, U+2029.
  static constexpr std::array<unsigned char, 6> kLeads{0x0A, 0x0B, 0x0C, 0x0D, 0xC2, 0xE2};
  static constexpr std::size_t kUnsearched = std::string_view::npos - 1;
  std::string_view text_;
  std::array<std::size_t, kLeads.size()> found_{};
};

bool isWhiteSpace(UChar32 c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c >= 0 && u_isUWhiteSpace(c);
}

// Length of the whitespace run at `pos` (0 when none).
std::size_t skipWhiteSpace(std::string_view text, std::size_t pos) {
  std::size_t at = pos;
  while (at < text.size()) {
    std::size_t next = at;
    if (!isWhiteSpace(nextCodePoint(text, next))) break;
    at = next;
  }
  return at;
}

// Splits a line (leading whitespace already skipped) into whitespace-separated tokens, stopping
// once more than `limit` tokens were seen: callers only ever need to know "more than that".
std::size_t tokenize(std::string_view line, std::string_view* tokens, std::size_t limit) {
  std::size_t count = 0;
  std::size_t pos = skipWhiteSpace(line, 0);
  while (pos < line.size()) {
    std::size_t end = pos;
    while (end < line.size()) {
      std::size_t next = end;
      if (isWhiteSpace(nextCodePoint(line, next))) break;
      end = next;
    }
    if (count < limit) tokens[count] = line.substr(pos, end - pos);
    if (++count > limit) return count;
    pos = skipWhiteSpace(line, end);
  }
  return count;
}

locale_t numericLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

// A finite single-precision number in decimal or hexadecimal notation with optional sign.
std::optional<float> parseFloat(std::string_view token) {
  float value = 0;
  const char* first = token.data();
  const char* last = first + token.size();
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last) {
    // Signs, hexadecimal and values that round to zero or overflow: the C library's reading,
    // independent of the process's locale.
    const std::string copy(token);
    char* end = nullptr;
    value = strtof_l(copy.c_str(), &end, numericLocale());
    if (copy.empty() || end != copy.c_str() + copy.size()) return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<RGBColor> parseTriple(const std::string_view* tokens) {
  const auto r = parseFloat(tokens[0]);
  const auto g = parseFloat(tokens[1]);
  const auto b = parseFloat(tokens[2]);
  if (!r || !g || !b) return std::nullopt;
  return RGBColor{*r, *g, *b};
}

// A decimal integer: optional sign, ASCII digits only.
std::optional<std::int64_t> parseInteger(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), magnitude);
  if (result.ec != std::errc()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

bool startsDataRow(std::string_view rest) {
  const char first = rest.front();
  if (first == '-' || first == '.') return true;
  if (static_cast<unsigned char>(first) < 0x80) return first >= '0' && first <= '9';
  std::size_t pos = 0;
  const UChar32 c = nextCodePoint(rest, pos);
  return c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string_view trimTitle(std::string_view text) {
  const auto strip = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
  while (!text.empty() && strip(text.front())) text.remove_prefix(1);
  while (!text.empty() && strip(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

LUT3D::ParseError::ParseError(Kind kind, std::int64_t first, std::int64_t second)
    : kind_(kind), first_(first), second_(second), message_(describe(kind, first, second)) {}

LUT3D LUT3D::fromFileBytes(std::string_view bytes) {
  return unicode::isValidUTF8(bytes) ? LUT3D(bytes) : LUT3D(unicode::repairedUTF8(bytes));
}

LUT3D::LUT3D(std::string_view cube) {
  std::optional<int> declaredSize;
  std::optional<RGBColor> minimum;
  std::optional<RGBColor> maximum;
  std::int64_t rows = 0;
  std::int64_t lineNumber = 0;

  LineBreaks breaks(cube);
  std::size_t pos = 0;
  while (pos < cube.size()) {
    // The next line runs up to any line break; empty lines are not counted.
    const std::size_t start = pos;
    const auto [end, after] = breaks.next(pos);
    pos = after;
    if (end == start) continue;
    ++lineNumber;

    const std::string_view line = cube.substr(start, end - start);
    const std::string_view rest = line.substr(skipWhiteSpace(line, 0));
    if (rest.empty() || rest.front() == '#') continue;

    std::array<std::string_view, 4> tokens;
    if (startsDataRow(rest)) {
      if (tokenize(rest, tokens.data(), 3) != 3) throw ParseError::badLine(lineNumber);
      const auto colour = parseTriple(tokens.data());
      if (!colour) throw ParseError::badLine(lineNumber);
      if (rows < kMaxEntries) values.push_back(*colour);
      ++rows;
      continue;
    }

    const std::size_t count = tokenize(rest, tokens.data(), 4);
    const std::string_view keyword = tokens[0];
    if (keyword == "TITLE") {
      title = std::string(trimTitle(rest.substr(5)));
    } else if (keyword == "LUT_1D_SIZE") {
      throw ParseError::notThreeD();
    } else if (keyword == "LUT_3D_SIZE") {
      const auto number = count == 2 ? parseInteger(tokens[1]) : std::nullopt;
      if (!number) throw ParseError::badLine(lineNumber);
      if (*number < sizeRange.lowerBound || *number > sizeRange.upperBound) throw ParseError::unsupportedSize(*number);
      declaredSize = static_cast<int>(*number);
      const auto entries = static_cast<std::size_t>(*declaredSize) * static_cast<std::size_t>(*declaredSize) *
                           static_cast<std::size_t>(*declaredSize);
      if (values.capacity() < entries) values.reserve(entries);
    } else if (keyword == "DOMAIN_MIN" || keyword == "DOMAIN_MAX") {
      const auto triple = count == 4 ? parseTriple(tokens.data() + 1) : std::nullopt;
      if (!triple) throw ParseError::badLine(lineNumber);
      (keyword == "DOMAIN_MIN" ? minimum : maximum) = *triple;
    }
  }

  if (!declaredSize) throw ParseError::missingSize();
  const std::int64_t expected = std::int64_t{*declaredSize} * *declaredSize * *declaredSize;
  if (rows != expected) throw ParseError::wrongCount(expected, rows);
  const RGBColor low = minimum.value_or(RGBColor{0, 0, 0});
  const RGBColor high = maximum.value_or(RGBColor{1, 1, 1});
  if (!(high.red > low.red && high.green > low.green && high.blue > low.blue)) throw ParseError::badDomain();

  size = *declaredSize;
  domainMin = low;
  domainScale = {1 / (high.red - low.red), 1 / (high.green - low.green), 1 / (high.blue - low.blue)};
  values.shrink_to_fit();
}

}  // namespace tarnivox
