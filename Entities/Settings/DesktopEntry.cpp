#include "Entities/Settings/DesktopEntry.hpp"

namespace tarnivox {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string DesktopEntry::autostart(std::string_view name, std::string_view program) {
  std::string entry = "[Desktop Entry]\nType=Application\nName=";
  entry += name;
  entry += "\nExec=" + execValue(program) + "\nTerminal=false\n";
  return entry;
}

std::string DesktopEntry::execValue(std::string_view program) {
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

bool DesktopEntry::isHidden(std::string_view text) {
  bool inMainGroup = false;
  bool hidden = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const auto equals = line.find('=');
    if (!inMainGroup || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "Hidden") continue;
    hidden = trimmed(line.substr(equals + 1)) == "true";
  }
  return hidden;
}

}  // namespace tarnivox
