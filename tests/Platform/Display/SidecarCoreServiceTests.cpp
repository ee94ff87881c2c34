/*
 * Checks using an iPad as a display through SidecarCoreService. Devices come from the desk's JSON;
 * connect and disconnect are coroutines that the tests run to their end, and a CGDisplayRepository
 * on the same desk shows whether a display appeared or went away. Failures arrive as
 * DisplayConnectionError.
 */
#include <gtest/gtest.h>

#include "Support/RunTask.hpp"

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/SidecarCoreService.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// The argument is a complete JSON array. The desk also has a built-in display with id 1, so a
// connected iPad is the second display.
Desk deskWithDevices(const char* devices) {
  return DeskFile::parse(std::string(R"({"displays": [{"id": 1, "builtIn": true}], "sidecarDevices": )") + devices + "}",
                         "/tmp");
}

// Runs the task and answers the error it throws. If it throws nothing the test is already marked
// as failed, and the returned error only gives the function a value.
DisplayConnectionError failureOf(QCoro::Task<void> task) {
  try {
    testing::runTask(std::move(task));
  } catch (const DisplayConnectionError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing thrown";
  return DisplayConnectionError(DisplayConnectionErrorCase::failed, 0);
}

TEST(SidecarCoreService, ListsOfferedDevicesWithNamesAndConnectedFlags) {
  // Only A and B remain of the five. C does not answer its identifier, the fourth has none, and D
  // is not offered although it is connected. A has no name and is listed as "iPad".
  DeskState desk(deskWithDevices(R"([{"identifier": "A"}, {"identifier": "B", "name": "Studio iPad", "connected": true},
      {"identifier": "C", "lacks": ["identifier"]}, {"name": "No id"},
      {"identifier": "D", "connected": true, "offered": false}])"));
  SidecarCoreService service(desk);
  ASSERT_TRUE(service.isSupported());
  EXPECT_EQ(service.devices(), (std::vector<SidecarDevice>{{"A", "iPad", false}, {"B", "Studio iPad", true}}));
}

TEST(SidecarCoreService, ConnectingPutsTheIPadOnlineAsASidecarDisplay) {
  DeskState desk(deskWithDevices(R"([{"identifier": "A", "name": "Kitchen"}])"));
  SidecarCoreService service(desk);
  CGDisplayRepository repository(desk);
  ScopedLogCapture log;
  testing::runTask(service.connect(service.devices().front()));
  EXPECT_TRUE(service.devices().front().isConnected);
  const auto displays = repository.displays();
  ASSERT_EQ(displays.size(), 2u);
  // The iPad follows the built-in display in the list.
  EXPECT_TRUE(displays[1].isSidecar());
  EXPECT_TRUE(SidecarCoreService::isSidecar(desk, displays[1].id()));
  EXPECT_FALSE(SidecarCoreService::isSidecar(desk, 1));
  testing::runTask(service.disconnect(service.devices().front()));
  EXPECT_EQ(repository.displays().size(), 1u);
  EXPECT_EQ(log.messages("Sidecar"),
            (std::vector<std::string>{"Sidecar connected to Kitchen", "Sidecar disconnected from Kitchen"}));
}

TEST(SidecarCoreService, DeviceNoLongerOfferedIsUnsupportedAndRefusalsCarryTheirCode) {
  DeskState desk(deskWithDevices(R"([{"identifier": "A", "refuses": -402}])"));
  SidecarCoreService service(desk);
  // Cleared so that the check below sees only what connect adds.
  desk.clearJournal();
  EXPECT_EQ(failureOf(service.connect({"gone", "iPad", false})).errorCase(), DisplayConnectionErrorCase::unsupported);
  EXPECT_TRUE(desk.journal().empty());  // nothing was sent
  EXPECT_EQ(failureOf(service.connect(service.devices().front())),
            DisplayConnectionError(DisplayConnectionErrorCase::failed, -402));
}

TEST(SidecarCoreService, ManagerLackingAMessageMakesTheWholeServiceUnsupported) {
  DeskState desk(deskWithDevices(R"([{"identifier": "A"}])"));
  // Only the message for disconnecting is taken away, but connecting is disabled too, so an iPad
  // can't be connected without a way to disconnect it.
  desk.setMissing("SidecarDisplayManager.disconnectFromDevice:completion:");
  ScopedLogCapture log;
  SidecarCoreService service(desk);
  EXPECT_FALSE(service.isSupported());
  EXPECT_TRUE(service.devices().empty());
  EXPECT_EQ(failureOf(service.connect({"A", "iPad", false})).errorCase(), DisplayConnectionErrorCase::unsupported);
  EXPECT_EQ(log.messages("Sidecar"),
            std::vector<std::string>{"SidecarDisplayManager unavailable; iPad as a display disabled"});
}

}  // namespace
}  // namespace tarnivox
