/*
 * Writes a frame as four numbers and reads it back with the same rules. Both directions use the
 * charconv functions, which ignore the locale, so the decimal point is the same on every system.
 */
#include "Entities/Capture/WindowFrameText.hpp"

#include <charconv>
#include <cmath>
#include <vector>

namespace tarnivox {

namespace {

std::string numberText(double value) {
  char text[32];
  // The shortest form of a double has at most 24 characters, so the buffer always suffices.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::string WindowFrameText::format(const Rect& frame) {
  return numberText(frame.origin.x) + " " + numberText(frame.origin.y) + " " + numberText(frame.size.width) + " " +
         numberText(frame.size.height);
}

std::optional<Rect> WindowFrameText::parse(std::string_view text) {
  if (text.size() > 128) return std::nullopt;
  std::vector<double> numbers;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (numbers.size() < 4) {
    double value = 0;
    const auto result = std::from_chars(at, end, value);
    // from_chars also accepts "inf" and "nan", hence the separate test.
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    numbers.push_back(value);
    at = result.ptr;
    if (numbers.size() < 4) {
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
  }
  // Refuses trailing text, even a single space after the height.
  if (at != end || !(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

}  // namespace tarnivox
