/*
 * Reads a percent escape back into the byte it spells.
 */
#include "Entities/Common/PercentEncoding.hpp"

namespace tarnivox::percent {

namespace {

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

std::optional<unsigned char> escapedByte(std::string_view text, std::size_t percent) {
  // For "%2F" at index 0 the size is 3, so index 2 is still readable; the byte is 2 * 16 + 15 =
  // 47.
  if (percent + 2 >= text.size() || !isHexDigit(text[percent + 1]) || !isHexDigit(text[percent + 2])) return std::nullopt;
  return static_cast<unsigned char>(hexValue(text[percent + 1]) * 16 + hexValue(text[percent + 2]));
}

}  // namespace tarnivox::percent
