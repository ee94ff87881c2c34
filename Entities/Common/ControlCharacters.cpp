#include "Entities/Common/ControlCharacters.hpp"

#include <cstdio>

namespace tarnivox {

namespace {

// The length of the character that begins `text` when it is one of them, else 0.
std::size_t controlLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(0) < 0x20 || byte(0) == 0x7F) return 1;
  if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;  // U+0080…U+009F
  if (text.size() >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9))
    return 3;  // U+2028, U+2029
  return 0;
}

// The code point of one of them, given its whole UTF-8 sequence.
char32_t codePoint(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[i])); };
  switch (sequence.size()) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    default: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
}

// Where the first of them begins, or the size of `text`.
std::size_t firstControl(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && controlLength(text.substr(at)) == 0) ++at;
  return at;
}

}  // namespace

bool hasControlCharacter(std::string_view text) { return firstControl(text) < text.size(); }

std::string escapingControlCharacters(std::string text) {
  const std::string_view in = text;
  std::size_t at = firstControl(in);
  if (at == in.size()) return text;
  std::string out(in.substr(0, at));
  while (at < in.size()) {
    const auto length = controlLength(in.substr(at));
    if (length == 0) {
      out += in[at++];
      continue;
    }
    const char32_t c = codePoint(in.substr(at, length));
    at += length;
    if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\t') {
      out += "\\t";
    } else {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%02X}", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out;
}

}  // namespace tarnivox
