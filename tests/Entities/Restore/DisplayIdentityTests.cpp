#include <gtest/gtest.h>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {
namespace {

DisplayIdentity external(std::string key, std::string name = "Monitor") { return {std::move(key), std::move(name), false}; }
DisplayIdentity builtIn(std::string key, std::string name = "Built-in Display") {
  return {std::move(key), std::move(name), true};
}

TEST(DisplayIdentity, KeyParts) {
  struct Case {
    const char* key;
    std::optional<std::string> vendor, serial;
  };
  const Case cases[] = {
      {"1552-41234-5678", "1552", "5678"},
      {"1552-41234-0", "1552", std::nullopt},
      {"1552-41234-", "1552", ""},  // empty last part is kept: a well-formed key with an empty serial
      {"1552-41234", std::nullopt, std::nullopt},
      {"1-2-3-4", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const DisplayIdentity identity = external(c.key);
    EXPECT_EQ(identity.vendor(), c.vendor) << c.key;
    EXPECT_EQ(identity.serial(), c.serial) << c.key;
  }
}

TEST(DisplayIdentity, NameSharing) {
  struct Case {
    const char* a;
    const char* b;
    bool shared;
  };
  const Case cases[] = {
      {"Studio Monitor", "studio monitor 2", true},
      {"DELL U2720Q", "dell", true},
      {"Dell", "Del", true},
      {"Dell", "LG", false},
      {"", "", false},
      {"", "Dell", false},
      {"ÉCRAN", "écran", true},                    // full Unicode lower-casing
      {"Caf\u00e9 One", "Cafe\u0301", true},       // canonically equivalent
      {"Cafe\u0301", "Cafe", false},               // the e carries an accent: not a whole-character prefix
      {"Desk \U0001F468\u200D\U0001F4BB", "Desk \U0001F468", false},  // a joined emoji is one character
      {"Dell\xFF", "dell\xFE", true},              // ill-formed bytes both read as U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(external("1-2-0", c.a).sharesName(external("1-3-0", c.b)), c.shared) << c.a << " / " << c.b;
    EXPECT_EQ(external("1-3-0", c.b).sharesName(external("1-2-0", c.a)), c.shared) << c.b << " / " << c.a;
  }
}

TEST(DisplayIdentity, MatchTiers) {
  // Tier 2: model number changed, same vendor and serial.
  EXPECT_EQ(external("1552-100-777").match({external("1552-200-777", "Other"), external("1552-300-778")}), 0);
  // Tier 3: no serials, names shared.
  EXPECT_EQ(external("16-1-0", "Studio Monitor").match({external("16-2-0", "studio monitor 2")}), 0);
  // Both have (different) serials: tier 3 does not apply.
  EXPECT_EQ(external("16-1-5", "Same").match({external("16-1-6", "Same")}), std::nullopt);
  // Different vendors never match beyond tier 1.
  EXPECT_EQ(external("16-1-0", "Same").match({external("17-1-0", "Same")}), std::nullopt);
  // Keys that are not well-formed share the (absent) vendor and can match by name only.
  EXPECT_EQ(external("weird", "Panel").match({external("odd-key", "panel x")}), 0);
  EXPECT_EQ(external("1-2-3").match({}), std::nullopt);
}

TEST(DisplayIdentity, BuiltInAndExternalNeverMatch) {
  EXPECT_EQ(builtIn("1552-41234-0", "Monitor").match({external("1552-41234-0", "Monitor")}), std::nullopt);
  EXPECT_EQ(external("1552-41234-0", "Monitor").match({builtIn("1552-41234-0", "Monitor")}), std::nullopt);
  EXPECT_EQ(DisplayIdentity::pair({builtIn("1-2-3")}, {external("1-2-3")}), std::nullopt);
}

TEST(DisplayIdentity, AmbiguousTierStopsTheSearch) {
  // Two identical serial-less monitors: tier 1 finds both, so later tiers are not tried even
  // though tier 3 would single one out by name.
  const std::vector<DisplayIdentity> online = {external("16-1-0", "A"), external("16-1-0", "B")};
  EXPECT_EQ(external("16-1-0", "A").match(online), std::nullopt);
  // Tier 2 ambiguity: same vendor and serial on two other models.
  EXPECT_EQ(external("16-1-9").match({external("16-2-9"), external("16-3-9")}), std::nullopt);
}

TEST(DisplayIdentity, Current) {
  const std::map<std::string, DisplayIdentity> known = {
      {"16-1-9", external("16-1-9", "Monitor")},
      {"20-5-0", external("20-5-0", "Projector")},
  };
  const std::vector<DisplayIdentity> online = {external("16-2-9", "Monitor"), external("20-5-0", "Projector")};
  EXPECT_EQ(DisplayIdentity::current("20-5-0", known, online), "20-5-0");
  EXPECT_EQ(DisplayIdentity::current("16-1-9", known, online), "16-2-9");
  EXPECT_EQ(DisplayIdentity::current("99-1-1", known, online), std::nullopt);
  // An online key wins even when its remembered identity would recognise another display.
  const std::map<std::string, DisplayIdentity> misleading = {{"20-5-0", external("16-2-9", "Monitor")}};
  EXPECT_EQ(DisplayIdentity::current("20-5-0", misleading, online), "20-5-0");
}

TEST(DisplayIdentity, PairWholeLists) {
  using Pairs = std::map<std::int64_t, std::int64_t>;
  EXPECT_EQ(DisplayIdentity::pair({}, {}), Pairs{});
  EXPECT_EQ(DisplayIdentity::pair({external("1-1-1")}, {}), std::nullopt);
  // Tier 4 pairs the last external display of one vendor once everything else is paired.
  EXPECT_EQ(DisplayIdentity::pair({builtIn("610-1-0"), external("16-1-5", "X"), external("16-2-6", "Y")},
                                  {external("16-9-6", "Z"), builtIn("610-1-0"), external("16-1-5", "X")}),
            (Pairs{{0, 1}, {1, 2}, {2, 0}}));
  // Two serial-less identical monitors cannot be told apart by any tier.
  EXPECT_EQ(DisplayIdentity::pair({external("16-1-0"), external("16-1-0")}, {external("16-1-0"), external("16-1-0")}),
            std::nullopt);
}

TEST(DisplayIdentity, PairingsOfEarlierTiersNarrowLaterOnes) {
  using Pairs = std::map<std::int64_t, std::int64_t>;
  // Tier 1 pairs the first monitors; the second ones then pair by name alone in tier 3.
  EXPECT_EQ(DisplayIdentity::pair({external("16-1-0", "Mon"), external("16-2-0", "Mon")},
                                  {external("16-1-0", "Mon"), external("16-3-0", "Mon")}),
            (Pairs{{0, 0}, {1, 1}}));
  // A name that prefixes both candidates leaves every entry ambiguous in tiers 3 and 4.
  EXPECT_EQ(DisplayIdentity::pair({external("16-1-0", "Mon"), external("16-2-0", "Mon 2")},
                                  {external("16-3-0", "Mon A"), external("16-4-0", "Mon 2 B")}),
            std::nullopt);
}

TEST(DisplayIdentity, FromPlacementTakesTheSystemName) {
  const DisplayPlacement placement(7, "16-1-9", "My desk", false, true, Rect(0, 0, 10, 10), std::nullopt, std::nullopt,
                                   0, false, std::nullopt, std::string("DELL U2720Q"));
  EXPECT_EQ(DisplayIdentity(placement), external("16-1-9", "DELL U2720Q"));
}

TEST(DisplayIdentity, Json) {
  const DisplayIdentity identity = builtIn("610-41234-0", "Color LCD");
  EXPECT_EQ(identity.toJson(), Json::parse(R"({"hardwareKey":"610-41234-0","name":"Color LCD","isBuiltIn":true})"));
  EXPECT_EQ(DisplayIdentity::fromJson(identity.toJson()), identity);
  EXPECT_THROW(DisplayIdentity::fromJson(Json::parse(R"({"hardwareKey":"1-2-3","name":"x"})")), DecodingError);
  EXPECT_THROW(DisplayIdentity::fromJson(Json::parse(R"({"hardwareKey":"1-2-3","name":"x","isBuiltIn":1})")),
               DecodingError);
  EXPECT_THROW(DisplayIdentity::fromJson(Json::parse("[]")), DecodingError);
}

}  // namespace
}  // namespace tarnivox
