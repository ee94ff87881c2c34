/*
 * Checks how a light sensor gets its identity and how it is tied to a display. The constructor
 * trims the text fields and derives the id from them, so matching works on cleaned values. A
 * sensor starts without a displayKey; matched() takes the display list and hands back a result
 * that carries the key, or none when the choice is ambiguous. The preferred() and hashing tests
 * treat sensors as plain values, with displayKey being part of equality.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "Entities/Brightness/AmbientSensor.hpp"

namespace tarnivox {
namespace {

TEST(AmbientSensor, IdentityAndTrimming) {
  const AmbientSensor builtIn(true, 0, 0, "ABC", 7, "Mac");
  EXPECT_EQ(builtIn.id, "built-in");

  const AmbientSensor serial(false, 1452, 4660, "  \tSN123 ", 9, std::string(" Studio Display\t"));
  EXPECT_EQ(serial.serial, "SN123");
  EXPECT_EQ(serial.product, "Studio Display");
  EXPECT_EQ(serial.id, "1452-4660-SN123");
  EXPECT_EQ(serial.displayKey, std::nullopt);

  // A serial of only blanks counts as absent, so the id falls back to the fifth argument behind an
  // "@". The marker keeps such an id apart from one built on a real serial.
  const AmbientSensor blank(false, 1086, 22, " \t ", 336592896, std::nullopt);
  EXPECT_EQ(blank.serial, std::nullopt);
  EXPECT_EQ(blank.product, std::nullopt);
  EXPECT_EQ(blank.id, "1086-22-@336592896");

  // Line breaks are not white space here.
  EXPECT_EQ(AmbientSensor(false, 1, 2, "\nX\n", 0, std::nullopt).serial, "\nX\n");
}

// The name and vendor play no part here: the first entry flagged as built-in wins, even though a
// second one follows. Without such an entry the key stays empty.
TEST(AmbientSensor, BuiltInSensorBelongsToTheFirstBuiltInDisplay) {
  const AmbientSensor builtIn(true, 0, 0, std::nullopt, 0, std::nullopt);
  EXPECT_EQ(builtIn.matched({{"1552-1-0", "Ext", false}, {"1552-40999-0", "Built-in", true}, {"9-9-9", "B", true}})
                .displayKey,
            "1552-40999-0");
  EXPECT_EQ(builtIn.matched({{"1552-1-0", "Ext", false}}).displayKey, std::nullopt);
}

// Each step runs only if the one before found no candidate; two candidates end the search with no
// match instead of falling through. The vendor step translates numbers: sensor vendor 1452 pairs
// with display keys starting 1552, and 1086 with 7789. In the "UltraFine" case the 1552 display
// has the right name but the wrong vendor, so the vendor step decides for 7789-1-0. The two-part
// key "1552-2" is not counted, which leaves 1552-1-0 as the single candidate.
TEST(AmbientSensor, ExternalSensorMatchesBySerialThenNameThenVendor) {
  struct Case {
    const char* name;
    AmbientSensor sensor;
    std::vector<DisplayIdentity> displays;
    std::optional<std::string> expected;
  };
  const std::vector<DisplayIdentity> twoStudios{{"1552-4660-AAA", "Studio Display", false},
                                                {"1552-4660-BBB", "Studio Display", false}};
  for (const auto& c : {
           Case{"serial decides over shared names", AmbientSensor(false, 1452, 1, "BBB", 0, "Studio Display"),
                twoStudios, "1552-4660-BBB"},
           Case{"serial is case sensitive, names then tie", AmbientSensor(false, 1452, 1, "bbb", 0, "Studio Display"),
                twoStudios, std::nullopt},
           Case{"two names match, the vendor list is not consulted",
                AmbientSensor(false, 99, 1, std::nullopt, 0, "Studio"),
                {{"1552-1-0", "Studio Display", false}, {"7789-1-0", "LG Studio", false}}, std::nullopt},
           Case{"a key ending in -0 never matches by serial", AmbientSensor(false, 99, 1, "0", 0, std::nullopt),
                {{"1552-1-0", "A", false}}, std::nullopt},
           Case{"name contained in the product", AmbientSensor(false, 99, 1, std::nullopt, 0, "LG UltraFine Display HID"),
                {{"7789-1-0", "lg ultrafine", false}, {"1-2-3", "Other", false}}, "7789-1-0"},
           Case{"name must come with the vendor when one is known",
                AmbientSensor(false, 1086, 1, std::nullopt, 0, "UltraFine"),
                {{"1552-1-0", "UltraFine", false}, {"7789-1-0", "Screen", false}}, "7789-1-0"},
           Case{"vendor alone with one display", AmbientSensor(false, 1452, 1, std::nullopt, 0, std::nullopt),
                {{"1552-1-0", "A", false}, {"1552-2", "B", false}, {"7789-1-0", "C", false}}, "1552-1-0"},
           Case{"vendor alone with two displays", AmbientSensor(false, 1452, 1, std::nullopt, 0, std::nullopt),
                {{"1552-1-0", "A", false}, {"1552-2-0", "B", false}}, std::nullopt},
           Case{"built-in identities are not candidates", AmbientSensor(false, 1452, 1, std::nullopt, 0, std::nullopt),
                {{"1552-1-0", "Built-in", true}}, std::nullopt},
           Case{"unknown vendor, no serial, no product", AmbientSensor(false, 5, 1, std::nullopt, 0, std::nullopt),
                {{"5-1-0", "A", false}}, std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sensor.matched(c.displays).displayKey, c.expected);
  }
}

// A built-in sensor wins from the second position too; otherwise list order decides, so swapping
// the externals would change the result.
TEST(AmbientSensor, PreferredSensor) {
  const AmbientSensor external(false, 1452, 1, "A", 0, std::nullopt);
  const AmbientSensor other(false, 1452, 2, "B", 0, std::nullopt);
  const AmbientSensor builtIn(true, 0, 0, std::nullopt, 0, std::nullopt);
  EXPECT_EQ(AmbientSensor::preferred({external, builtIn}), builtIn);
  EXPECT_EQ(AmbientSensor::preferred({other, external}), other);
  EXPECT_EQ(AmbientSensor::preferred({}), std::nullopt);
}

TEST(AmbientSensor, EqualityAndHashingCoverEveryField) {
  const AmbientSensor a(false, 1452, 1, "A", 0, "P");
  AmbientSensor b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<AmbientSensor>{}(a), std::hash<AmbientSensor>{}(b));
  // Only displayKey differs now, so a matched sensor and its unmatched twin are two separate set
  // entries.
  b.displayKey = "1552-1-A";
  EXPECT_NE(a, b);
  std::unordered_set<AmbientSensor> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace tarnivox
