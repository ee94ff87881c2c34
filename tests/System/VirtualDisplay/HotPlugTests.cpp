/*
 * Plugs displays in while the desk is running, as virtual displays and as a connected iPad, and
 * checks that the display server and the notices agree. The built-in desk has three displays
 * online, so a count of 4 means one was added. A virtual display lives as long as its object,
 * while the iPad arrives through an asynchronous connection whose answer has to be awaited.
 */
#include <gtest/gtest.h>

#include <array>
#include <future>

#include "Support/NoticeRecorder.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Sidecar/SidecarFramework.hpp"
#include "System/VirtualDisplay/VirtualDisplayFacility.hpp"

namespace tarnivox {
namespace {

class HotPlugTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  DisplayServer server{desk};
  testing::NoticeRecorder recorder{desk};
  std::uint32_t onlineCount() {
    std::uint32_t count = 0;
    server.onlineDisplayList(0, nullptr, &count);
    return count;
  }
};

TEST_F(HotPlugTest, VirtualDisplayIsOnlineWhileItsObjectLives) {
  VirtualDisplayDescriptor descriptor;
  descriptor.name = "Tile";
  descriptor.vendorID = 45917;
  auto display = VirtualDisplayFacility(desk).create(descriptor);
  ASSERT_TRUE(display);
  // The ID is copied because the expected notices need it after the object is gone.
  const DisplayID id = display->displayID();
  EXPECT_EQ(onlineCount(), 4u);
  EXPECT_TRUE(display->applySettings({true, {{2560, 1440, 60}}}));
  EXPECT_EQ(server.currentMode(id)->width, 1280);  // HiDPI: half the pixels in points
  // Settings without any mode are refused and leave no trace: the notices below hold a single
  // setMode.
  EXPECT_FALSE(display->applySettings({false, {}}));
  // Destroying the object is what unplugs the display; there is no separate call for it.
  display.reset();
  EXPECT_EQ(onlineCount(), 3u);
  EXPECT_EQ(recorder.takeChanges(), (std::vector<testing::NoticeRecorder::Notice>{
                                 {id, ReconfigurationFlag::added},
                                 {id, ReconfigurationFlag::setMode},
                                 {id, ReconfigurationFlag::removed}}));
}

TEST_F(HotPlugTest, HiDPIVirtualDisplayListsEachSizeAsHiDPIThenPlain) {
  auto display = VirtualDisplayFacility(desk).create({.name = "Backing", .vendorID = 45917});
  ASSERT_TRUE(display);
  ASSERT_TRUE(display->applySettings({true, {{3840, 2160, 60}, {1920, 1080, 50}}}));
  const auto modes = desk.read([&](const Desk& d) { return d.display(display->displayID())->modes; });
  // {points, pixels, rate} in the order listed.
  const std::vector<std::array<std::int64_t, 5>> expected{
      {1920, 1080, 3840, 2160, 60}, {960, 540, 1920, 1080, 50}, {3840, 2160, 3840, 2160, 60}, {1920, 1080, 1920, 1080, 50}};
  ASSERT_EQ(modes.size(), expected.size());
  for (std::size_t i = 0; i < modes.size(); ++i) {
    EXPECT_EQ((std::array<std::int64_t, 5>{modes[i].width, modes[i].height, modes[i].pixelWidth, modes[i].pixelHeight,
                                           static_cast<std::int64_t>(modes[i].refreshRate)}),
              expected[i])
        << i;
    EXPECT_EQ(modes[i].id, static_cast<std::int32_t>(i + 1));
  }
  // Without the HiDPI flag each size is listed once, as a plain mode.
  ASSERT_TRUE(display->applySettings({false, {{3840, 2160, 60}}}));
  // New settings replace the mode list; appending would give 5 modes.
  EXPECT_EQ(desk.read([&](const Desk& d) { return d.display(display->displayID())->modes.size(); }), 1u);
}

TEST_F(HotPlugTest, ConnectedIPadIsPluggedInAndAnswersOnTheSystemThread) {
  auto manager = SidecarFramework::open(desk)->sharedManager();
  const auto devices = manager.devices();
  ASSERT_EQ(devices.size(), 1u);
  // The callback runs on another thread, so it passes out its error and its thread ID together
  // through the promise.
  std::promise<std::pair<std::optional<std::int32_t>, std::thread::id>> answer;
  manager.connectToDevice(devices[0], [&](std::optional<std::int32_t> error) {
    answer.set_value({error, std::this_thread::get_id()});
  });
  // Waiting here orders the checks: once the answer is in, the iPad's display must already be
  // online.
  const auto [error, thread] = answer.get_future().get();
  EXPECT_FALSE(error);
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(onlineCount(), 4u);
  EXPECT_EQ(manager.connectedDevices().size(), 1u);
  const auto notices = recorder.takeChanges();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].second, ReconfigurationFlag::added);
  // The iPad's display ID is not known beforehand, so it is taken from the notice.
  EXPECT_EQ(server.vendorNumber(notices[0].first), sidecarVendorNumber);
}

}  // namespace
}  // namespace tarnivox
