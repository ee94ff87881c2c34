/*
 * Checks the reading of a monitor's capability string into a model name and a map from control
 * code to allowed values, and the merge of cached with freshly read brightness. Most tests feed
 * literal text to the parser and compare the whole map, so an extra code fails as surely as a
 * missing one. The parser is expected to cope with untidy input: it returns no result when no
 * control code group is found, and otherwise keeps what it could read.
 */
#include <gtest/gtest.h>

#include <string>

#include "Entities/DDC/DDCBrightnessCache.hpp"
#include "Entities/DDC/DDCCapabilities.hpp"

namespace tarnivox {
namespace {

using VCPMap = std::map<std::uint8_t, std::vector<std::uint8_t>>;

TEST(DDCCapabilities, ParsesTheModelAndControlCodes) {
  const auto caps = DDCCapabilities::parse(
      "(prot(monitor)type(lcd)model( XY 27 )cmds(01 02 03)vcp(02 04 10 12 14(05 06 08) 60(0F 11 12) D6(01 04))"
      "mccs_ver(2.1))");
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->model, "XY 27");
  EXPECT_EQ(caps->vcp, (VCPMap{{0x02, {}},
                               {0x04, {}},
                               {0x10, {}},
                               {0x12, {}},
                               {0x14, {0x05, 0x06, 0x08}},
                               {0x60, {0x0F, 0x11, 0x12}},
                               {0xD6, {0x01, 0x04}}}));
  EXPECT_TRUE(caps->supports(VCPCode::input));
  EXPECT_FALSE(caps->supports(VCPCode::volume));
  EXPECT_EQ(caps->values(VCPCode::input), (std::vector<std::uint8_t>{0x0F, 0x11, 0x12}));
  // An absent code gives an empty list rather than an error, and a code declared without a group,
  // such as 0x10, is stored with an empty list too. Ask supports() to learn whether a code is
  // declared.
  EXPECT_TRUE(caps->values(VCPCode::volume).empty());
  // Spacing differs, the declarations do not.
  const auto same = DDCCapabilities::parse("model(XY 27)vcp(02 04 10 12 14(05 06 08)60(0F 11 12)D6(01 04))");
  EXPECT_EQ(same, caps);
  // Equal values must hash alike, or hashed containers would treat the two spellings as different
  // monitors.
  EXPECT_EQ(std::hash<DDCCapabilities>{}(*same), std::hash<DDCCapabilities>{}(*caps));
}

TEST(DDCCapabilities, RealMonitorString) {
  // As sent by a 27" IPS monitor, with its nested vcp value groups and a trailing NUL cut off.
  const auto caps = DDCCapabilities::parse(
      "(prot(monitor)type(LCD)model(U2720Q)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(01 04 05 06 08 09 0B "
      "0C) 16 18 1A 52 60(0F 11 1B) AA(01 02 04) AC AE B2 B6 C6 C8 C9 D6(01 04 05) DC(00 03 05) DF E0 E1 E2(00 1D "
      "02 04 0E 12 14 23 24 27) F0(00 08) F1 F2 FD)mswhql(1)asset_eep(40)mccs_ver(2.1))");
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->model, "U2720Q");
  EXPECT_EQ(caps->values(VCPCode::input), (std::vector<std::uint8_t>{0x0F, 0x11, 0x1B}));
  EXPECT_EQ(caps->values(VCPCode::power), (std::vector<std::uint8_t>{0x01, 0x04, 0x05}));
  // Only codes at the top level of the group count; values in nested groups, such as 0F 11 1B
  // under 60, add no entries.
  EXPECT_EQ(caps->vcp.size(), 30u);
  EXPECT_TRUE(caps->supports(VCPCode::blueGain));
  EXPECT_FALSE(caps->supports(VCPCode::volume));
}

TEST(DDCCapabilities, EdgeCases) {
  struct Case {
    const char* text;
    std::optional<VCPMap> vcp;
  };
  // No vcp group gives no result, while an empty one gives an empty map. Digits are taken in
  // pairs, so 101214 reads as 10 12 14; a digit left over after a pair is dropped (101 gives 10),
  // but one standing alone is a value (7 gives 07). Repeated groups merge and repeated values are
  // kept once, in order of first appearance: 14(05) 14(06 05) gives 05, 06. A value group with no
  // code before it is skipped, and deeper groups are flattened into the code's list.
  const Case cases[] = {
      {"(model(XY))", std::nullopt},
      {"(VCP(10 12))", VCPMap{{0x10, {}}, {0x12, {}}}},
      {"(vcp (10 12))", std::nullopt},  // the space clears the tag
      {"vcp(10 12)vcp(60(0F))", VCPMap{{0x10, {}}, {0x12, {}}, {0x60, {0x0F}}}},
      {"vcp(1012)", VCPMap{{0x10, {}}, {0x12, {}}}},
      {"vcp(101)", VCPMap{{0x10, {}}}},
      {"vcp(7)", VCPMap{{0x07, {}}}},
      {"vcp(101214)", VCPMap{{0x10, {}}, {0x12, {}}, {0x14, {}}}},
      {"vcp(14(05 05 06))", VCPMap{{0x14, {0x05, 0x06}}}},
      {"vcp(14(05) 14(06 05))", VCPMap{{0x14, {0x05, 0x06}}}},
      {"vcp((01 02) 10)", VCPMap{{0x10, {}}}},
      {"vcp(60 (0F 11))", VCPMap{{0x60, {0x0F, 0x11}}}},
      {"vcp(60(0F (11) 1203))", VCPMap{{0x60, {0x0F, 0x11, 0x12, 0x03}}}},
      {"(prot(monitor)vcp(10 60(0F 11", VCPMap{{0x10, {}}, {0x60, {0x0F, 0x11}}}},  // no closing parentheses
      {"((( vcp(10) )))", VCPMap{{0x10, {}}}},
      {"x)vcp(10)", VCPMap{{0x10, {}}}},
      {"vcp()", VCPMap{}},
  };
  for (const auto& c : cases) {
    const auto caps = DDCCapabilities::parse(c.text);
    // This must stop the test on a mismatch, because the next line dereferences the expected map
    // whenever a result exists.
    ASSERT_EQ(caps.has_value(), c.vcp.has_value()) << c.text;
    if (caps) { EXPECT_EQ(caps->vcp, *c.vcp) << c.text; }
  }
}

TEST(DDCCapabilities, ModelCleaning) {
  struct Case {
    std::string text;
    std::optional<std::string> model;
  };
  // Control characters are removed and outer spaces trimmed; a name with nothing left counts as
  // absent, yet the parse still succeeds. The first model group wins. The literal with \x0A is
  // split in two because the hex escape would otherwise take in the digits 27.
  const Case cases[] = {
      {"model(   )vcp(10)", std::nullopt},
      {std::string("model(\x01\x02\t)vcp(10)"), std::nullopt},
      {"vcp(10)", std::nullopt},
      {"model(A)model(B)vcp(10)", "A"},
      {std::string("model( P\x0A" "27 )vcp(10)"), "P27"},
      {std::string("model(\xFFX)vcp(10)"), "\xEF\xBF\xBDX"},  // invalid UTF-8 becomes U+FFFD
      {std::string("model(\xE2\x82X)vcp(10)"), "\xEF\xBF\xBDX"},  // a cut-short sequence is one U+FFFD
      {"MODEL(Dell)vcp(10)", "Dell"},
  };
  for (const auto& c : cases) {
    const auto caps = DDCCapabilities::parse(c.text);
    ASSERT_TRUE(caps) << c.text;
    EXPECT_EQ(caps->model, c.model) << c.text;
  }
}

TEST(DDCCapabilities, DeepNestingIsReadWithoutRecursion) {
  // A monitor (or something posing as one) may send arbitrarily nested text.
  const std::string deep = std::string(200000, '(') + "vcp(10)" + std::string(200000, ')');
  const auto caps = DDCCapabilities::parse(deep);
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->vcp, (VCPMap{{0x10, {}}}));
  // None of the 100,000 groups is closed, and the value inside them must still land in the list of
  // code 60.
  const std::string deepValues = "vcp(60" + std::string(100000, '(') + "11";
  const auto values = DDCCapabilities::parse(deepValues);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->values(VCPCode::input), (std::vector<std::uint8_t>{0x11}));
}

TEST(VCPCode, RawValues) {
  EXPECT_EQ(vcpCodeFromRaw(0x11), std::nullopt);
  EXPECT_EQ(vcpCodeFromRaw(0xD6), VCPCode::power);
  // Going from code to number and back for each listed code catches one that the lookup from raw
  // values does not know.
  for (const auto code : kAllVCPCodes) EXPECT_EQ(vcpCodeFromRaw(rawValue(code)), code);
  EXPECT_EQ(kAllVCPCodes.front(), VCPCode::brightness);
  EXPECT_EQ(kAllVCPCodes.back(), VCPCode::power);
  // MCCS: 0x05 restores luminance and contrast, 0x06 the geometry.
  EXPECT_EQ(rawValue(VCPCode::restoreBrightnessContrast), 0x05);
  EXPECT_EQ(vcpCodeName(VCPCode::colorPreset), "colorPreset");
  EXPECT_EQ(vcpCodeName(VCPCode::restoreBrightnessContrast), "restoreBrightnessContrast");
}

TEST(DDCBrightnessCache, WritesDuringARefreshWin) {
  const std::map<DisplayID, VCPValue> cache = {{1, {70, 100}}, {2, {20, 100}}, {3, {5, 100}}};
  const std::map<DisplayID, VCPValue> fresh = {{1, {40, 100}}, {2, {30, 100}}, {4, {9, 50}}};
  // These times are on the same scale as the `since` argument, 7 here; a cached value survives
  // only if its write is strictly later.
  const std::map<DisplayID, std::int64_t> setAt = {{1, 8}, {2, 7}, {3, 9}};
  const auto merged = DDCBrightnessCache::merge(cache, fresh, setAt, 7);
  // 1 written after the refresh began; 2 written exactly at `since` keeps the fresh value;
  // 3 is written but absent from the fresh reads and comes from the cache; 4 only fresh.
  EXPECT_EQ(merged, (std::map<DisplayID, VCPValue>{{1, {70, 100}}, {2, {30, 100}}, {3, {5, 100}}, {4, {9, 50}}}));
  // With no recorded writes nothing is carried over from the cache, so displays missing from the
  // fresh reads disappear.
  EXPECT_EQ(DDCBrightnessCache::merge(cache, {}, {}, 0), (std::map<DisplayID, VCPValue>{}));
}

}  // namespace
}  // namespace tarnivox
