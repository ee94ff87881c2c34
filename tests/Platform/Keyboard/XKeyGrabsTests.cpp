/*
 * Tests global hotkeys and the brightness key on a private Xvfb server, with xdotool typing the
 * keys. Hotkeys, media tap and rival clients each get the server's display, and key presses arrive
 * asynchronously, so the tests wait for callbacks. To show that something did not happen, they
 * send a later key and wait for that one instead. The last test checks the translation of key
 * codes and modifiers and needs no server.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Hotkey/XHotkeys.hpp"
#include "Platform/Keyboard/XKeySymbols.hpp"
#include "Platform/MediaKeys/XMediaKeyTap.hpp"
#include "Support/XvfbServer.hpp"

namespace tarnivox {
namespace {

const KeyCombo optionCommandD{2, KeyCombo::option | KeyCombo::command};

class XKeyGrabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the tests can rely on a working
    // server.
    if (!server.isRunning() || !testing::XvfbServer::hasXdotool()) GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  testing::XvfbServer server;
};

TEST_F(XKeyGrabsTest, ABoundComboRunsItsBindingOnce) {
  XHotkeys hotkeys(server.display());
  ASSERT_TRUE(hotkeys.isConnected());
  std::vector<Uuid> pressed;
  hotkeys.onPress = [&](Uuid id) { pressed.push_back(id); };
  const auto binding = Uuid::random();
  EXPECT_TRUE(hotkeys.registerCombos({{binding, optionCommandD}}).empty());
  ASSERT_TRUE(server.xdotool({"key", "super+alt+d"}));
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return !pressed.empty(); }));
  // A key of another combination comes after it: by then the first press was delivered once.
  XHotkeys marker(server.display());
  std::vector<Uuid> marked;
  marker.onPress = [&](Uuid id) { marked.push_back(id); };
  marker.registerCombos({{Uuid::random(), KeyCombo(96, KeyCombo::control)}});
  ASSERT_TRUE(server.xdotool({"key", "ctrl+F5"}));
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return !marked.empty(); }));
  EXPECT_EQ(pressed, std::vector<Uuid>{binding});

  EXPECT_TRUE(hotkeys.registerCombos({}).empty());  // nothing grabbed any more
  ASSERT_TRUE(server.xdotool({"key", "super+alt+d"}));
  ASSERT_TRUE(server.xdotool({"key", "ctrl+F5"}));
  // The second mark comes from a key sent after the released combination. Once it is here, an
  // unchanged `pressed` means that no press was delivered, not that one is still on its way.
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return marked.size() == 2; }));
  EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(XKeyGrabsTest, AComboAnotherClientGrabbedFirstIsTaken) {
  XKeyGrabs other(server.display());
  const auto codes = other.keycodes(*XKeySymbols::keysym(optionCommandD));
  ASSERT_FALSE(codes.empty());
  // X lets only one client hold a grab on a key with given modifiers, so this one must be in place
  // before XHotkeys asks for the same.
  ASSERT_TRUE(other.grab(codes.front(), XKeySymbols::modifiers(optionCommandD), false));
  XHotkeys hotkeys(server.display());
  const auto binding = Uuid::random();
  ScopedLogCapture log;
  // Ctrl+F5 in the same call is not in the result: one refused combination does not hold back the
  // others.
  EXPECT_EQ(hotkeys.registerCombos({{binding, optionCommandD}, {Uuid::random(), KeyCombo(96, KeyCombo::control)}}),
            std::set<Uuid>{binding});
  // 10 is BadAccess, the X error for a grab that another client holds.
  EXPECT_EQ(log.messages("Hotkey"), std::vector<std::string>{"Hotkey ⌥⌘D not registered: 10"});
}

TEST_F(XKeyGrabsTest, TheBrightnessKeyReachesTheHandler) {
  XMediaKeyTap tap([] { return std::vector<DisplayID>{1, 2}; }, server.display());
  std::vector<BrightnessKeyPress> presses;
  ASSERT_TRUE(tap.start([&](const BrightnessKeyPress& press) {
    presses.push_back(press);
    return true;
  }));
  EXPECT_TRUE(tap.isTrusted());
  ASSERT_TRUE(server.xdotool({"key", "XF86MonBrightnessUp"}));
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return !presses.empty(); }));
  // The display list {1, 2} in the press is the one that the callback given to the tap returns.
  EXPECT_EQ(presses[0], (BrightnessKeyPress{true, false, {1, 2}}));
}

TEST(XKeySymbols, CombinationsInXsTerms) {
  // Keysyms of Latin letters and digits equal their character codes, so plain characters can be
  // compared.
  EXPECT_EQ(XKeySymbols::keysym(optionCommandD), 'd');
  EXPECT_EQ(XKeySymbols::keysym(KeyCombo(96, 0)), 0xFFC2u);  // F5
  EXPECT_EQ(XKeySymbols::keysym(KeyCombo(53, 0)), 0xFF1Bu);  // Escape
  EXPECT_EQ(XKeySymbols::keysym(KeyCombo(18, 0)), '1');
  // A key code without a counterpart gives an empty result, which callers have to check before
  // using it.
  EXPECT_FALSE(XKeySymbols::keysym(KeyCombo(200, 0)));
  // Command maps to Super and Option to Alt, which is why the tests above type super+alt+d.
  EXPECT_EQ(XKeySymbols::modifiers(optionCommandD), XKeyGrabs::superMask | XKeyGrabs::altMask);
  EXPECT_EQ(XKeySymbols::modifiers(KeyCombo(96, KeyCombo::control | KeyCombo::shift)),
            XKeyGrabs::controlMask | XKeyGrabs::shiftMask);
}

}  // namespace
}  // namespace tarnivox
