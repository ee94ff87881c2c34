/*
 * Types keys with xdotool on an Xvfb server and checks where each press ends up: in a hotkey
 * callback, in a media key handler or in the focused window of another client. Several objects in
 * one test open the same display, so they meet there as separate X clients and can compete for a
 * key. The callbacks just record what they get, and the tests poll those records because delivery
 * is asynchronous. The last test needs no server and checks how a key combination maps to a keysym
 * and modifier mask.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Linux/Keyboard/XHotkeys.hpp"
#include "Linux/Keyboard/XKeySymbols.hpp"
#include "Linux/Keyboard/XMediaKeyTap.hpp"
#include "Support/XvfbServer.hpp"

#include <xcb/xcb.h>

namespace tarnivox {
namespace {

// Key code 2 is the D key. Option becomes X's alt and command its super, hence the "super+alt+d"
// typed below.
const KeyCombo optionCommandD{2, KeyCombo::option | KeyCombo::command};

class XKeyGrabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.isRunning() || !testing::XvfbServer::hasXdotool()) GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  // googletest builds a new fixture for each test, so no grab or focus carries over. The server
  // also outlives the clients declared in a test body.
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
  // Key code 96 is F5, so this is the ctrl+F5 typed next.
  marker.registerCombos({{Uuid::random(), KeyCombo(96, KeyCombo::control)}});
  ASSERT_TRUE(server.xdotool({"key", "ctrl+F5"}));
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return !marked.empty(); }));
  EXPECT_EQ(pressed, std::vector<Uuid>{binding});

  EXPECT_TRUE(hotkeys.registerCombos({}).empty());  // nothing grabbed any more
  ASSERT_TRUE(server.xdotool({"key", "super+alt+d"}));
  ASSERT_TRUE(server.xdotool({"key", "ctrl+F5"}));
  // That a press does not arrive cannot be waited for. The marker's second press was typed after
  // the released combination, so its arrival shows that the server is past that one.
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return marked.size() == 2; }));
  EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(XKeyGrabsTest, AComboAnotherClientGrabbedFirstIsTaken) {
  XKeyGrabs other(server.display());
  const auto codes = other.keycodes(*XKeySymbols::keysym(optionCommandD));
  ASSERT_FALSE(codes.empty());
  // X ties a grab to the client's connection, so this client has to stay alive while the hotkeys
  // try the same key.
  ASSERT_TRUE(other.grab(codes.front(), XKeySymbols::modifiers(optionCommandD), false));
  XHotkeys hotkeys(server.display());
  const auto binding = Uuid::random();
  ScopedLogCapture log;
  // Only the refused binding comes back: one taken combination does not stop Ctrl+F5 in the same
  // call from being registered.
  EXPECT_EQ(hotkeys.registerCombos({{binding, optionCommandD}, {Uuid::random(), KeyCombo(96, KeyCombo::control)}}),
            std::set<Uuid>{binding});
  EXPECT_EQ(log.messages("Hotkey"), std::vector<std::string>{"Hotkey Super+Alt+D not registered: 10"});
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
  EXPECT_EQ(presses[0], (BrightnessKeyPress{true, false, {1, 2}}));
}

// A window of another client that has the keyboard focus and counts the key presses it gets.
class FocusedWindow {
 public:
  explicit FocusedWindow(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(connection_, window_);
    // X gives the focus only to a viewable window, so the mapping has to come first.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    // Waiting for the reply sends the buffered requests, and the server handles them in order, so
    // the window has the focus before a test types anything.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));  // a round trip
  }
  ~FocusedWindow() { xcb_disconnect(connection_); }
  // The key codes of the presses it got, in order.
  const std::vector<std::uint8_t>& keyPresses() {
    while (auto* event = xcb_poll_for_event(connection_)) {
      // The top bit marks events sent by another client with SendEvent; masking it off leaves the
      // event type.
      if ((event->response_type & 0x7F) == XCB_KEY_PRESS)
        presses_.push_back(reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
      std::free(event);
    }
    return presses_;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  std::vector<std::uint8_t> presses_;
};

TEST_F(XKeyGrabsTest, AVolumeKeyNoHandlerTakesGoesOnToTheFocusedWindow) {
  FocusedWindow focused(server.display());
  XMediaKeyTap tap([] { return std::vector<DisplayID>{}; }, server.display());
  std::vector<VolumeKeyPress> volume;
  // Captured by reference, so changing it later changes the handler's answer while the tap runs.
  bool takes = false;
  tap.volumeHandler = [&](const VolumeKeyPress& press) {
    volume.push_back(press);
    return takes;
  };
  ASSERT_TRUE(tap.start([](const BrightnessKeyPress&) { return true; }));
  ASSERT_TRUE(server.xdotool({"key", "XF86AudioRaiseVolume"}));
  const XKeyGrabs keys(server.display());
  const auto raise = keys.keycodes(XKeySymbols::audioRaiseVolume), x = keys.keycodes('x');
  ASSERT_FALSE(raise.empty());
  ASSERT_FALSE(x.empty());
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return !focused.keyPresses().empty(); }));
  EXPECT_EQ(focused.keyPresses(), std::vector<std::uint8_t>{raise.front()});
  EXPECT_EQ(volume, (std::vector<VolumeKeyPress>{{VolumeKeyPress::Key::up, false, false}}));

  // A key the handler takes stays with us: the window gets only the plain key that follows it.
  takes = true;
  ASSERT_TRUE(server.xdotool({"key", "XF86AudioMute", "x"}));
  ASSERT_TRUE(testing::XvfbServer::waitFor([&] { return focused.keyPresses().size() >= 2; }));
  // Had the mute key been let through, it would stand second here, before the x.
  EXPECT_EQ(focused.keyPresses(), (std::vector<std::uint8_t>{raise.front(), x.front()}));
  EXPECT_EQ(volume.size(), 2u);
  EXPECT_EQ(volume.back().key, VolumeKeyPress::Key::mute);
}

TEST(XKeySymbols, CombinationsInXsTerms) {
  EXPECT_EQ(XKeySymbols::keysym(optionCommandD), 'd');
  EXPECT_EQ(XKeySymbols::keysym(KeyCombo(96, 0)), 0xFFC2u);  // F5
  EXPECT_EQ(XKeySymbols::keysym(KeyCombo(53, 0)), 0xFF1Bu);  // Escape
  EXPECT_EQ(XKeySymbols::keysym(KeyCombo(18, 0)), '1');
  // A key code without a keysym gives an empty optional.
  EXPECT_FALSE(XKeySymbols::keysym(KeyCombo(200, 0)));
  EXPECT_EQ(XKeySymbols::modifiers(optionCommandD), XKeyGrabs::superMask | XKeyGrabs::altMask);
  EXPECT_EQ(XKeySymbols::modifiers(KeyCombo(96, KeyCombo::control | KeyCombo::shift)),
            XKeyGrabs::controlMask | XKeyGrabs::shiftMask);
}

}  // namespace
}  // namespace tarnivox
