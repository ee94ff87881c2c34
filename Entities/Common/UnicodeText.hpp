#pragma once
// Unicode-aware text handling over UTF-8 strings (ICU underneath): case mapping, canonical
// equivalence, user-perceived characters and white space. Ill-formed bytes pass through
// unchanged unless a function says otherwise.

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnivox::unicode {

// Full Unicode lower-casing, the same in every locale ("İ" becomes "i̇", "K" (Kelvin) "k").
// The items joined as alternatives ("A, B или C") by the list patterns of `locale` (an ICU
// locale id); plain separators where the locale has no list data.
std::string alternativesList(std::span<const std::string> items, std::string_view locale = "ru");
std::string lowercased(std::string_view text);
// Lower case with only letters and digits kept ("LG HDR-4K" → "lghdr4k"), for loose name matching.
std::string lettersAndDigitsLowercased(std::string_view text);

// Whether `text` contains `search` the way a user searches: letter case and diacritical marks
// ignored ("Ёлка" contains "ел", "Café" contains "CAFE"). An empty search is contained in any text.
bool searchContains(std::string_view text, std::string_view search);
// Whether two texts are canonically equivalent ("é" precomposed or as "e" + U+0301).
bool canonicallyEqual(std::string_view a, std::string_view b);
// Whether two texts are the same ignoring letter case and canonical differences, as commands
// match display and preset names.
bool equalIgnoringCase(std::string_view a, std::string_view b);
// The composed (NFC) form: canonically equivalent texts give the same bytes, so it hashes them.
std::string canonicalForm(std::string_view text);
// The composed forms of a set's texts: two sets are canonically equal when these are equal.
std::set<std::string> canonicalForms(const std::set<std::string>& texts);

// Whether the bytes are well-formed UTF-8.
bool isValidUTF8(std::string_view bytes);
// The bytes read as UTF-8, each maximal ill-formed subsequence replaced by U+FFFD.
std::string repairedUTF8(std::string_view bytes);

// The code point that starts `text` and its length in bytes; U+FFFD for an ill-formed start.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};
CodePoint firstCodePoint(std::string_view text);

// The user-perceived characters (extended grapheme clusters) of the text, as views into it.
std::vector<std::string_view> characters(std::string_view text);

// Unicode White_Space: spaces, tabs, line and paragraph breaks.
bool isWhiteSpace(char32_t c);
// A character is white space when its first code point is.
bool isWhiteSpace(std::string_view character);
// Horizontal space: the tab and the space separators, no line breaks.
bool isHorizontalSpace(char32_t c);
// The text without horizontal space at either end.
std::string_view trimmingHorizontalSpace(std::string_view text);
// The text without white space (line breaks included) at either end.
std::string_view trimmingWhiteSpace(std::string_view text);

}  // namespace tarnivox::unicode
