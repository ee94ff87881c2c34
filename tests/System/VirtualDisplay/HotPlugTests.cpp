#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "System/Desk/DeskFile.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Sidecar/SidecarFramework.hpp"
#include "System/VirtualDisplay/VirtualDisplayFacility.hpp"

namespace tarnivox {
namespace {

struct Recorder {
  std::mutex mutex;
  std::vector<std::pair<DisplayID, std::uint32_t>> notices;
  static void callback(DisplayID display, std::uint32_t flags, void* info) {
    auto* self = static_cast<Recorder*>(info);
    std::lock_guard lock(self->mutex);
    if (!(flags & ReconfigurationFlag::beginConfiguration)) self->notices.push_back({display, flags});
  }
  std::vector<std::pair<DisplayID, std::uint32_t>> take() {
    std::lock_guard lock(mutex);
    return std::exchange(notices, {});
  }
};

class HotPlugTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  DisplayServer server{desk};
  Recorder recorder;
  void SetUp() override { desk.registerReconfiguration(&Recorder::callback, &recorder); }
  void TearDown() override { desk.removeReconfiguration(&Recorder::callback, &recorder); }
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
  desk.waitUntilIdle();
  EXPECT_EQ(recorder.take(), (std::vector<std::pair<DisplayID, std::uint32_t>>{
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
  desk.waitUntilIdle();
  const auto notices = recorder.take();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].second, ReconfigurationFlag::added);
  EXPECT_EQ(server.vendorNumber(notices[0].first), sidecarVendorNumber);
}

}  // namespace
}  // namespace tarnivox
