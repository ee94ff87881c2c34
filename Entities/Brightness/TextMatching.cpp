/*
 * Both functions decode UTF-8 into ICU strings and lower-case those; they differ in whose case
 * rules apply.
 */
#include "Entities/Brightness/TextMatching.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tarnivox::text {
namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

std::string lowercased(std::string_view text) {
  std::string out;
  // The root locale keeps results the same for every user; Turkish rules, for instance, would turn
  // "I" into a dotless "ı".
  unicode(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part) {
  const icu::Locale& locale = icu::Locale::getDefault();
  auto haystack = unicode(text);
  auto needle = unicode(part);
  haystack.toLower(locale);
  needle.toLower(locale);
  // No match gives -1, while a match at the very start gives 0 and must count.
  return haystack.indexOf(needle) >= 0;
}

}  // namespace tarnivox::text
