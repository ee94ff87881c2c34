/*
 * Checks the parts of the gamma code that work on plain values, so no X server is needed. Saved
 * ramps are written to text and parsed back, and malformed texts must be refused with a decoding
 * error that names the reason. Float tables are fitted to 16-bit ramps of a given length and
 * compared entry by entry. Last, the Night Shift strength is mapped to a colour temperature and to
 * per-channel multipliers.
 */
#include <gtest/gtest.h>

#include "Entities/Common/Json.hpp"
#include "Linux/CrtcGamma/GammaRamps.hpp"
#include "Linux/CrtcGamma/SavedGammaRamps.hpp"
#include "Linux/X11Gamma/X11GammaColorTemperature.hpp"

namespace tarnivox {
namespace {

GammaRamps ramps(std::vector<std::uint16_t> red, std::vector<std::uint16_t> green, std::vector<std::uint16_t> blue) {
  return {std::move(red), std::move(green), std::move(blue)};
}

TEST(SavedGammaRamps, WhatIsWrittenReadsBackEqual) {
  // The three entries hold originals alone, originals with set ramps, and originals with set and
  // previous ramps, so each optional part is tried both absent and present. The lengths differ
  // between entries too, since the ramps of different CRTCs need not match.
  const SavedGammaRamps saved{":3",
                              {{63, "DUMMY1", ramps({0, 1, 65535}, {5, 6, 7}, {65535, 0, 9})},
                               {64, "HDMI-2", ramps({10, 20}, {30, 40}, {50, 60}), ramps({1, 2}, {3, 4}, {5, 6})},
                               {65, "HDMI-3", ramps({10, 20}, {30, 40}, {50, 60}), ramps({1, 2}, {3, 4}, {5, 6}),
                                ramps({7, 8}, {9, 10}, {11, 12})}}};
  EXPECT_EQ(SavedGammaRamps::parse(saved.text()), saved);
  const SavedGammaRamps none{"host:10", {}};
  EXPECT_EQ(SavedGammaRamps::parse(none.text()), none);
}

TEST(SavedGammaRamps, ReadsNothingThatIsUnsafeToPutBack) {
  // Green and blue are fixed at three entries. A three-value red can therefore be refused for its
  // values alone, while `[0, 1]` fails because the lengths differ.
  const auto withRed = [](const std::string& red) {
    return R"({"display": ":1", "crtcs": [{"crtc": 63, "output": "DUMMY1", "red": )" + red +
           R"(, "green": [0, 1, 2], "blue": [0, 1, 2]}]})";
  };
  // A CRTC with two-entry originals and `ramps` under `key` ("set" or "previous").
  const auto withSetRamps = [](const std::string& key, const std::string& ramps) {
    return R"({"display": ":1", "crtcs": [{"crtc": 1, "output": "A", "red": [0, 1], "green": [0, 1], "blue": [0, 1], ")" +
           key + R"(": )" + ramps + "}]}";
  };
  // The ids run from 0 to 64, which makes 65 CRTCs, one more than accepted. They are all
  // different, so the check for a CRTC named twice cannot be what refuses the text.
  std::string manyCrtcs = R"({"display": ":1", "crtcs": [)";
  for (int i = 0; i < 65; ++i)
    manyCrtcs += (i ? "," : "") + std::string(R"({"crtc": )") + std::to_string(i) +
                 R"(, "output": "A", "red": [0, 1], "green": [0, 1], "blue": [0, 1]})";
  manyCrtcs += "]}";
  // The leading 0 plus maximumSize further values make a ramp exactly one entry too long.
  std::string longRamp = "[0";
  for (std::size_t i = 0; i < SavedGammaRamps::maximumSize; ++i) longRamp += ",1";
  longRamp += "]";
  // `why` is a part of the error text that must appear, so a case cannot pass by being refused for
  // some other named reason.
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"empty", "", ""},
      {"not an object", "[1, 2]", ""},
      {"no display", R"({"crtcs": []})", "display"},
      {"crtcs not a list", R"({"display": ":1", "crtcs": {}})", "crtcs"},
      {"a value past 16 bits", withRed("[0, 1, 65536]"), "16-bit"},
      {"a negative value", withRed("[0, -1, 2]"), "16-bit"},
      {"a fraction", withRed("[0, 0.5, 2]"), "16-bit"},
      {"a text value", withRed(R"([0, "1", 2])"), "16-bit"},
      {"channels of different lengths", withRed("[0, 1]"), "differ in length"},
      {"a single entry", withRed("[0]"), "entries"},
      {"longer than any CRTC takes", withRed(longRamp), "entries"},
      {"red missing", R"({"display": ":1", "crtcs": [{"crtc": 1, "output": "A", "green": [0, 1], "blue": [0, 1]}]})",
       "red"},
      {"a CRTC id past 32 bits", R"({"display": ":1", "crtcs": [{"crtc": 4294967296, "output": "A"}]})", "crtc"},
      {"too many CRTCs", manyCrtcs, "More than 64"},
      {"a CRTC twice",
       R"({"display": ":1", "crtcs": [{"crtc": 1, "output": "A", "red": [0, 1], "green": [0, 1], "blue": [0, 1]},
                                     {"crtc": 1, "output": "B", "red": [0, 1], "green": [0, 1], "blue": [0, 1]}]})",
       "named twice"},
      {"set ramps of another length", withSetRamps("set", R"({"red": [0, 1, 2], "green": [0, 1, 2], "blue": [0, 1, 2]})"),
       "differ in length"},
      {"set ramps that are no object", withSetRamps("set", "[0, 1]"), ""},
      {"set ramps past 16 bits", withSetRamps("set", R"({"red": [0, 70000], "green": [0, 1], "blue": [0, 1]})"), "16-bit"},
      {"previous ramps of another length",
       withSetRamps("previous", R"({"red": [0, 1, 2], "green": [0, 1, 2], "blue": [0, 1, 2]})"), "differ in length"},
      {"previous ramps that are no object", withSetRamps("previous", "[0, 1]"), ""},
      {"previous ramps past 16 bits",
       withSetRamps("previous", R"({"red": [0, 70000], "green": [0, 1], "blue": [0, 1]})"), "16-bit"},
      {"deeply nested", std::string(100, '[') + std::string(100, ']'), ""},
      {"larger than the limit", std::string(SavedGammaRamps::maximumFileBytes + 1, ' '), "limit"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    // Reaching the line after parse means the text was accepted, which is the failure. An
    // exception of another type is not caught here and fails the test as well.
    try {
      SavedGammaRamps::parse(entry.text);
      ADD_FAILURE() << "read";
    } catch (const DecodingError& error) {
      EXPECT_NE(std::string(error.what()).find(entry.why), std::string::npos) << error.what();
    }
  }
}

TEST(GammaRamps, TablesFitAnyLengthLinearlyAndRoundTripExactly) {
  // The same ramps back from their tables, at their own length.
  const auto original = ramps({0, 1, 300, 65535}, {65535, 2, 3, 0}, {7, 7, 7, 7});
  EXPECT_EQ(GammaRamps::fitted(original.tables(), 4), original);

  // Positions between entries are interpolated: {0, 1} at size 3 has 0.5 in the middle, and 0.5 ×
  // 65535 = 32767.5 rounds up to 32768. Shrinking five entries to three lands on entries 0, 2 and
  // 4. The scale is limited to 1 as well: blue 0.5 with scale 2 is expected at 32768, not 65535.
  const struct {
    const char* name;
    ChannelTables tables;
    std::size_t size;
    ChannelTables::Components scale;
    GammaRamps expected;
  } cases[] = {
      {"two entries stretched", {{0, 1}, {0, 0.5f}, {1, 0}}, 3, {1, 1, 1},
       ramps({0, 32768, 65535}, {0, 16384, 32768}, {65535, 32768, 0})},
      {"five entries shrunk", {{0, 0.25f, 0.5f, 0.75f, 1}, {0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}}, 3, {1, 1, 1},
       ramps({0, 32768, 65535}, {0, 0, 65535}, {65535, 65535, 65535})},
      {"scaled per channel", {{0, 1}, {0, 1}, {0, 1}}, 2, {1, 0.5f, 0}, ramps({0, 65535}, {0, 32768}, {0, 0})},
      {"values outside 0...1 and NaN limited", {{-1, 2}, {NAN, NAN}, {0.5f, 0.5f}}, 2, {1, 1, 2},
       ramps({0, 65535}, {0, 0}, {32768, 32768})},
      {"an empty channel is the identity, one entry a constant", {{}, {0.25f}, {0, 1}}, 3, {1, 1, 1},
       ramps({0, 32768, 65535}, {16384, 16384, 16384}, {0, 32768, 65535})},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(GammaRamps::fitted(entry.tables, entry.size, entry.scale), entry.expected);
  }
}

TEST(X11GammaColorTemperature, StrengthRunsFromTheNeutralWhiteToTheWarmestAdjustment) {
  // Strength is linear in kelvin: 0.5 gives 6500 − 0.5 × 4600 = 4200. Values outside 0...1 are
  // held at the nearer end, and NaN counts as 0, the neutral white.
  const struct {
    double strength;
    double kelvin;
  } cases[] = {{0, 6500}, {0.5, 4200}, {1, 1900}, {-0.2, 6500}, {1.4, 1900}, {NAN, 6500}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.strength);
    EXPECT_DOUBLE_EQ(X11GammaColorTemperature::kelvin(entry.strength), entry.kelvin);
  }
  // Neutral has to be exactly 1 in each channel, or ramps would be altered with no warmth asked
  // for. At full strength red stays untouched and blue is reduced the most.
  EXPECT_EQ(X11GammaColorTemperature::warmth(0), (ChannelTables::Components{1, 1, 1}));
  const auto warm = X11GammaColorTemperature::warmth(1);
  EXPECT_EQ(warm.red, 1.0f);
  EXPECT_LT(warm.blue, warm.green);
  EXPECT_LT(warm.green, 1.0f);
}

}  // namespace
}  // namespace tarnivox
