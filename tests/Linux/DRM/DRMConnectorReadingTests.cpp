// How often the connectors' sysfs tree is read: once per change the kernel announces, never once
// per question, on a docking station's worth of connectors and more. The readings are counted by
// the kernel's own account of the files opened.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Backlight/LogindBacklight.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMDisplayRepository.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Support/ConnectorReadings.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Support/RunTask.hpp"
#include "Support/TempDir.hpp"
#include "Support/TestUdevEventSource.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::DRMSysfsTree;

QCoro::Task<void> awaitChange(EventStream<std::monostate>& stream) { co_await stream.next(); }

class DRMConnectorReading : public ::testing::Test {
 protected:
  static constexpr int connectorCount = 128;

  // A laptop's panel with its firmware backlight, and 127 lit monitors on DisplayPort.
  void SetUp() override {
    tree.add({.name = "card0-eDP-1", .modes = "1920x1080\n", .adapter = 1, .how = DRMSysfsTree::Adapter::childFolder});
    for (int i = 1; i < connectorCount; ++i)
      tree.add({.name = "card0-DP-" + std::to_string(i), .adapter = i + 1, .how = DRMSysfsTree::Adapter::childFolder});
    const auto backlight = tree.root() / "class" / "backlight" / "acpi_video0";
    std::filesystem::create_directories(backlight);
    for (const auto& [file, text] : {std::pair{"type", "firmware\n"}, std::pair{"max_brightness", "100\n"},
                                     std::pair{"brightness", "80\n"}, std::pair{"actual_brightness", "80\n"}})
      DRMSysfsTree::write(backlight / file, text);
    watcher = std::make_unique<testing::ConnectorReadings>(tree.folder("card0-DP-64"));
    ASSERT_TRUE(watcher->isWatching());
  }

  testing::TempDir folder;
  DRMSysfsTree tree{folder.path().toStdString()};
  std::unique_ptr<testing::ConnectorReadings> watcher;
  testing::ConnectorReadings& readings() { return *watcher; }
  VirtualClock clock;
};

// What `tvx list` asks: the list, then for every display its key and modes and whether the
// backlight dims it, with its level.
TEST_F(DRMConnectorReading, AListingOfEveryDisplayReadsTheTreeOnce) {
  const DRMDisplayRepository repository(tree.root(), clock);
  LogindBacklight backlight(tree.root(), LogindBacklight::builtInOf(repository));
  const auto displays = repository.displays();
  ASSERT_EQ(displays.size(), std::size_t(connectorCount));
  int panels = 0;
  for (const auto& display : displays) {
    EXPECT_NE(repository.hardwareKey(display.id()), "0-0-0");
    EXPECT_EQ(repository.modes(display.id()).size(), 1u);
    if (backlight.canChange(display.id())) {
      ++panels;
      const auto level = backlight.level(display.id());
      ASSERT_TRUE(level);
      EXPECT_GT(*level, 0.f);
    }
  }
  EXPECT_EQ(panels, 1);
  // The reading that made the list is the only one.
  EXPECT_EQ(readings().count(), 1);
}

TEST_F(DRMConnectorReading, ABurstOfHotplugNoticesIsOneReadingAndOneChange) {
  auto owned = std::make_unique<testing::TestUdevEventSource>();
  auto& source = *owned;
  DRMHotplugMonitor monitor(std::move(owned));
  const auto repository = makeDRMDisplayRepository(clock, &monitor, tree.root());
  auto changes = repository->changes();
  readings().reset();

  // A dock going: every connector's notice, one after another.
  for (int i = 1; i < connectorCount; ++i) {
    tree.setStatus("card0-DP-" + std::to_string(i), "disconnected");
    source.deliver({"remove", "drm", "card0-DP-" + std::to_string(i), false});
    source.deliver({"change", "drm", "card0", true});
  }
  EXPECT_LE(readings().count(), 1);
  // Read once the burst has settled, well before the list looks again.
  clock.advance(DRMDisplayRepository::lookAgainAfter.front() - 1ms);
  EXPECT_EQ(readings().count(), 1);
  ASSERT_TRUE(changes.hasPending());
  testing::runTask(awaitChange(changes));
  EXPECT_EQ(repository->displays().size(), 1u);
  // Then it looks again as after any notice, and that is all.
  clock.advance(DRMDisplayRepository::lookAgainAfter.back() + 10s);
  EXPECT_EQ(readings().count(), 1 + int(DRMDisplayRepository::lookAgainAfter.size()));
  EXPECT_FALSE(changes.hasPending());
}

// The X server's world asks the connectors only to pair monitors with their I2C adapters: every
// pairing asks the same reading until a notice makes the next question read again.
TEST_F(DRMConnectorReading, ANoticeMakesTheNextQuestionReadAgainOnce) {
  DRMConnectorSnapshot snapshot(tree.root());
  EXPECT_EQ(readings().count(), 0);  // nothing until asked
  for (int i = 0; i < 10; ++i) EXPECT_EQ(snapshot.connectors()->size(), std::size_t(connectorCount));
  EXPECT_EQ(readings().count(), 1);

  tree.setStatus("card0-DP-1", "disconnected");
  for (int i = 0; i < 50; ++i) snapshot.markStale();
  EXPECT_EQ(readings().count(), 1);
  for (int i = 0; i < 10; ++i) {
    const auto connectors = snapshot.connectors();
    const auto first = std::find_if(connectors->begin(), connectors->end(),
                                    [](const DRMConnector& each) { return each.name == "card0-DP-1"; });
    ASSERT_NE(first, connectors->end());
    EXPECT_EQ(first->status, DRMConnector::Status::disconnected);
  }
  EXPECT_EQ(readings().count(), 2);

  snapshot.reread();
  EXPECT_EQ(readings().count(), 3);
}

}  // namespace
}  // namespace tarnivox
