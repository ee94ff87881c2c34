#pragma once
// A window's WM_CLASS property: the instance name and the class name, two strings each ended by
// a zero byte. The bytes come from whatever client made the window, so anything goes: a missing
// second string, no zero bytes at all, Latin-1 (the property's own encoding) or UTF-8 (what
// toolkits write), control characters. Pure.

#include <optional>
#include <string>
#include <string_view>

namespace tarnivox {

struct WindowClass {
  std::string instance;
  std::string className;
  friend bool operator==(const WindowClass&, const WindowClass&) = default;

  // The most bytes read of the property.
  static constexpr std::size_t maximumBytes = 1024;

  // Both parts as UTF-8 (bytes that are not UTF-8 read as Latin-1, as the property's STRING type
  // says), without control characters, at most `maximumBytes` of the input considered; nothing
  // when neither part has a character left.
  static std::optional<WindowClass> parse(std::string_view bytes);

  // The class part, or the instance when the class is empty.
  const std::string& name() const { return className.empty() ? instance : className; }
};

// The text as UTF-8: kept when it is well-formed UTF-8, otherwise read as Latin-1; control
// characters (C0, DEL, C1) dropped.
std::string windowText(std::string_view bytes);

}  // namespace tarnivox
