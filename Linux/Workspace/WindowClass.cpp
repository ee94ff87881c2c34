/*
 * Cuts a raw property value in two and turns each part into displayable UTF-8. The split comes
 * first, because the cleaning drops the zero bytes that mark it.
 */
#include "Linux/Workspace/WindowClass.hpp"

#include <algorithm>

#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

std::string windowText(std::string_view bytes) {
  std::string utf8;
  if (unicode::isValidUTF8(bytes)) {
    utf8.assign(bytes);
  } else {
    // Latin-1: each byte is the code point of that number.
    utf8.reserve(bytes.size() * 2);
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        utf8.push_back(c);
      } else {
        // Two bytes for 0x80 to 0xFF: 0xE9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
        utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
      }
    }
  }
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto [code, length] = unicode::firstCodePoint(std::string_view(utf8).substr(at));
    // Moves on by at least one byte, so a length of zero cannot stall the loop.
    const auto step = std::max<std::size_t>(1, length);
    if (code >= 0x20 && (code < 0x7F || code >= 0xA0)) out.append(utf8, at, step);
    at += step;
  }
  return out;
}

std::optional<WindowClass> WindowClass::parse(std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.size(), maximumBytes));
  const auto end = bytes.find('\0');
  const auto instance = bytes.substr(0, end);
  std::string_view className;
  // Without a zero byte all the input is the instance and the class stays empty.
  if (end != std::string_view::npos) {
    className = bytes.substr(end + 1);
    className = className.substr(0, className.find('\0'));
  }
  WindowClass parsed{windowText(instance), windowText(className)};
  if (parsed.instance.empty() && parsed.className.empty()) return std::nullopt;
  return parsed;
}

}  // namespace tarnivox
