#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

#include "Linux/Windowing/CompositingManager.hpp"
#include "Support/XvfbServer.hpp"

namespace tarnivox {
namespace {

// What a compositing manager does to announce itself: own "_NET_WM_CM_S<screen>" with a window
// of its own.
class CompositorStandIn {
 public:
  CompositorStandIn(const std::string& display, int screen) {
    int preferred = 0;
    connection_ = xcb_connect(display.c_str(), &preferred);
    // xcb_connect returns an object even on failure, so leaving early is fine: the destructor
    // still has to disconnect it.
    if (xcb_connection_has_error(connection_)) return;
    const auto* setup = xcb_get_setup(connection_);
    const xcb_screen_t* root = xcb_setup_roots_iterator(setup).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    // A 1x1 input-only window that is never mapped is enough, since a selection just needs a
    // window as its owner.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // For screen 0 this gives "_NET_WM_CM_S0". The number goes only into the name; the window
    // itself sits on the first screen's root.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    auto* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom) return;
    xcb_set_selection_owner(connection_, window, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    // Answered only once the server has handled everything sent before.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~CompositorStandIn() { xcb_disconnect(connection_); }
  // A copy would disconnect the same connection a second time.
  CompositorStandIn(const CompositorStandIn&) = delete;
  CompositorStandIn& operator=(const CompositorStandIn&) = delete;

 private:
  xcb_connection_t* connection_ = nullptr;
};

TEST(CompositingManager, RunsWhileAClientOwnsTheScreensSelection) {
  testing::XvfbServer server;
  if (!server.isRunning()) GTEST_SKIP() << "needs Xvfb";
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(server.display().c_str(), &screen);
  ASSERT_FALSE(xcb_connection_has_error(connection));
  EXPECT_FALSE(CompositingManager::isRunning(connection, screen)) << "a bare X server composites nothing";
  {
    CompositorStandIn compositor(server.display(), screen);
    EXPECT_TRUE(CompositingManager::isRunning(connection, screen));
    EXPECT_FALSE(CompositingManager::isRunning(connection, screen + 1)) << "another screen's selection";
  }
  // The selection goes with its owner's window once the server has seen the owner leave.
  EXPECT_TRUE(testing::XvfbServer::waitFor([&] { return !CompositingManager::isRunning(connection, screen); }));
  xcb_disconnect(connection);
}

TEST(CompositingManager, ABrokenConnectionComposesNothing) {
  EXPECT_FALSE(CompositingManager::isRunning(nullptr, 0));
}

}  // namespace
}  // namespace tarnivox
