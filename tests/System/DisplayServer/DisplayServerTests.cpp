#include <gtest/gtest.h>

#include <thread>

#include "Support/NoticeRecorder.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {
namespace {

class DisplayServerTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  DisplayServer server{desk};
  testing::NoticeRecorder recorder{desk};

  std::vector<DisplayID> online() {
    std::uint32_t count = 0;
    server.onlineDisplayList(0, nullptr, &count);
    std::vector<DisplayID> ids(count);
    server.onlineDisplayList(count, ids.data(), &count);
    ids.resize(count);
    return ids;
  }
};

TEST_F(DisplayServerTest, NothingChangesUntilCompletionAndNoticesComeFromAnotherThread) {
  std::optional<DisplayConfiguration> configuration;
  ASSERT_EQ(server.beginConfiguration(configuration), 0);
  ASSERT_TRUE(configuration);
  EXPECT_EQ(server.configureMode(*configuration, 2, 14), 0);
  EXPECT_EQ(server.configureOrigin(*configuration, 3, -1920, 0), 0);
  EXPECT_EQ(server.currentMode(2)->id, 11);
  EXPECT_EQ(server.completeConfiguration(*configuration, DisplayServer::permanently), 0);
  EXPECT_EQ(server.currentMode(2)->id, 14);
  EXPECT_EQ(server.bounds(3).origin, (Point{-1920, 0}));
  EXPECT_EQ(server.bounds(2).size, (Size{3840, 2160}));

  // Every display is announced with the begin flag first, then with what changed.
  EXPECT_EQ(recorder.all(), (std::vector<testing::NoticeRecorder::Notice>{
                                {2, ReconfigurationFlag::beginConfiguration},
                                {3, ReconfigurationFlag::beginConfiguration},
                                {2, ReconfigurationFlag::setMode},
                                {3, ReconfigurationFlag::moved}}));
  for (const auto thread : recorder.threads()) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(DisplayServerTest, CancelledAndFailedTransactionsChangeNothing) {
  std::optional<DisplayConfiguration> configuration;
  server.beginConfiguration(configuration);
  server.configureOrigin(*configuration, 2, 5, 5);
  server.cancelConfiguration(*configuration);
  EXPECT_EQ(server.completeConfiguration(*configuration, 2), DeskStatus::illegalArgument);

  desk.failStep(ConfigurationStep::configureOrigin, 1001, /*skip=*/1);
  server.beginConfiguration(configuration);
  EXPECT_EQ(server.configureOrigin(*configuration, 2, 7, 7), 0);
  EXPECT_EQ(server.configureOrigin(*configuration, 3, 8, 8), 1001);
  EXPECT_EQ(server.configureOrigin(*configuration, 3, 8, 8), 0);  // the injected failure was used up
  desk.failStep(ConfigurationStep::complete, 1004);
  EXPECT_EQ(server.completeConfiguration(*configuration, 1), 1004);
  EXPECT_EQ(desk.openConfigurationCount(), 0u);

  EXPECT_EQ(server.bounds(2).origin, (Point{1512, 0}));
  EXPECT_EQ(server.bounds(3).origin, (Point{3432, 0}));
  EXPECT_TRUE(recorder.all().empty());
}

TEST_F(DisplayServerTest, ConfiguringUnknownThingsIsAnIllegalArgument) {
  std::optional<DisplayConfiguration> configuration;
  server.beginConfiguration(configuration);
  EXPECT_EQ(server.configureMode(*configuration, 2, 999), DeskStatus::illegalArgument);  // mode of no display
  EXPECT_EQ(server.configureMode(*configuration, 2, 1), DeskStatus::illegalArgument);    // the panel's mode
  EXPECT_EQ(server.configureMirror(*configuration, 2, 2), DeskStatus::illegalArgument);
  EXPECT_EQ(server.configureMirror(*configuration, 2, 99), DeskStatus::illegalArgument);
  EXPECT_EQ(server.configureOrigin(*configuration, 99, 0, 0), DeskStatus::illegalArgument);
}

TEST_F(DisplayServerTest, MirroringHidesNothingFromTheOnlineListAndFormsAMirrorSet) {
  std::optional<DisplayConfiguration> configuration;
  server.beginConfiguration(configuration);
  server.configureMirror(*configuration, 3, 2);
  server.completeConfiguration(*configuration, 2);
  EXPECT_EQ(online(), (std::vector<DisplayID>{1, 2, 3}));
  EXPECT_EQ(server.mirrorsDisplay(3), 2u);
  EXPECT_EQ(server.mirrorsDisplay(2), 0u);
  EXPECT_TRUE(server.isInMirrorSet(2));
  EXPECT_TRUE(server.isInMirrorSet(3));
  EXPECT_FALSE(server.isInMirrorSet(1));
}

TEST_F(DisplayServerTest, OnlineListCountsAndFillsAndFailsOnRequest) {
  EXPECT_EQ(online(), (std::vector<DisplayID>{1, 2, 3}));
  std::uint32_t count = 0;
  DisplayID two[2];
  EXPECT_EQ(server.onlineDisplayList(2, two, &count), 0);
  EXPECT_EQ(count, 2u);
  desk.failStep(ConfigurationStep::onlineList, 1000);
  EXPECT_EQ(server.onlineDisplayList(0, nullptr, &count), 1000);
  EXPECT_EQ(server.mainDisplay(), 1u);
}

TEST_F(DisplayServerTest, DuplicateLowResolutionModesOnlyWhenAsked) {
  EXPECT_EQ(server.allModes(1, false)->size(), 6u);
  EXPECT_EQ(server.allModes(1, true)->size(), 7u);
  EXPECT_FALSE(server.allModes(42, true).has_value());
}

}  // namespace
}  // namespace tarnivox
