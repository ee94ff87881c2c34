#pragma once
// The autostart entry that starts the application at login, as the Desktop Entry rules write and
// read it. Pure functions; the login item writes and reads the file.

#include <map>
#include <string>
#include <string_view>

namespace tarnivox {

struct DesktopEntry {
  // An entry of type Application named `name` that runs `program` with no arguments.
  static std::string autostart(std::string_view name, std::string_view program);
  // The Exec value that runs `program`: the path in double quotes with the characters that keep a
  // meaning there escaped, a percent sign doubled, then the escapes of every string value, so
  // that spaces, quotes, backslashes and line breaks stay one argument, as they were.
  static std::string execValue(std::string_view program);
  // Whether the "[Desktop Entry]" group says Hidden=true: a session then starts nothing from it.
  static bool isHidden(std::string_view text);
  // The keys of the "[Desktop Entry]" group and their values as written (white space around
  // them trimmed, escapes not read); a key given twice keeps its last value.
  static std::map<std::string, std::string, std::less<>> mainGroup(std::string_view text);
  // A string value with its escapes (\s \n \t \r \\) read.
  static std::string unescaped(std::string_view value);
};

}  // namespace tarnivox
