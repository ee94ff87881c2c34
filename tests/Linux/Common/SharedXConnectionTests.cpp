// The facilities that talk to the X server on the one connection the application opens: each gets
// its own events there while the others get theirs, as they did on connections of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Common/XcbConnection.hpp"
#include "Linux/Keyboard/XHotkeys.hpp"
#include "Linux/RandR/RandRConnection.hpp"
#include "Linux/Workspace/X11Workspace.hpp"
#include "Support/XvfbServer.hpp"

namespace tarnivox {
namespace {

using testing::XvfbServer;

// A window manager's part, from a client of its own: a window with a WM_CLASS, named active.
void activateWindowOfClass(const std::string& display, const std::string& className) {
  auto* c = xcb_connect(display.c_str(), nullptr);
  // The window stays after its client leaves, so that the workspace can read its class.
  xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
  const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const auto window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  const std::string wmClass = className + '\0' + className + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
  auto* active = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, active->atom, XCB_ATOM_WINDOW, 32, 1, &window);
  std::free(active);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

// A property of the screen's first output set, from a client of its own: a RandR notice.
void setOutputProperty(const std::string& display) {
  auto* c = xcb_connect(display.c_str(), nullptr);
  const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  auto* resources = xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr);
  auto* name = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "TARNIVOX_TEST"), nullptr);
  if (resources && name && xcb_randr_get_screen_resources_current_outputs_length(resources) > 0) {
    const std::uint32_t value = 1;
    xcb_randr_change_output_property(c, xcb_randr_get_screen_resources_current_outputs(resources)[0], name->atom,
                                     XCB_ATOM_INTEGER, 32, XCB_PROP_MODE_REPLACE, 1, &value);
  }
  std::free(name);
  std::free(resources);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

TEST(SharedXConnectionTest, RandRTheWorkspaceAndTheKeyGrabsEachGetTheirEventsOnOneConnection) {
  XvfbServer server;
  if (!server.isRunning() || !XvfbServer::hasXdotool()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const auto x11 = XcbConnection::open(server.display());
  ASSERT_TRUE(x11->isUsable());

  RandRConnection randr(x11);
  ASSERT_TRUE(randr.isUsable()) << randr.whyUnusable();
  int notices = 0;
  const auto listening = randr.listen([&](RandRNotice, std::uint32_t) { ++notices; });

  VirtualClock clock;
  X11Workspace workspace(clock, x11, /*waylandSession=*/false, {});
  ASSERT_TRUE(workspace.isSupported()) << workspace.whyUnsupported();
  std::vector<std::string> activated;
  const auto token = workspace.addObserver(WorkspaceNotices::Notice::didActivateApplication,
                                           [&](const auto& notice) { activated.push_back(notice.application->name); });

  XHotkeys hotkeys(x11);
  ASSERT_TRUE(hotkeys.isConnected());
  int pressed = 0;
  hotkeys.onPress = [&](Uuid) { ++pressed; };
  ASSERT_TRUE(hotkeys.registerCombos({{Uuid::random(), KeyCombo(2, KeyCombo::option | KeyCombo::command)}}).empty());

  activateWindowOfClass(server.display(), "Editor");
  setOutputProperty(server.display());
  ASSERT_TRUE(server.xdotool({"key", "super+alt+d"}));

  ASSERT_TRUE(XvfbServer::waitFor([&] { return !activated.empty() && notices > 0 && pressed > 0; }))
      << "activated " << activated.size() << ", RandR notices " << notices << ", keys " << pressed;
  EXPECT_EQ(activated, std::vector<std::string>{"Editor"});
  EXPECT_EQ(pressed, 1);
  workspace.removeObserver(token);
}

}  // namespace
}  // namespace tarnivox
