#include <gtest/gtest.h>

#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox {
namespace {

TEST(KeyCombo, KeepsOnlyModifierBitsAndPrintsGlyphsInFixedOrder) {
  const KeyCombo all(2, 0x1B01);
  EXPECT_EQ(all.modifiers(), 0x1B00u);
  EXPECT_EQ(all.glyphs(), "⌃⌥⇧⌘D");
  EXPECT_EQ(KeyCombo::controlPanel.glyphs(), "⌥⌘D");
  EXPECT_EQ(KeyCombo::controlPanel.modifiers(), 0x900u);
  EXPECT_EQ(KeyCombo(49, KeyCombo::command).glyphs(), "⌘Space");
  EXPECT_EQ(KeyCombo(76, 0).glyphs(), "#76");
  EXPECT_EQ(KeyCombo(10, 0).keyName(), "#10");
  EXPECT_EQ(KeyCombo(42, 0).keyName(), "\\");
  EXPECT_EQ(KeyCombo(126, 0).keyName(), "↑");
  EXPECT_EQ(KeyCombo(90, 0).keyName(), "F20");
}

TEST(KeyCombo, Acceptability) {
  EXPECT_TRUE(KeyCombo(122, 0).isAcceptable());  // F1 alone
  EXPECT_FALSE(KeyCombo(0, KeyCombo::shift).isAcceptable());
  EXPECT_FALSE(KeyCombo(0, 0).isAcceptable());
  EXPECT_TRUE(KeyCombo(0, KeyCombo::control).isAcceptable());
  EXPECT_TRUE(KeyCombo(0, KeyCombo::option).isAcceptable());
}

TEST(KeyCombo, JsonKeepsStoredModifierBits) {
  const auto combo = KeyCombo::fromJson(json::parse(R"({"keyCode":2,"modifiers":2305})"));
  EXPECT_EQ(combo.modifiers(), 2305u);
  EXPECT_NE(combo, KeyCombo(2, 2305));
  EXPECT_EQ(KeyCombo::controlPanel.toJson(), json::parse(R"({"keyCode":2,"modifiers":2304})"));
  EXPECT_THROW(KeyCombo::fromJson(json::parse(R"({"keyCode":2})")), DecodingError);
  EXPECT_THROW(KeyCombo::fromJson(json::parse(R"({"keyCode":-1,"modifiers":0})")), DecodingError);
}

}  // namespace
}  // namespace tarnivox
