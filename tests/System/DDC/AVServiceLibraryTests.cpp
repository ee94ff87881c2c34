/*
 * Checks the I2C service library against a simulated desk with a built-in display and one DDC
 * monitor. A test looks up the monitor's service object in the registry, writes a brightness
 * request through the library, then reads the value straight from the desk to see whether it
 * arrived. Service objects are tied to one connection of the monitor, so after a hot plug they
 * have to be looked up again.
 */
#include <gtest/gtest.h>

#include "Entities/DDC/DDCPacket.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/NoticeRecorder.hpp"
#include "System/AVService/AVServiceLibrary.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The VCP code "10" is read as hexadecimal and shows up at 0x10, with a current value of 30 and a
// maximum of 100.
constexpr std::string_view kDisplays = R"desk(
  {"id": 1, "builtIn": true},
  {"id": 2, "vendor": 4268, "model": 200, "edid": "AP///////wA=", "ddc": {"vcp": {"10": [30, 100]}}})desk";

// Without the monitor the desk keeps just display 1, which is how a test unplugs display 2 through
// the desk file.
std::string deskText(bool withMonitor = true) {
  return std::string(R"({"displays": [)") + (withMonitor ? std::string(kDisplays) : R"({"id": 1, "builtIn": true})") +
         "]}";
}

// The library is opened on the desk and the clock, so both are declared before it and outlive it.
class AVServices : public ::testing::Test {
 protected:
  // Builds a new registry view on each call, so a call after a hot plug finds the new entry. Null
  // when no entry belongs to the display.
  AVServiceLibrary::ObjectRef serviceOf(DisplayID display) {
    const auto entries = RegistryPlane(desk).matchingServices("DCPAVServiceProxy");
    for (const auto& entry : *entries)
      if (entry.node().display == display) return library.createWithService(entry);
    return nullptr;
  }
  std::int32_t write(const AVServiceLibrary::ObjectRef& service, std::uint32_t dataAddress = 0x51) {
    const auto frame = DDCPacket::setVCPRequest(VCPCode::brightness, 70);
    return library.writeI2C(service, 0x37, dataAddress, frame.data(), static_cast<std::uint32_t>(frame.size()));
  }
  // Bypasses the bus: 30 means the request did not reach the monitor, 70 that it did.
  std::uint16_t brightness() {
    return desk.read([](const Desk& d) { return d.display(2)->ddc->vcp.at(0x10).current; });
  }

  VirtualClock clock;
  DeskState desk{DeskFile::parse(deskText(), "/tmp")};
  AVServiceLibrary library = *AVServiceLibrary::open(desk, clock);
};

TEST_F(AVServices, AHotPlugMakesEarlierServiceObjectsStale) {
  const auto before = serviceOf(2);
  ASSERT_TRUE(before);
  testing::NoticeRecorder recorder(desk);
  ASSERT_TRUE(desk.hotPlug(2));
  // One hot plug is announced as two changes, the removal first.
  EXPECT_EQ(recorder.takeChanges(), (std::vector<testing::NoticeRecorder::Notice>{
                                        {2, ReconfigurationFlag::removed}, {2, ReconfigurationFlag::added}}));
  EXPECT_EQ(write(before), IOReturn::noDevice);
  std::uint8_t reply[12];
  EXPECT_EQ(library.readI2C(before, 0x37, 0x51, reply, sizeof reply), IOReturn::noDevice);
  std::optional<Bytes> edid;
  EXPECT_EQ(library.copyEDID(before, edid), IOReturn::noDevice);
  EXPECT_EQ(brightness(), 30);
  // The registry's new entry gives a working object.
  EXPECT_EQ(write(serviceOf(2)), IOReturn::success);
  EXPECT_EQ(brightness(), 70);
  // A display the desk does not have cannot be hot plugged.
  EXPECT_FALSE(desk.hotPlug(42));
}

TEST_F(AVServices, UnpluggedAndPluggedBackByTheDeskFileIsAHotPlugToo) {
  const auto before = serviceOf(2);
  // The first file drops display 2 and the second brings it back with identical values; the old
  // object must go stale all the same.
  desk.followFile(DeskFile::parse(deskText(false), "/tmp"));
  desk.followFile(DeskFile::parse(deskText(), "/tmp"));
  EXPECT_EQ(write(before), IOReturn::noDevice);
  EXPECT_EQ(write(serviceOf(2)), IOReturn::success);
}

TEST_F(AVServices, OnlyTheDDCDataAddressReachesTheMonitor) {
  const auto service = serviceOf(2);
  EXPECT_EQ(write(service, 0x50), IOReturn::success);  // the bus took it; the monitor did not
  EXPECT_EQ(brightness(), 30);
  EXPECT_EQ(write(service), IOReturn::success);
  EXPECT_EQ(brightness(), 70);
}

TEST_F(AVServices, BusFaultsFailTransfersAndBusTimeIsReportedNotSlept) {
  desk.modify([](Desk& d, auto&) {
    // One error is used up by one transfer, so the first write fails and the next succeeds.
    d.display(2)->ddc->ioErrors = 1;
    d.display(2)->ddc->busDelay = 30ms;
  });
  const auto service = serviceOf(2);
  EXPECT_EQ(write(service), IOReturn::notResponding);
  EXPECT_EQ(brightness(), 30);
  EXPECT_EQ(desk.journal().back(), "i2c fault write 2");
  // The failed transfer still counts its 30 ms. Taking the time also resets it, hence zero on the
  // second call.
  EXPECT_EQ(AVServiceLibrary::takeBusTime(), 30ms);
  EXPECT_EQ(AVServiceLibrary::takeBusTime(), 0ms);
  EXPECT_EQ(write(service), IOReturn::success);
  EXPECT_EQ(brightness(), 70);
}

}  // namespace
}  // namespace tarnivox
