/*
 * Wraps ICU for UTF-8 strings: mapping case, comparing, splitting into characters, trimming and
 * joining lists. Comparisons bring both texts to a common form and then compare plain bytes. The
 * trimming and letter-filtering loops advance by the byte length that firstCodePoint reports.
 * Where ICU reports a failure, the functions fall back to a simpler result instead of throwing.
 */
#include "Entities/Common/UnicodeText.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace tarnivox::unicode {

namespace {

// ICU owns the returned instance, so callers must not delete it. Null means the normalization data
// could not be loaded, and callers have to check for it.
const icu::Normalizer2* composedForm() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  return U_SUCCESS(status) ? normalizer : nullptr;
}

std::int32_t clampedLength(std::string_view text) {
  // ICU measures in 32-bit lengths; nothing we read comes near that.
  return static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
}

}  // namespace

std::string lowercased(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name selects ICU's root rules, so "I" becomes "i" even where the system
  // language is Turkish.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), clampedLength(text)), sink, nullptr, status);
  // Gives back the input, not whatever part had reached the sink before the failure.
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

namespace {

// Case folded, decomposed, without the nonspacing marks.
std::string searchForm(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decomposed = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return lowercased(text);
  // Folding comes first, then the split separates each letter from its marks: "Ё" folds to "ё",
  // splits into "е" and U+0308, and is left as "е" once the mark is dropped below.
  auto folded = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), clampedLength(text))).foldCase();
  const auto split = decomposed->normalize(folded, status);
  if (U_FAILURE(status)) return lowercased(text);
  icu::UnicodeString kept;
  // The string is UTF-16, so the index moves by one or two units; a surrogate pair is thus read
  // and kept whole.
  for (std::int32_t index = 0; index < split.length();) {
    const UChar32 c = split.char32At(index);
    if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
    index += U16_LENGTH(c);
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

}  // namespace

bool searchContains(std::string_view text, std::string_view search) {
  // Both sides are in the same form, so a byte search is enough. A search made only of nonspacing
  // marks reduces to an empty string and is found in any text, like an empty search.
  return searchForm(text).find(searchForm(search)) != std::string::npos;
}

std::string lettersAndDigitsLowercased(std::string_view text) {
  // Must outlive the loop, because the remaining text is a view into it.
  const std::string lower = lowercased(text);
  std::string_view rest = lower;
  std::string out;
  while (!rest.empty()) {
    const auto point = firstCodePoint(rest);
    // Besides letters and decimal digits this keeps number characters such as "Ⅳ" and "½", which
    // neither of the first two tests is meant to cover. Spaces and punctuation fall out.
    if (u_hasBinaryProperty(static_cast<UChar32>(point.value), UCHAR_ALPHABETIC) ||
        u_isdigit(static_cast<UChar32>(point.value)) ||
        u_charType(static_cast<UChar32>(point.value)) == U_LETTER_NUMBER ||
        u_charType(static_cast<UChar32>(point.value)) == U_OTHER_NUMBER)
      out.append(rest.substr(0, point.length));
    rest.remove_prefix(point.length);
  }
  return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // Composing after the case mapping lets differently built input meet: "É" as one code point and
  // "E" followed by U+0301 both end as the same "é".
  return canonicalForm(lowercased(a)) == canonicalForm(lowercased(b));
}

std::string canonicalForm(std::string_view text) {
  const auto* normalizer = composedForm();
  if (!normalizer) return std::string(text);
  const icu::StringPiece piece(text.data(), clampedLength(text));
  UErrorCode status = U_ZERO_ERROR;
  // Text that is already composed is returned as it is, without running the normalizer.
  if (normalizer->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return std::string(text);
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  // Reset because ICU functions do nothing when handed a status that already holds a failure, and
  // the check above may have left one.
  status = U_ZERO_ERROR;
  normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

std::set<std::string> canonicalForms(const std::set<std::string>& texts) {
  std::set<std::string> out;
  // Canonically equivalent texts merge here, so the result can have fewer members than the input.
  for (const auto& text : texts) out.insert(canonicalForm(text));
  return out;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return canonicalForm(a) == canonicalForm(b);
}

CodePoint firstCodePoint(std::string_view text) {
  // The length is 0 only for empty text, so a loop that advances by it must test for emptiness
  // first or it would never end.
  if (text.empty()) return {};
  std::int32_t offset = 0;
  UChar32 c = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // Moves the offset past at least one byte even when the start is ill-formed, which guarantees
  // progress to callers. The bytes C3 A9 give U+00E9 with length 2.
  U8_NEXT_OR_FFFD(bytes, offset, clampedLength(text), c);
  return {static_cast<char32_t>(c), static_cast<std::size_t>(offset)};
}

bool isValidUTF8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::int32_t length = clampedLength(bytes);
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 c = 0;
    U8_NEXT(data, offset, length, c);
    // U8_NEXT reports an ill-formed sequence as a negative value.
    if (c < 0) return false;
  }
  return true;
}

std::string repairedUTF8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::int32_t length = clampedLength(bytes);
  std::int32_t offset = 0;
  while (offset < length) {
    const std::int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(data, offset, length, c);
    if (c < 0) {
      // The macro has already skipped the whole ill-formed sequence, so it yields one replacement.
      // A single bad byte grows to three, which is why the output can outgrow the reserved size.
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.data() + start, static_cast<std::size_t>(offset - start));
    }
  }
  return out;
}

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  // One prototype per thread; cloning it is much cheaper than building a new iterator.
  thread_local std::unique_ptr<icu::BreakIterator> prototype(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Each call works on its own clone, since an iterator carries its text and position.
  std::unique_ptr<icu::BreakIterator> iterator(prototype ? prototype->clone() : nullptr);
  UText* utext = utext_openUTF8(nullptr, text.data(), clampedLength(text), &status);
  // The prototype is created only on a thread's first call. If that failed, later calls start with
  // a clean status, and the null iterator is the only sign of it.
  if (!iterator || U_FAILURE(status)) {
    utext_close(utext);
    // Without ICU's break data every code point stands alone.
    for (std::size_t i = 0; i < text.size();) {
      const auto point = firstCodePoint(text.substr(i));
      out.push_back(text.substr(i, point.length));
      i += point.length;
    }
    return out;
  }
  iterator->setText(utext, status);
  std::int32_t start = iterator->first();
  for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
    // Boundaries over a UTF-8 UText are byte offsets, so they cut the original text directly. A
    // letter with a combining mark comes out as one view.
    out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    start = end;
  }
  utext_close(utext);
  return out;
}

bool isWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool isWhiteSpace(std::string_view character) {
  return !character.empty() && isWhiteSpace(firstCodePoint(character).value);
}

bool isHorizontalSpace(char32_t c) { return u_isblank(static_cast<UChar32>(c)); }

namespace {

// The text without the code points that `drop` picks at either end.
template <class Predicate>
std::string_view trimming(std::string_view text, Predicate drop) {
  while (!text.empty()) {
    const auto point = firstCodePoint(text);
    if (!drop(point.value)) break;
    text.remove_prefix(point.length);
  }
  while (!text.empty()) {
    // Step back to the start of the last code point.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4) --start;
    const auto point = firstCodePoint(text.substr(start));
    // The decoded code point must reach exactly to the end of the text. For a space followed by a
    // stray byte 80, the step back lands on the space, whose length 1 differs from the 2 bytes
    // left, so trimming stops and both stay.
    if (point.length != text.size() - start || !drop(point.value)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

}  // namespace

std::string_view trimmingHorizontalSpace(std::string_view text) {
  return trimming(text, [](char32_t c) { return isHorizontalSpace(c); });
}

std::string_view trimmingWhiteSpace(std::string_view text) {
  return trimming(text, [](char32_t c) { return isWhiteSpace(c); });
}

std::string alternativesList(std::span<const std::string> items, std::string_view locale) {
  if (items.empty()) return {};
  // A single item needs no joining, so it is returned without asking ICU.
  if (items.size() == 1) return items.front();
  std::vector<icu::UnicodeString> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(icu::UnicodeString::fromUTF8(item));
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(
      icu::Locale(std::string(locale).c_str()), ULISTFMT_TYPE_OR, ULISTFMT_WIDTH_WIDE, status));
  icu::UnicodeString joined;
  if (formatter && U_SUCCESS(status))
    formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
  if (!formatter || U_FAILURE(status)) {
    // Without list data, plain separators still show every alternative.
    joined.remove();
    // Three items come out as "A, B или C" and two as "A или B". These separators are fixed and do
    // not follow the requested locale.
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) joined += icu::UnicodeString::fromUTF8(i + 1 == texts.size() ? " или " : ", ");
      joined += texts[i];
    }
  }
  std::string out;
  joined.toUTF8String(out);
  return out;
}

}  // namespace tarnivox::unicode
