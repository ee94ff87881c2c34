/*
 * Builds the text of an autostart entry and reads such text back line by line. Writing passes the
 * program path through two layers of escaping before it lands in the Exec line; reading collects
 * the main group into a map, in which the hidden flag is then looked up. Values in that map are
 * still escaped, so a caller that wants the plain string passes them through unescaped() itself.
 */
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

// Two passes whose order matters: the first quotes for the command line, the second escapes the
// result as a string value and so doubles each backslash of the first. The path a$b becomes "a\$b"
// after the first pass and "a\\$b" in the entry.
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
  const auto group = mainGroup(text);
  const auto hidden = group.find("Hidden");
  return hidden != group.end() && hidden->second == "true";
}

std::map<std::string, std::string, std::less<>> DesktopEntry::mainGroup(std::string_view text) {
  std::map<std::string, std::string, std::less<>> values;
  bool inMainGroup = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a line feed the rest was the last line, and emptying the text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const auto equals = line.find('=');
    if (!inMainGroup || equals == std::string_view::npos) continue;
    values.insert_or_assign(std::string(trimmed(line.substr(0, equals))), std::string(trimmed(line.substr(equals + 1))));
  }
  return values;
}

std::string DesktopEntry::unescaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out.push_back(value[i]);
      continue;
    }
    switch (value[++i]) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default:
        out.push_back('\\');
        out.push_back(value[i]);
        break;
    }
  }
  return out;
}

}  // namespace tarnivox
