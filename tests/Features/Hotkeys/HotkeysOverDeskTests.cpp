/*
 * Runs the hotkeys model over the two actual registries instead of a double: one on the desk's
 * keyboard, the other on a virtual X server. The desk tests count the hot keys the keyboard holds,
 * to see what the model offered it and what was refused. The X11 test sends key presses from
 * outside and waits for the commands they cause.
 */
#include <gtest/gtest.h>

#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Linux/Keyboard/XHotkeys.hpp"
#include "Platform/Hotkey/CarbonHotkeys.hpp"
#include "Support/XvfbServer.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "HotkeysTestKeys.hpp"

namespace tarnivox {
namespace {

using hotkeys_test::optionCommandD;

// The hotkeys model over the desk's hot-key service.
class HotkeysOverDeskTest : public ::testing::Test {
 protected:
  // The argument is pasted into the JSON text, so it has to be a complete JSON value itself.
  explicit HotkeysOverDeskTest(const std::string& keyboard = "{}")
      : desk(DeskFile::parse(R"({"keyboard": )" + keyboard + "}", dir.path("desk").toStdString())) {}
  // The order of these members matters: the desk is parsed with a path from the directory, and the
  // keyboard is built on the desk.
  testing::TempDir dir;
  DeskState desk;
  DeskKeyboard keyboard{desk};
};

class SystemShortcutsTest : public HotkeysOverDeskTest {
 protected:
  // The key code is the one of the model's default binding, so the system already holds that
  // combination before the model asks for it.
  SystemShortcutsTest() : HotkeysOverDeskTest(R"({"systemShortcuts": [{"enabled": true, "keyCode": 2, "modifiers": 67840}]})") {}
};

TEST_F(HotkeysOverDeskTest, TheModelRegistersItsDefaultAndADuplicateIsNotOffered) {
  // Declared before the model, which keeps using it, so that the model is destroyed first.
  CarbonHotkeys hotkeys(keyboard);
  MemorySettingsStore defaults;
  std::vector<AppCommand> performed;
  HotkeysModel model(hotkeys, defaults, [&](AppCommand command) { performed.push_back(command); });
  EXPECT_EQ(keyboard.hotKeyCount(), 1u);
  EXPECT_EQ(keyboard.pressHotKey(2, KeyCombo::option | KeyCombo::command), DeskKeyboard::noErr);
  ASSERT_EQ(performed.size(), 1u);
  EXPECT_EQ(performed[0], AppCommand::open(AppCommand::Surface::pult));

  const auto second = model.add(AppCommand::open(AppCommand::Surface::desk));
  // The new binding gets the combination the default one already has.
  model.setCombo(optionCommandD, second);
  EXPECT_EQ(model.problems(), (std::map<Uuid, HotkeyProblem>{{second, HotkeyProblem::duplicate}}));
  // The keyboard still holds one hot key: the model found the duplicate itself and did not
  // register it.
  EXPECT_EQ(keyboard.hotKeyCount(), 1u);
}

TEST_F(SystemShortcutsTest, TheModelShowsTheSystemsComboAsTaken) {
  CarbonHotkeys hotkeys(keyboard);
  MemorySettingsStore defaults;
  HotkeysModel model(hotkeys, defaults, [](AppCommand) {});
  EXPECT_EQ(model.problems(), (std::map<Uuid, HotkeyProblem>{{model.bindings()[0].id, HotkeyProblem::taken}}));
  // Here the combination was offered and refused, so the keyboard holds nothing; the problem is
  // taken, not duplicate.
  EXPECT_EQ(keyboard.hotKeyCount(), 0u);
}

TEST(HotkeysOverX11, TheDefaultBindingRunsItsCommandOncePerPress) {
  testing::XvfbServer server;
  if (!server.isRunning() || !testing::XvfbServer::hasXdotool()) GTEST_SKIP() << "needs Xvfb and xdotool";
  XHotkeys registry(server.display());
  MemorySettingsStore defaults;
  std::vector<AppCommand> performed;
  HotkeysModel model(registry, defaults, [&](AppCommand command) { performed.push_back(command); });
  // Without problems the X server accepted the combination, so a missing command later means the
  // press got lost.
  EXPECT_TRUE(model.problems().empty());
  // Super stands for command and Alt for option, which makes this the default combination.
  ASSERT_TRUE(server.xdotool({"key", "super+alt+d"}));
  // The press arrives through the X server at some later time, so the test polls instead of
  // checking at once.
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return !performed.empty(); }));
  // A second press is a second run: by the time it has arrived, the first was not run twice.
  ASSERT_TRUE(server.xdotool({"key", "super+alt+d"}));
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return performed.size() >= 2; }));
  // Compares with exactly two entries, so a press that ran its command twice would fail here.
  EXPECT_EQ(performed, (std::vector<AppCommand>(2, AppCommand::open(AppCommand::Surface::pult))));
}

}  // namespace
}  // namespace tarnivox
