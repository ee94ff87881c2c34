/*
 * Checks the UTF-8 helpers for case, equivalence, splitting, repair, trimming and search. The
 * cases go beyond ASCII and include ill-formed bytes, for which each helper has its own rule:
 * lower-casing and splitting keep them, repair replaces them, and the reduction to letters and
 * digits drops them.
 */
#include <gtest/gtest.h>

#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {
namespace {

TEST(UnicodeText, LowerCasesEveryScriptAndPassesIllFormedBytesThrough) {
  EXPECT_EQ(unicode::lowercased("HDMI Ё ПРИВЕТ Straße"), "hdmi ё привет straße");
  EXPECT_EQ(unicode::lowercased("\u212A"), "k");
  EXPECT_EQ(unicode::lowercased("\u0130"), "i\u0307");
  // The literals are split because a hexadecimal escape takes every hex digit that follows, and B
  // is one.
  EXPECT_EQ(unicode::lowercased("A\xFF" "B"), "a\xFF" "b");
}

TEST(UnicodeText, ComparesByCanonicalEquivalence) {
  EXPECT_TRUE(unicode::canonicallyEqual("Caf\u00E9", "Cafe\u0301"));
  EXPECT_TRUE(unicode::canonicallyEqual("\u0419", "\u0418\u0306"));  // Й
  EXPECT_FALSE(unicode::canonicallyEqual("Cafe", "Caf\u00E9"));
  EXPECT_FALSE(unicode::canonicallyEqual("a", "A"));
  // The canonical form is the composed one: e with a combining acute becomes the single character
  // U+00E9.
  EXPECT_EQ(unicode::canonicalForm("Cafe\u0301"), "Caf\u00E9");
}

TEST(UnicodeText, SplitsUserPerceivedCharacters) {
  // A letter with its combining mark, a CR LF pair and the two regional indicators of a flag each
  // count as one character.
  EXPECT_EQ(unicode::characters("e\u0301a\r\n\U0001F1F7\U0001F1FA"),
            (std::vector<std::string_view>{"e\u0301", "a", "\r\n", "\U0001F1F7\U0001F1FA"}));
  EXPECT_TRUE(unicode::characters("").empty());
  // Ill-formed bytes still come back whole, in order.
  std::string joined;
  for (const auto character : unicode::characters("a\xC3(\xFF" "b")) joined += character;
  EXPECT_EQ(joined, "a\xC3(\xFF" "b");
}

TEST(UnicodeText, RepairsIllFormedUTF8AndTrimsHorizontalSpace) {
  // A lead byte without its continuation gives one replacement character and leaves the "(" after
  // it alone. The cut sequence of two bytes at the end also gives one, not two.
  EXPECT_EQ(unicode::repairedUTF8("a\xC3(b\xE2\x82"), "a\uFFFD(b\uFFFD");
  EXPECT_EQ(unicode::repairedUTF8("\xF0\x9F\x98\x80"), "\U0001F600");
  EXPECT_TRUE(unicode::isValidUTF8("привет"));
  EXPECT_FALSE(unicode::isValidUTF8("\xED\xA0\x80"));  // an encoded surrogate
  EXPECT_EQ(unicode::trimmingHorizontalSpace("\t\u00A0 a b\u3000 "), "a b");
  // Line breaks are not horizontal space; trimmingWhiteSpace is the function that removes them.
  EXPECT_EQ(unicode::trimmingHorizontalSpace("\na\n"), "\na\n");
  EXPECT_EQ(unicode::trimmingHorizontalSpace(" \t "), "");
}

TEST(UnicodeText, KeepsLettersAndDigitsInLowerCase) {
  EXPECT_EQ(unicode::lettersAndDigitsLowercased("LG HDR-4K (2)"), "lghdr4k2");
  // The superscript two counts as a digit and stays, while the numero sign is a symbol and goes.
  EXPECT_EQ(unicode::lettersAndDigitsLowercased("Монитор №27²"), "монитор27²");
  EXPECT_EQ(unicode::lettersAndDigitsLowercased(" -_- "), "");
  EXPECT_EQ(unicode::lettersAndDigitsLowercased("a\xC3"), "a");  // the ill-formed byte is dropped
}

TEST(UnicodeText, TrimsWhiteSpaceWithLineBreaks) {
  EXPECT_EQ(unicode::trimmingWhiteSpace("\r\n\u2028 \u00A0PS 5\u3000\n\t"), "PS 5");
  EXPECT_EQ(unicode::trimmingWhiteSpace("\u200B"), "\u200B");  // zero width space is no white space
  EXPECT_EQ(unicode::trimmingWhiteSpace(" \n "), "");
  EXPECT_EQ(unicode::trimmingWhiteSpace("a\xC3"), "a\xC3");  // an ill-formed end stays
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

TEST(UnicodeText, SearchIgnoresLetterCaseAndDiacriticalMarks) {
  struct Case {
    std::string_view text;
    std::string_view search;
    bool contained;
  };
  // Precomposed and decomposed accents match each other, and Ё is found by a plain е. An empty
  // search is contained in every text, and a search longer than the text is not found even when
  // the text is its beginning.
  for (const auto& c : {Case{"Вечер", "вечер", true}, Case{"Ёлка", "ел", true}, Case{"Café", "CAFE", true},
                        Case{"Cafe\xCC\x81", "café", true}, Case{"Вечер", "", true}, Case{"Вечер", "утро", false},
                        Case{"Кино", "кинотеатр", false}})
    EXPECT_EQ(unicode::searchContains(c.text, c.search), c.contained) << c.text << " / " << c.search;
}

}  // namespace
}  // namespace tarnivox
