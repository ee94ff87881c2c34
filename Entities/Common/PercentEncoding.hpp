#pragma once
// Percent-encoding of URL text after RFC 3986: the character classes and the escapes.

#include <optional>
#include <string>
#include <string_view>

namespace tarnivox::percent {

constexpr bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
constexpr bool isSubDelimiter(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }
// What a path may carry unencoded: unreserved, sub-delimiters, ":", "@" and "/".
constexpr bool isPathCharacter(char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/'; }

// The byte that the escape starting at `text[percent]` ("%2F") stands for; nothing unless two
// hexadecimal digits follow the percent sign.
std::optional<unsigned char> escapedByte(std::string_view text, std::size_t percent);

// `text` with every byte for which `kept` is false written as "%XY" (upper-case digits).
template <class Kept>
std::string encoded(std::string_view text, Kept kept) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (kept(c)) {
      out.push_back(c);
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(digits[byte >> 4]);
      out.push_back(digits[byte & 0x0F]);
    }
  }
  return out;
}

}  // namespace tarnivox::percent
