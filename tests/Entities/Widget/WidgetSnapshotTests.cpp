/*
 * Checks the compact JSON text that carries displays and presets in a WidgetSnapshot, and the
 * rules for reading it back. Most tests start from onePanel(), change one thing, and compare
 * either the text or the decoded snapshot. Writing is forgiving: a level that is not finite is
 * dropped and ill-formed text is repaired. Reading is strict about required keys and types but
 * ignores keys it does not know.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Entities/Widget/WidgetSnapshot.hpp"

namespace tarnivox {
namespace {

const Uuid presetID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The smallest useful snapshot: one display with a level and one preset, with the active preset
// and extraBrightness left unset.
WidgetSnapshot onePanel() {
  WidgetSnapshot snapshot;
  snapshot.displays.push_back({"1552-41010-0", "Встроенный экран", 0.5, false});
  snapshot.presets.push_back({presetID, "Вечер"});
  return snapshot;
}

// The text is compared character by character, so a change in key order, spacing or the escaping
// of non-ASCII names fails here.
TEST(WidgetSnapshot, WritesCompactWithOnlyWhatIsPresentInFieldOrder) {
  EXPECT_EQ(onePanel().encoded(),
            R"({"displays":[{"id":"1552-41010-0","name":"Встроенный экран","brightness":0.5,"blackout":false}],)"
            R"("presets":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Вечер"}]})");
  EXPECT_EQ(WidgetSnapshot::decode(onePanel().encoded()), onePanel());
}

// An unset level removes its key, whereas extraBrightness set to false is written, because false
// and unset are different states.
TEST(WidgetSnapshot, OptionalValuesRoundTrip) {
  auto snapshot = onePanel();
  snapshot.displays.push_back({"30-1-2", "Монитор", std::nullopt, true});
  snapshot.activePresetID = presetID;
  snapshot.extraBrightness = false;
  const auto text = snapshot.encoded();
  EXPECT_NE(text.find(R"({"id":"30-1-2","name":"Монитор","blackout":true})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("extraBrightness":false)"), std::string::npos);
  const auto back = WidgetSnapshot::decode(text);
  EXPECT_EQ(back, snapshot);
  EXPECT_FALSE(back.displays[1].brightness.has_value());
}

TEST(WidgetSnapshot, ALevelThatIsNotFiniteIsLeftOutSoTheFileStillReads) {
  for (const double level : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    auto snapshot = onePanel();
    snapshot.displays[0].brightness = level;
    // Left out, never written as null.
    EXPECT_EQ(snapshot.encoded().find("brightness"), std::string::npos);
    const auto back = WidgetSnapshot::decode(snapshot.encoded());
    EXPECT_FALSE(back.displays[0].brightness.has_value());
  }
}

// 0.125 is exact in binary, and 0.125 × 100 = 12.5 goes up to 13; rounding halves to even would
// give 0.12. NaN has no rounded level, so the result is empty.
TEST(WidgetSnapshot, RoundsToHundredthsHalvesAwayFromZero) {
  struct Case {
    double level;
    std::optional<double> rounded;
  };
  for (const auto& c : {Case{0.501, 0.5}, Case{0.503, 0.5}, Case{0.505, 0.51}, Case{0.125, 0.13}, Case{1.0, 1.0},
                        Case{std::nan(""), std::nullopt}}) {
    const auto rounded = WidgetSnapshot::roundedLevel(c.level);
    // This has to stop the test: going on after a mismatch could dereference an empty optional
    // below.
    ASSERT_EQ(rounded.has_value(), c.rounded.has_value()) << c.level;
    if (rounded) {
      EXPECT_DOUBLE_EQ(*rounded, *c.rounded) << c.level;
    }
  }
}

// The order of displays counts, and an unset level differs from a set one. NaN is unequal to
// itself, so a snapshot holding it does not even equal its own copy.
TEST(WidgetSnapshot, EqualityIsFieldByFieldInOrder) {
  auto a = onePanel();
  a.displays.push_back({"30-1-2", "Монитор", 0.2, false});
  auto b = a;
  EXPECT_EQ(a, b);
  std::swap(b.displays[0], b.displays[1]);
  EXPECT_NE(a, b);
  auto c = a;
  c.displays[0].brightness = std::nullopt;
  EXPECT_NE(a, c);
  auto nan = a;
  nan.displays[0].brightness = std::nan("");
  EXPECT_NE(nan, nan);
}

TEST(WidgetSnapshot, RefusesFilesThatLackWhatIsRequired) {
  const std::string valid = onePanel().encoded();
  // Each one gets past the JSON reader and fails only on the snapshot's own rules.
  for (const std::string& text : {
           // Both lists are required and must be arrays, and a display needs id, name and
           // blackout. Types are not converted: 0 is no boolean and 1 is no id. Optional keys may
           // be absent, but a present one still has to be of the right type.
           std::string(R"({"displays":[]})"),
           std::string(R"({"presets":[]})"),
           std::string(R"({"displays":{},"presets":[]})"),
           std::string(R"({"displays":[{"id":"1","name":"a"}],"presets":[]})"),
           std::string(R"({"displays":[{"id":"1","name":"a","blackout":0}],"presets":[]})"),
           std::string(R"({"displays":[{"id":1,"name":"a","blackout":false}],"presets":[]})"),
           std::string(R"({"displays":[{"id":"1","name":"a","blackout":false,"brightness":"0.5"}],"presets":[]})"),
           std::string(R"({"displays":[],"presets":[{"id":"not-a-uuid","name":"a"}]})"),
           std::string(R"({"displays":[],"presets":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}]})"),
           std::string(R"({"displays":[],"presets":[],"activePresetID":"x"})"),
           std::string(R"({"displays":[],"presets":[],"extraBrightness":1})"),
           std::string(R"({"displays":[5],"presets":[]})"),
           std::string("[]"),
           std::string(R"({"displays":[],"presets":[])") + std::string(40, '[') + std::string(40, ']') + "}",
       }) {
    EXPECT_THROW(WidgetSnapshot::decode(text), DecodingError) << text;
  }
  EXPECT_NO_THROW(WidgetSnapshot::decode(valid));
}

// Unknown keys are skipped both inside a display and at the top level, so a file with additional
// fields remains readable.
TEST(WidgetSnapshot, IgnoresUnknownKeys) {
  const auto back = WidgetSnapshot::decode(
      R"({"displays":[{"id":"1","name":"a","blackout":false,"extra":1}],"presets":[],"later":{"x":1}})");
  ASSERT_EQ(back.displays.size(), 1u);
  EXPECT_EQ(back.displays[0].id, "1");
}

TEST(WidgetSnapshot, RefusesAFileBeyondItsSizeUnread) {
  // The padding sits under an unknown key, which would otherwise be ignored, so its length is what
  // gets the text refused.
  std::string text = R"({"displays":[],"presets":[],"pad":")";
  text += std::string(WidgetSnapshot::maxFileSize, 'x');
  text += "\"}";
  EXPECT_THROW(WidgetSnapshot::decode(text), DecodingError);
}

// The byte 0xFF cannot occur in UTF-8. It is replaced by U+FFFD, whose three bytes are EF BF BD,
// so one bad name does not stop the snapshot from being written.
TEST(WidgetSnapshot, NamesWithIllFormedUTF8AreWrittenReadably) {
  auto snapshot = onePanel();
  snapshot.displays[0].name = std::string("Mon\xff", 4);
  const auto back = WidgetSnapshot::decode(snapshot.encoded());
  EXPECT_EQ(back.displays[0].name, "Mon\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tarnivox
