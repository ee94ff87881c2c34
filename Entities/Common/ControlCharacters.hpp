#pragma once
// Characters that end or rewrite a line of text: the control characters (C0, DEL and C1) and the
// Unicode line and paragraph separators. No link and no log line holds one: a link with one is
// dropped, and the log writes them as escapes.

#include <string>
#include <string_view>

namespace tarnivox {

// Whether `text` holds one of those characters (read from its UTF-8; ill-formed bytes are none).
bool hasControlCharacter(std::string_view text);

// The text with each of them written as an escape: \n, \r, \t, else \u{1B} with the code point in
// hexadecimal. Everything else, other non-ASCII text and ill-formed bytes included, stays as it is.
std::string escapingControlCharacters(std::string text);

}  // namespace tarnivox
