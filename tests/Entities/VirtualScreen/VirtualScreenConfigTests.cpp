/*
 * Checks how a VirtualScreenConfig derives modes, refresh rates, density, serial and physical size
 * from its definition, and how lists of definitions are written and read. Stored values and
 * derived ones are kept apart: setters take lists as given, while modes() and rates() filter them
 * and supply defaults. Reading works at two levels, since fromJson throws for a bad record whereas
 * decode logs and skips it, and throws only if the text as a whole is not a list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {
namespace {

// The default serial is hashed from this id's text, and the JSON test expects the same upper-case
// spelling.
const Uuid kID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Passes no density and no serial, so the constructor's defaults for both apply.
VirtualScreenConfig screen(std::int64_t width, std::int64_t height, bool hiDPI) {
  return VirtualScreenConfig(kID, "Экран", width, height, hiDPI, std::nullopt, VirtualScreenConfig::screenProductID);
}

// Lets the tables below write sizes as plain number pairs.
std::vector<PixelSize> sizes(std::initializer_list<std::pair<std::int64_t, std::int64_t>> list) {
  std::vector<PixelSize> out;
  for (const auto& [w, h] : list) out.push_back({w, h});
  return out;
}

// The published FNV-1a, written out independently of the code under test.
std::uint32_t referenceFNV1a(const std::string& text) {
  // Held in 64 bits so that the product is exact before it is reduced: a 32-bit hash times
  // 16777619, which is below 2^25, stays below 2^57.
  std::uint64_t hash = 2166136261u;
  for (unsigned char byte : text) hash = ((hash ^ byte) * 16777619u) % 4294967296u;
  return static_cast<std::uint32_t>(hash);
}

TEST(VirtualScreenConfigTests, ModeTables) {
  struct Case {
    std::int64_t width, height;
    bool hiDPI;
    std::vector<PixelSize> modes;
  };
  // The steps are the full size and 7/8, 5/6, 3/4 and 2/3 of it, with scaled sides rounded to even
  // numbers. 7/8 of 1080 is 945 and becomes 946; 2/3 of 5120 is 3413.3 and becomes 3414.
  const Case cases[] = {
      {3840, 2160, false, sizes({{3840, 2160}, {3360, 1890}, {3200, 1800}, {2880, 1620}, {2560, 1440}})},
      {1920, 1080, false, sizes({{1920, 1080}, {1680, 946}, {1600, 900}, {1440, 810}, {1280, 720}})},
      {5120, 2880, true, sizes({{5120, 2880}, {4480, 2520}, {4266, 2400}, {3840, 2160}, {3414, 1920}})},
  };
  for (const auto& c : cases) EXPECT_EQ(screen(c.width, c.height, c.hiDPI).modes(), c.modes) << c.width;
  // The full size is kept as given, odd width included; the rounding to even applies to the scaled
  // steps.
  EXPECT_EQ(screen(2561, 1440, false).modes().front(), (PixelSize{2561, 1440}));
}

// Of the six extras, 1600 × 900 is already in the table, 2560 × 1440 and 1920 × 1200 reach beyond
// the screen, and 0 × 0 has no area. The two equal entries of 1024 × 768 remain and follow the
// five table modes, because extras are compared with the table and not with one another.
TEST(VirtualScreenConfigTests, ExtraModesFollowTheTableWhenNewAndInside) {
  auto config = screen(1920, 1080, false);
  config.setExtraModes(sizes({{1600, 900}, {1024, 768}, {2560, 1440}, {1920, 1200}, {1024, 768}, {0, 0}}));
  const auto modes = config.modes();
  ASSERT_EQ(modes.size(), 7u);
  EXPECT_EQ(modes[5], (PixelSize{1024, 768}));
  EXPECT_EQ(modes[6], (PixelSize{1024, 768}));  // listed twice, offered twice
}

// Rates come out positive, without duplicates and highest first. An unset list, an empty one and
// one with nothing usable all fall back to 60, so rates() does not come back empty here.
TEST(VirtualScreenConfigTests, Rates) {
  auto config = screen(1920, 1080, false);
  EXPECT_EQ(config.rates(), std::vector<double>{60});
  config.setRefreshRates(std::vector<double>{});
  EXPECT_EQ(config.rates(), std::vector<double>{60});
  config.setRefreshRates(std::vector<double>{60, 0, 144, 60, -1});
  EXPECT_EQ(config.rates(), (std::vector<double>{144, 60}));
  config.setRefreshRates(std::vector<double>{0, -5});
  EXPECT_EQ(config.rates(), std::vector<double>{60});
}

TEST(VirtualScreenConfigTests, RefreshRateChoices) {
  const auto& choices = VirtualScreenConfig::refreshRateChoices;
  ASSERT_EQ(choices.size(), 13u);
  EXPECT_EQ(choices.front(), 144);
  // The fractional choices are whole rates divided by 1.001: 120 / 1.001 = 119.88 and 24 / 1.001 =
  // 23.976.
  EXPECT_DOUBLE_EQ(choices[2], 119.88011988011988);
  EXPECT_DOUBLE_EQ(choices.back(), 23.976023976023978);
}

// The default density depends on HiDPI, 218 with it and 110 without, and the default serial is the
// hash of the id's text. A given value wins over either default.
TEST(VirtualScreenConfigTests, DensityAndSerialDefaults) {
  EXPECT_EQ(screen(1920, 1080, true).ppi(), 218);
  EXPECT_EQ(screen(1920, 1080, false).ppi(), 110);
  const VirtualScreenConfig given(kID, "A", 1920, 1080, true, 96, VirtualScreenConfig::screenProductID, 0u);
  EXPECT_EQ(given.ppi(), 96);
  EXPECT_EQ(given.serialNum(), 0u);  // a given serial is kept, even 0
  EXPECT_EQ(screen(1920, 1080, true).serialNum(), referenceFNV1a(kID.string()));
  EXPECT_FALSE(screen(1920, 1080, true).extraModes().has_value());
}

TEST(VirtualScreenConfigTests, StableSerialIsFNV1aWithZeroMovedToOne) {
  for (const std::string text : {"", "a", "hidpi:1552-41007-0", "studio:0", "Экран"})
    EXPECT_EQ(VirtualScreenConfig::stableSerial(text), referenceFNV1a(text)) << text;
  // Empty text leaves the hash at its starting value, 2166136261, which is 0x811C9DC5.
  EXPECT_EQ(VirtualScreenConfig::stableSerial(""), 0x811C9DC5u);
  EXPECT_EQ(VirtualScreenConfig::stableSerial("a"), 0xE40C292Cu);
}

// The backing screen is twice the requested size, so 1512 × 982 points need 3024 × 1964 pixels.
TEST(VirtualScreenConfigTests, HiDPIBacking) {
  const auto a = VirtualScreenConfig::hiDPIBacking({1512, 982}, "Встроенный", "1552-41007-0");
  const auto b = VirtualScreenConfig::hiDPIBacking({1512, 982}, "Встроенный", "1552-41007-0");
  EXPECT_EQ(a.width(), 3024);
  EXPECT_EQ(a.height(), 1964);
  EXPECT_TRUE(a.hiDPI());
  EXPECT_EQ(a.ppi(), 218);
  EXPECT_EQ(a.productID(), VirtualScreenConfig::hiDPIProductID);
  EXPECT_EQ(a.serialNum(), referenceFNV1a("hidpi:1552-41007-0"));
  // The serial comes from the display key, so two backings for one display share it although each
  // gets its own id. A serial taken from the id would change with every new backing.
  EXPECT_EQ(a.serialNum(), b.serialNum());
  EXPECT_NE(a.id(), b.id());
  EXPECT_FALSE(a.extraModes() || a.refreshRates());
}

// At 100 pixels per inch, 2540 pixels are 25.4 inches, and 25.4 × 25.4 mm gives 645.16.
TEST(VirtualScreenConfigTests, SizeInMillimeters) {
  const VirtualScreenConfig config(kID, "A", 2540, 1270, false, 100, VirtualScreenConfig::screenProductID);
  EXPECT_DOUBLE_EQ(config.sizeInMillimeters().width, 645.16);
  EXPECT_DOUBLE_EQ(config.sizeInMillimeters().height, 322.58);
}

// One screen has both optional lists and the other has neither, so the test covers the values and
// also their absence: unset lists are left out of the text and read back as unset. Equal configs
// must hash equally too.
TEST(VirtualScreenConfigTests, JsonRoundTripKeepsEveryField) {
  auto config = screen(3840, 2160, true);
  config.setExtraModes(sizes({{1024, 768}}));
  config.setRefreshRates(std::vector<double>{59.94, 120});
  const auto text = VirtualScreenConfig::encode({config, screen(1920, 1080, false)});
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const auto decoded = VirtualScreenConfig::decode(text);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[0], config);
  EXPECT_EQ(std::hash<VirtualScreenConfig>{}(decoded[0]), std::hash<VirtualScreenConfig>{}(config));
  const auto plain = json::parse(text)[1];
  EXPECT_FALSE(plain.contains("extraModes"));
  EXPECT_FALSE(plain.contains("refreshRates"));
  EXPECT_EQ(plain["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_FALSE(decoded[1].extraModes() || decoded[1].refreshRates());
}

// A record that passes every check, with the id in lower case to show that either spelling is
// read. The tests below spoil one key at a time.
Json validRecord() {
  return json::parse(R"({"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "name": "Экран", "width": 1920,
                         "height": 1080, "hiDPI": false, "ppi": 110, "productID": 22099, "serialNum": 7})");
}

TEST(VirtualScreenConfigTests, RecordsThatCannotBeReadAreRefused) {
  EXPECT_EQ(VirtualScreenConfig::fromJson(validRecord()).serialNum(), 7u);
  // A null here means that the key is removed, not that null is stored. The other values replace
  // the key: wrong types, sides outside the range, and numbers such as 1e300 or 1.5 that no
  // integer field can hold.
  const std::pair<const char*, Json> changes[] = {
      {"ppi", nullptr},      {"ppi", 0},          {"ppi", -3},         {"width", 0},
      {"height", -1080},     {"width", 16385},    {"height", 1e300},   {"serialNum", -1},
      {"productID", 1.5},    {"hiDPI", 1},        {"id", "not a uuid"}, {"extraModes", Json::array({1})},
      {"refreshRates", "60"}};
  for (const auto& [key, value] : changes) {
    auto record = validRecord();
    if (value.is_null())
      record.erase(key);
    else
      record[key] = value;
    EXPECT_THROW(VirtualScreenConfig::fromJson(record), DecodingError) << key << " = " << value.dump();
  }
  auto largest = validRecord();
  // The upper limit itself is still allowed.
  largest["width"] = VirtualScreenConfig::largestSide;
  EXPECT_NO_THROW(VirtualScreenConfig::fromJson(largest));
}

// Two of the four entries are bad, one by value and one by type. The good ones around them
// survive, and each bad one adds a log line. Text that is not a list, or not JSON, throws instead,
// so a damaged file is not mistaken for an empty list.
TEST(VirtualScreenConfigTests, ListSkipsBadDefinitionsWithOneLogLineEach) {
  ScopedLogCapture capture;
  auto zeroDensity = validRecord();
  zeroDensity["ppi"] = 0;
  const Json list = Json::array({validRecord(), zeroDensity, "junk", validRecord()});
  const auto decoded = VirtualScreenConfig::decode(list.dump());
  EXPECT_EQ(decoded.size(), 2u);
  EXPECT_EQ(capture.messages("VirtualScreens").size(), 2u);
  EXPECT_THROW(VirtualScreenConfig::decode("{}"), DecodingError);
  EXPECT_THROW(VirtualScreenConfig::decode("[1,"), DecodingError);
  EXPECT_TRUE(VirtualScreenConfig::decode("[]").empty());
}

// Callers of modes() have to expect an empty list and must not take front() for granted.
TEST(VirtualScreenConfigTests, DefinitionWithoutAreaOffersNoMode) {
  EXPECT_TRUE(screen(0, 1080, false).modes().empty());
  EXPECT_TRUE(screen(1920, 0, true).modes().empty());
}

TEST(VirtualScreenConfigTests, FlatOrNarrowScreensOfferNoModeWithASideBelowOne) {
  // 3840 × 1 with HiDPI: only the full size keeps a height of at least one point.
  EXPECT_EQ(screen(3840, 1, true).modes(), sizes({{3840, 2}}));
  EXPECT_TRUE(screen(1, 3840, true).modes().empty());
  // For these shapes just the lower bound is checked, so an empty list passes as well.
  for (const auto& [width, height, hiDPI] : {std::tuple{3840, 1, false}, std::tuple{1, 3840, false},
                                             std::tuple{16384, 3, true}, std::tuple{3, 16384, true}}) {
    for (const auto& mode : screen(width, height, hiDPI).modes()) {
      EXPECT_GE(mode.width, 1) << width << "x" << height;
      EXPECT_GE(mode.height, 1) << width << "x" << height;
    }
  }
}

// JSON has no way to write NaN or infinity, so those rates must be dropped before writing. The
// stored list keeps its own order, 60 then 120, while rates() sorts it to 120, 60.
TEST(VirtualScreenConfigTests, NonFiniteRatesAreLeftOutWhenWrittenAndTheScreenSurvives) {
  auto config = screen(1920, 1080, false);
  config.setRefreshRates(std::vector<double>{60, std::nan(""), INFINITY, -INFINITY, 120});
  EXPECT_EQ(config.rates(), (std::vector<double>{120, 60}));
  const auto text = VirtualScreenConfig::encode({config});
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  const auto decoded = VirtualScreenConfig::decode(text);
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].refreshRates(), (std::vector<double>{60, 120}));
  EXPECT_EQ(decoded[0].name(), "Экран");
}

}  // namespace
}  // namespace tarnivox
