#include <gtest/gtest.h>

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
  const DisplayID id = display->displayID();
  EXPECT_EQ(onlineCount(), 4u);
  EXPECT_TRUE(display->applySettings({true, {{2560, 1440, 60}}}));
  EXPECT_EQ(server.currentMode(id)->width, 1280);  // HiDPI: half the pixels in points
  EXPECT_FALSE(display->applySettings({false, {}}));
  display.reset();
  EXPECT_EQ(onlineCount(), 3u);
  EXPECT_EQ(recorder.takeChanges(), (std::vector<testing::NoticeRecorder::Notice>{
                                 {id, ReconfigurationFlag::added},
                                 {id, ReconfigurationFlag::setMode},
                                 {id, ReconfigurationFlag::removed}}));
}

TEST_F(HotPlugTest, ConnectedIPadIsPluggedInAndAnswersOnTheSystemThread) {
  auto manager = SidecarFramework::open(desk)->sharedManager();
  const auto devices = manager.devices();
  ASSERT_EQ(devices.size(), 1u);
  std::promise<std::pair<std::optional<std::int32_t>, std::thread::id>> answer;
  manager.connectToDevice(devices[0], [&](std::optional<std::int32_t> error) {
    answer.set_value({error, std::this_thread::get_id()});
  });
  const auto [error, thread] = answer.get_future().get();
  EXPECT_FALSE(error);
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(onlineCount(), 4u);
  EXPECT_EQ(manager.connectedDevices().size(), 1u);
  const auto notices = recorder.takeChanges();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].second, ReconfigurationFlag::added);
  EXPECT_EQ(server.vendorNumber(notices[0].first), sidecarVendorNumber);
}

}  // namespace
}  // namespace tarnivox
