/*
 * Runs CarbonHotkeys against a simulated keyboard whose state comes from a desk file written as
 * JSON. registerCombos replaces the whole set of hotkeys and returns the bindings that were
 * refused; a press then travels from the keyboard through the installed handler to onPress. The
 * tests check which events are taken, which combinations are refused and what is logged about it.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Hotkey/CarbonHotkeys.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

const KeyCombo optionCommandD{2, KeyCombo::option | KeyCombo::command};
const KeyCombo controlF5{96, KeyCombo::control};

class CarbonHotkeysTest : public ::testing::Test {
 protected:
  // The text becomes the "keyboard" section of the desk file, so a derived fixture can preset the
  // keyboard before a test begins.
  explicit CarbonHotkeysTest(const std::string& keyboard = "{}")
      : desk(DeskFile::parse(R"({"keyboard": )" + keyboard + "}", dir.path("desk").toStdString())) {}
  std::vector<Uuid> pressed;
  // Has to stand before `desk`, whose initialiser already asks it for a path.
  testing::TempDir dir;
  DeskState desk;
  DeskKeyboard keyboard{desk};
};

TEST_F(CarbonHotkeysTest, EveryRegistrationGetsAFreshIdAndAnEarlierOneIsNotHandled) {
  CarbonHotkeys hotkeys(keyboard);
  hotkeys.onPress = [&](Uuid id) { pressed.push_back(id); };
  const auto binding = Uuid::random();
  EXPECT_TRUE(hotkeys.registerCombos({{binding, controlF5}}).empty());
  // Ids count up from 1 and are not reused, so replacing the same binding uses up id 2.
  EXPECT_EQ(hotkeys.nextID(), 2u);
  hotkeys.registerCombos({{binding, controlF5}});
  EXPECT_EQ(hotkeys.nextID(), 3u);
  // Three events that must not run the binding: the id of the replaced registration, the live id
  // under another signature, and an event that carries no id.
  EXPECT_EQ(keyboard.sendHotKeyEvent(DeskKeyboard::HotKeyID{CarbonHotkeys::signature, 1}), DeskKeyboard::eventNotHandledErr);
  EXPECT_EQ(keyboard.sendHotKeyEvent(DeskKeyboard::HotKeyID{0x41424344, 2}), DeskKeyboard::eventNotHandledErr);
  EXPECT_EQ(keyboard.sendHotKeyEvent(std::nullopt), DeskKeyboard::eventNotHandledErr);
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(keyboard.sendHotKeyEvent(DeskKeyboard::HotKeyID{CarbonHotkeys::signature, 2}), DeskKeyboard::noErr);
  EXPECT_EQ(pressed, std::vector<Uuid>{binding});

  EXPECT_TRUE(hotkeys.registerCombos({}).empty());  // an empty map leaves nothing registered
  EXPECT_EQ(keyboard.hotKeyCount(), 0u);
  // Empty, not an error code: no registration is left that the press could go to.
  EXPECT_FALSE(keyboard.pressHotKey(96, KeyCombo::control));
}

TEST_F(CarbonHotkeysTest, APressWithoutACallbackIsStillHandled) {
  CarbonHotkeys hotkeys(keyboard);
  hotkeys.registerCombos({{Uuid::random(), controlF5}});
  EXPECT_EQ(keyboard.pressHotKey(96, KeyCombo::control), DeskKeyboard::noErr);
}

TEST_F(CarbonHotkeysTest, AComboAnotherApplicationHoldsIsRefusedWithAnErrorLine) {
  desk.modify([](Desk& state, auto&) { state.keyboard.heldByOthers.emplace_back(96, KeyCombo::control); });
  CarbonHotkeys hotkeys(keyboard);
  const auto binding = Uuid::random();
  ScopedLogCapture log;
  EXPECT_EQ(hotkeys.registerCombos({{binding, controlF5}}), std::set<Uuid>{binding});
  EXPECT_EQ(log.messages("Hotkey"), std::vector<std::string>{"Hotkey Ctrl+F5 not registered: -9878"});
}

TEST_F(CarbonHotkeysTest, AHandlerThatCannotBeInstalledIsLoggedAndRegistrationStillWorks) {
  // Must come before the constructor, which installs the handler; the log capture has to be open
  // by then as well.
  desk.setMissing("InstallEventHandler");
  ScopedLogCapture log;
  CarbonHotkeys hotkeys(keyboard);
  EXPECT_EQ(log.messages("Hotkey"), std::vector<std::string>{"Hotkey handler not installed: -50"});
  EXPECT_TRUE(hotkeys.registerCombos({{Uuid::random(), controlF5}}).empty());
  // The keyboard knows the combination, but without a handler nobody takes the event.
  EXPECT_EQ(keyboard.pressHotKey(96, KeyCombo::control), DeskKeyboard::eventNotHandledErr);
}

class SystemShortcutsTest : public CarbonHotkeysTest {
 protected:
  // 67840 is 65536 + 2048 + 256, that is option and command plus a higher bit that must be
  // ignored; 4096 is control. The other entries are disabled, mistyped, incomplete or out of
  // range, apart from the plain last one.
  SystemShortcutsTest()
      : CarbonHotkeysTest(R"({"systemShortcuts": [
          {"enabled": true, "keyCode": 2, "modifiers": 67840},
          {"enabled": false, "keyCode": 96, "modifiers": 4096},
          {"enabled": "yes", "keyCode": 97, "modifiers": 4096},
          {"enabled": true, "keyCode": -1, "modifiers": 4096},
          {"enabled": true, "keyCode": 98, "modifiers": 99999999999},
          {"enabled": true, "keyCode": 99},
          {"enabled": true, "keyCode": 100, "modifiers": 4096}]})") {}
};

TEST_F(SystemShortcutsTest, EnabledSystemShortcutsMakeACombinationTakenWithoutALogLine) {
  CarbonHotkeys hotkeys(keyboard);
  struct Case {
    const char* name;
    KeyCombo combo;
    bool taken;
  };
  ScopedLogCapture log;
  for (const auto& c : {Case{"modifier bits beyond the four", optionCommandD, true},
                        Case{"disabled", controlF5, false}, Case{"enabled not a Boolean", {97, KeyCombo::control}, false},
                        Case{"negative code", {0xFFFFFFFF, KeyCombo::control}, false},
                        Case{"oversized modifiers", {98, KeyCombo::control}, false},
                        Case{"no modifiers", {99, 0}, false}, Case{"plain entry", {100, KeyCombo::control}, true}}) {
    SCOPED_TRACE(c.name);
    const auto binding = Uuid::random();
    // Each round replaces the registration of the round before, so the cases cannot get in each
    // other's way.
    EXPECT_EQ(hotkeys.registerCombos({{binding, c.combo}}).contains(binding), c.taken);
  }
  EXPECT_TRUE(log.messages("Hotkey").empty());
}

TEST_F(SystemShortcutsTest, AnUnreadableListTakesNothing) {
  desk.modify([](Desk& state, auto&) { state.keyboard.shortcutsUnreadable = true; });
  CarbonHotkeys hotkeys(keyboard);
  // The same combination is refused in the test above, where the list can be read.
  EXPECT_TRUE(hotkeys.registerCombos({{Uuid::random(), optionCommandD}}).empty());
}

}  // namespace
}  // namespace tarnivox
