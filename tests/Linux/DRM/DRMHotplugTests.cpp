#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Entities/Common/LogStore.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Support/TestUdevEventSource.hpp"

namespace tarnivox {
namespace {

// libudev is opened with the first monitor, whole: a missing library or function would be the one
// notice, naming it. (Whether the kernel's events can be had here is the machine's affair.)
TEST(DRMHotplug, TheFirstMonitorOpensLibudev) {
  ScopedLogCapture log;
  LibudevEventSource source;
  const auto notices = log.messages("DRM");
  for (const auto& notice : notices) EXPECT_EQ(notice.find("libudev"), std::string::npos) << notice;
  if (source.isWatching()) {
    EXPECT_TRUE(notices.empty());
  }
}

TEST(DRMHotplug, ConnectorsPluggedInOrOutAreOneChangeEachAndOtherEventsNone) {
  auto owned = std::make_unique<testing::TestUdevEventSource>();
  auto& source = *owned;
  DRMHotplugMonitor monitor(std::move(owned));
  QSignalSpy changes(&monitor, &DRMHotplugMonitor::connectorsChanged);
  struct Case {
    UdevEvent event;
    bool changes;
  };
  const Case cases[] = {
      {{"change", "drm", "card0", true}, true},         // a monitor plugged in or out
      {{"add", "drm", "card0-DP-3", false}, true},      // a DisplayPort MST connector appears
      {{"remove", "drm", "card0-DP-3", false}, true},
      {{"change", "drm", "card0", false}, false},       // a lease, not a hot-plug
      {{"change", "i2c", "i2c-5", true}, false},        // another subsystem
      {{"bind", "drm", "card0", false}, false},
  };
  for (const auto& [event, changesConnectors] : cases) {
    SCOPED_TRACE(event.action + " " + event.subsystem + " " + event.sysname);
    const auto before = changes.count();
    source.deliver(event);
    EXPECT_EQ(changes.count() - before, changesConnectors ? 1 : 0);
  }
}

}  // namespace
}  // namespace tarnivox
