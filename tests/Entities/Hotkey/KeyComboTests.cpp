/*
 * Checks key combinations and the bindings that attach them to commands. A KeyCombo pairs a key
 * code with modifier bits and gives it a readable label; a HotkeyBinding joins an optional
 * combination to command words, which command() parses on demand. Both are stored as JSON, and
 * fromJson rejects incomplete data with a DecodingError. duplicates finds the bindings whose
 * combination an earlier one already holds, and the last tests cover hashing and the way back from
 * a key name to its code.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox {
namespace {

TEST(KeyCombo, KeepsOnlyModifierBitsAndNamesTheKeysAsLinuxDesktopsDo) {
  // The lowest bit is no modifier and is dropped. The four bits left in 0x1B00 are named in a
  // fixed order, the same one that gives Super+Alt for 0x900.
  const KeyCombo all(2, 0x1B01);
  EXPECT_EQ(all.modifiers(), 0x1B00u);
  EXPECT_EQ(all.label(), "Super+Ctrl+Alt+Shift+D");
  EXPECT_EQ(KeyCombo::controlPanel.label(), "Super+Alt+D");
  EXPECT_EQ(KeyCombo::controlPanel.modifiers(), 0x900u);
  EXPECT_EQ(KeyCombo(49, KeyCombo::command).label(), "Super+Пробел");
  // A code without a name falls back to # and its number, so a label is never empty.
  EXPECT_EQ(KeyCombo(76, 0).label(), "#76");
  // Keys the tables name by a symbol read as their names on a Linux keyboard.
  const std::vector<std::pair<std::uint32_t, std::string>> labels{
      {36, "Enter"},   {48, "Tab"},     {51, "Backspace"}, {53, "Esc"}, {117, "Delete"}, {115, "Home"},
      {119, "End"},    {116, "Page Up"}, {121, "Page Down"}, {123, "←"}, {122, "F1"},     {0, "A"}};
  for (const auto& [code, label] : labels) EXPECT_EQ(KeyCombo(code, KeyCombo::control).label(), "Ctrl+" + label);
  EXPECT_EQ(KeyCombo(10, 0).keyName(), "#10");
  EXPECT_EQ(KeyCombo(42, 0).keyName(), "\\");
  EXPECT_EQ(KeyCombo(126, 0).keyName(), "↑");
  EXPECT_EQ(KeyCombo(90, 0).keyName(), "F20");
}

TEST(KeyCombo, Acceptability) {
  EXPECT_TRUE(KeyCombo(122, 0).isAcceptable());  // F1 alone
  // Shift with a letter is ordinary typing, so it cannot stand as a shortcut; a function key needs
  // no modifier.
  EXPECT_FALSE(KeyCombo(0, KeyCombo::shift).isAcceptable());
  EXPECT_FALSE(KeyCombo(0, 0).isAcceptable());
  EXPECT_TRUE(KeyCombo(0, KeyCombo::control).isAcceptable());
  EXPECT_TRUE(KeyCombo(0, KeyCombo::option).isAcceptable());
}

TEST(KeyCombo, JsonKeepsStoredModifierBits) {
  const auto combo = KeyCombo::fromJson(json::parse(R"({"keyCode":2,"modifiers":2305})"));
  EXPECT_EQ(combo.modifiers(), 2305u);
  // 2305 is 0x901. The constructor masks it to 0x900, or 2304, while fromJson keeps the stored
  // bits, so the two differ.
  EXPECT_NE(combo, KeyCombo(2, 2305));
  EXPECT_EQ(KeyCombo::controlPanel.toJson(), json::parse(R"({"keyCode":2,"modifiers":2304})"));
  EXPECT_THROW(KeyCombo::fromJson(json::parse(R"({"keyCode":2})")), DecodingError);
  EXPECT_THROW(KeyCombo::fromJson(json::parse(R"({"keyCode":-1,"modifiers":0})")), DecodingError);
}

}  // namespace
}  // namespace tarnivox

#include "Entities/Hotkey/HotkeyBinding.hpp"

namespace tarnivox {
namespace {

TEST(HotkeyBinding, DefaultsBindTheControlPanel) {
  const auto& defaults = HotkeyBinding::defaults();
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0].combo, KeyCombo::controlPanel);
  EXPECT_EQ(defaults[0].arguments, (std::vector<std::string>{"open", "pult"}));
  // The words are parsed into a command here, which shows that the default is one the parser
  // accepts.
  EXPECT_EQ(defaults[0].command(), AppCommand::open(AppCommand::Surface::pult));
}

TEST(HotkeyBinding, DuplicatesAreTheLaterBindingsOfACombination) {
  const KeyCombo combo(3, KeyCombo::command);
  const std::vector<HotkeyBinding> bindings{
      HotkeyBinding(Uuid::random(), combo, std::vector<std::string>{"open", "desk"}),
      HotkeyBinding(Uuid::random(), std::nullopt, std::vector<std::string>{"open", "desk"}),
      HotkeyBinding(Uuid::random(), combo, std::vector<std::string>{"nightshift"}),
      HotkeyBinding(Uuid::random(), combo, std::vector<std::string>{"truetone"}),
  };
  // Only the combination is compared: the three bindings that share it run different commands. The
  // first holder keeps it and is not reported.
  EXPECT_EQ(HotkeyBinding::duplicates(bindings), (std::set<Uuid>{bindings[2].id, bindings[3].id}));
}

// Each case lists the bindings' combinations as key codes (0: no combination, all with ⌘) and the
// positions whose ids are expected back.
TEST(HotkeyBinding, DuplicatesTable) {
  struct Case {
    std::vector<std::uint32_t> codes;
    std::set<std::size_t> expected;
  };
  const std::vector<Case> cases{
      {{}, {}},
      {{5}, {}},
      {{5, 5}, {1}},
      {{5, 6, 5, 6, 5}, {2, 3, 4}},
      {{0, 0, 5}, {}},           // bindings without a combination are never duplicates
      {{7, 0, 8, 7, 8, 0}, {3, 4}},
  };
  for (const auto& c : cases) {
    std::vector<HotkeyBinding> bindings;
    for (const auto code : c.codes) {
      std::optional<KeyCombo> combo;
      // Code 0 marks a missing combination in this table, although it is also the real code of A.
      if (code != 0) combo = KeyCombo(code, KeyCombo::command);
      bindings.emplace_back(Uuid::random(), combo, std::vector<std::string>{"nightshift", "toggle"});
    }
    std::set<Uuid> expected;
    // Positions are turned into ids only now, because the ids are random and differ on each run.
    for (const auto i : c.expected) expected.insert(bindings[i].id);
    EXPECT_EQ(HotkeyBinding::duplicates(bindings), expected) << ::testing::PrintToString(c.codes);
  }
}

// Two hundred thousand bindings over a hundred thousand combinations: every binding after the
// first hundred thousand repeats one. Comparing pair by pair would not finish.
TEST(HotkeyBinding, DuplicatesOfALargeList) {
  constexpr std::uint32_t kCombos = 100'000;
  constexpr std::size_t kBindings = 200'000;
  std::vector<HotkeyBinding> bindings;
  bindings.reserve(kBindings);
  std::set<Uuid> expected;
  for (std::size_t i = 0; i < kBindings; ++i) {
    // The codes start over after kCombos bindings: number 100,000 gets code 0 again, like number
    // 0, and is the first duplicate.
    const auto code = static_cast<std::uint32_t>(i % kCombos);
    Uuid::Bytes id{};
    // The index goes into the last eight bytes, highest byte first, which makes each id unique.
    // For 258, or 0x102, byte 15 is 2 and byte 14 is 1.
    for (std::size_t b = 0; b < 8; ++b) id[15 - b] = static_cast<std::uint8_t>(i >> (8 * b));
    bindings.emplace_back(Uuid(id), KeyCombo(code, KeyCombo::command), std::vector<std::string>{"list"});
    if (i >= kCombos) expected.insert(bindings.back().id);
  }
  EXPECT_EQ(HotkeyBinding::duplicates(bindings), expected);
}

TEST(HotkeyBinding, JsonForm) {
  const auto binding = HotkeyBinding::fromJson(
      json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","arguments":["open","desk"]})"));
  // A missing combination is valid, and toJson leaves the key out again instead of writing null.
  // The arguments, in contrast, are required.
  EXPECT_EQ(binding.combo, std::nullopt);
  EXPECT_EQ(binding.toJson(), json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","arguments":["open","desk"]})"));
  EXPECT_THROW(HotkeyBinding::fromJson(json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})")), DecodingError);
  // Words that no longer form a command leave the binding without one.
  EXPECT_EQ(HotkeyBinding(Uuid::random(), std::nullopt, std::vector<std::string>{"fly"}).command(), std::nullopt);
}

}  // namespace
}  // namespace tarnivox

#include "Support/HashChecks.hpp"

namespace tarnivox {
namespace {

TEST(HotkeyBinding, HashesWhatItCompares) {
  const auto id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const HotkeyBinding binding(id, KeyCombo::controlPanel, std::vector<std::string>{"open", "pult"});
  // A binding built from a command must equal one built from the matching words, or the same
  // shortcut would count as two.
  testing::expectEqualAndHashedAlike(binding, HotkeyBinding(id, KeyCombo::controlPanel,
                                                            AppCommand::open(AppCommand::Surface::pult)));
  // "openpult" and "open", "pult" join to the same text, so the borders between words must count,
  // and so must their order. Seven entries with one repeat leave six.
  EXPECT_EQ(testing::distinctInHashSet(std::vector<HotkeyBinding>{
                binding,
                HotkeyBinding(id, std::nullopt, std::vector<std::string>{"open", "pult"}),
                HotkeyBinding(id, KeyCombo::controlPanel, std::vector<std::string>{"open"}),
                HotkeyBinding(id, KeyCombo::controlPanel, std::vector<std::string>{"openpult"}),
                HotkeyBinding(id, KeyCombo::controlPanel, std::vector<std::string>{"pult", "open"}),
                HotkeyBinding(Uuid::random(), KeyCombo::controlPanel, std::vector<std::string>{"open", "pult"}),
                binding}),
            6u);
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

TEST(KeyCombo, NamedKeysGiveTheirCodeBack) {
  // The round trip also proves that names are unique: if two codes shared one, the lookup could
  // return only one of them and the other would fail.
  for (std::uint32_t code = 0; code < 128; ++code) {
    const KeyCombo combo(code, 0);
    const auto name = combo.keyName();
    // The # form is only for display and must not be read back as a key.
    if (name.starts_with("#"))
      EXPECT_FALSE(KeyCombo::keyCodeNamed(name)) << name;
    else
      EXPECT_EQ(KeyCombo::keyCodeNamed(name), code) << name;
  }
  // Names are matched with their case: D is key 2, but d is nothing.
  EXPECT_FALSE(KeyCombo::keyCodeNamed("d"));
}

}  // namespace
}  // namespace tarnivox
