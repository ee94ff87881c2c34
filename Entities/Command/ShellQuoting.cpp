/*
 * Leaves a word bare when each of its characters is on a short plain list, and otherwise wraps it
 * in single quotes.
 */
#include "Entities/Command/ShellQuoting.hpp"

#include <algorithm>

namespace tarnivox::ShellQuoting {

namespace {

bool isPlain(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("@%_+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string singleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

std::string word(std::string_view text) {
  // all_of holds for empty text, so without the first test an empty word would vanish from the
  // command line instead of becoming ''.
  if (!text.empty() && std::all_of(text.begin(), text.end(), isPlain)) return std::string(text);
  return singleQuoted(text);
}

}  // namespace tarnivox::ShellQuoting
