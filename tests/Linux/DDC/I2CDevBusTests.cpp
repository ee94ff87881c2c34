/*
 * Runs the DDC/CI transport from pairing to wire against a made-up sysfs tree and desk monitors
 * that stand behind fake I2C devices. A test changes the tree, the display list or a device's
 * behaviour, lets discovery pair displays with adapters, then reads or writes a VCP code and
 * checks the value, the log and the transfers recorded. The pairing is kept between requests, so a
 * test that changes the setup afterwards drops it with invalidate() or a hot-plug event before it
 * expects a new one. Time is virtual and moves when the clock is advanced, except in the last
 * test, which uses real threads.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "LinuxDDCFixture.hpp"
#include "Platform/DDC/ThreadTransferExecutor.hpp"
#include "Support/ConnectorReadings.hpp"
#include "Support/RunTask.hpp"
#include "Support/TestUdevEventSource.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::Outcome;
using testing::capture;
using Wire = DeskI2CDevices::WireTransfer;

class LinuxDDC : public testing::LinuxDDCFixture {};

// Desk monitors stay on their adapters while the EDIDs in the display list change. In the second
// case display 2 carries the HP's EDID, which sits on card0-HDMI-A-1 with adapter 6, so its
// brightness is 70 although the desk's own display 2 has 30.
TEST_F(LinuxDDC, EachDisplayIsServedByTheAdapterOfTheConnectorWithItsEDID) {
  struct Case {
    const char* what;
    std::vector<I2CDevBus::ExternalDisplay> displays;
    std::uint16_t brightnessOf2;  // the desk's monitor on i2c-5 has 30, the one on i2c-6 has 70
    std::string deviceOf2;
  };
  const Case cases[] = {
      {"as connected", {{5, hp, "HDMI-A-1"}, {2, dell, "DP-1"}}, 30, "i2c-5"},
      {"the other way round", {{2, hp, std::nullopt}, {5, dell, std::nullopt}}, 70, "i2c-6"},
      // The EDID decides, not a connector name the display list has wrong.
      {"names wrong", {{2, dell, "HDMI-A-1"}, {5, hp, "DP-1"}}, 30, "i2c-5"},
  };
  for (const auto& [what, given, brightness, adapter] : cases) {
    SCOPED_TRACE(what);
    // The bus asks for this list through a callback, so the assignment is enough to change what it
    // sees; the pairing made from the old list still has to be dropped.
    displays = given;
    (void)ddc.invalidate();
    // The set of displays is the same in all three cases, so it can't tell a right pairing from a
    // swapped one. The brightness and the device used below do.
    EXPECT_EQ(discover(), (std::set<DisplayID>{2, 5}));
    const auto read = readNow(VCPCode::brightness, 2);
    ASSERT_TRUE(read.value);
    EXPECT_EQ(read.value->current, brightness);
    // The digits after "i2c-" give the adapter number: "i2c-6" yields 6, and device(6) is the full
    // path that the wire records. A set with one element also proves that the read touched no
    // other adapter.
    EXPECT_EQ(devicesUsed(), (std::set<std::string>{device(std::stoi(adapter.substr(4))).string()}));
    devices->clearWire();
  }
}

TEST_F(LinuxDDC, OnlyConnectedExternalConnectorsWithAnAdapterAndAMatchingEDIDServeADisplay) {
  // The Samsung is connected and has a readable EDID, but no I2C adapter. Display 9 therefore
  // finds its connector in the first case and still can't be controlled.
  tree.add({"card0-DP-3", "connected", "enabled", samsung, "1920x1080\n", -1, testing::DRMSysfsTree::Adapter::none});
  struct Case {
    const char* what;
    std::vector<I2CDevBus::ExternalDisplay> displays;
    std::set<DisplayID> controllable;
  };
  // A display without a match isn't given a connector that is left over: in the last case
  // card0-DP-1 is free, yet display 2 with its empty EDID stays out. Each case lists two displays
  // or more, which keeps the lone-display rule of the next test out of play.
  const Case cases[] = {
      {"a monitor without an adapter", {{2, dell}, {5, hp}, {9, samsung}}, {2, 5}},
      {"an EDID no connector has", {{2, dell}, {9, Bytes(128, 0)}}, {2}},
      // A built-in panel is never a DDC/CI monitor, whatever the display list says.
      {"the panel's EDID", {{2, dell}, {1, panel}}, {2}},
      {"no EDID", {{2, {}}, {5, hp}}, {5}},
  };
  for (const auto& [what, given, controllable] : cases) {
    SCOPED_TRACE(what);
    displays = given;
    (void)ddc.invalidate();
    EXPECT_EQ(discover(), controllable);
    // discover() moves its transfers aside before clearing the wire, so the probes have to be
    // looked up with the discovery flag set.
    EXPECT_FALSE(devicesUsed(true).contains(device(3).string()));  // the panel's adapter is never probed
  }
}

TEST_F(LinuxDDC, TheOnlyDisplayTakesTheOnlyConnectorWhateverItsEDID) {
  // Leaves card0-DP-1 as the one connected external connector. The built-in panel and the
  // disconnected card0-DP-2 are still in the tree and must not count as rivals.
  tree.remove("card0-HDMI-A-1");
  displays = {{2, Bytes(128, 0x11), std::nullopt}};
  EXPECT_EQ(discover(), (std::set<DisplayID>{2}));
  // The lone-display rule needs a connected connector: with none left, the display gets no adapter
  // although it is still in the list.
  tree.setStatus("card0-DP-1", "disconnected");
  (void)ddc.invalidate();
  EXPECT_EQ(discover(), (std::set<DisplayID>{}));
}

TEST_F(LinuxDDC, GetAndSetVCPPutTheStandardFramesOnTheWireAtTheMonitorsAddressUnderTheLock) {
  ASSERT_EQ(discover(), (std::set<DisplayID>{2, 5}));
  const auto i2c5 = device(5).string();

  Outcome<VCPValue> read;
  auto reading = capture(ddc.read(VCPCode::brightness, 2), read, clock);
  // Stops the virtual clock between the request and the reply, the one moment at which the held
  // lock can be observed. Advancing a whole second at once would show the state after both
  // transfers.
  clock.advance(20ms);
  // No other program's transfer may come between the request and its reply.
  EXPECT_TRUE(devices->isLocked(device(5)));
  clock.advance(1s);
  EXPECT_FALSE(devices->isLocked(device(5)));
  ASSERT_TRUE(read.value);
  // The value comes from the reply's two-byte fields, high byte first: 0x00 0x64 is the maximum of
  // 100 and 0x00 0x1E the current 30.
  EXPECT_EQ(*read.value, (VCPValue{30, 100}));
  // Data address 0x51, then the frame: length 0x82, get-VCP 01, code 10, checksum AC.
  EXPECT_EQ(devices->wire(),
            (std::vector<Wire>{
                {i2c5, 0x37, false, {0x51, 0x82, 0x01, 0x10, 0xAC}, 0, true},
                {i2c5, 0x37, true, {0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x1E, 0xDE, 0x00}, 0, true},
            }));
  // The write below is compared with the whole wire, so the read's two transfers have to go first.
  devices->clearWire();

  Outcome<bool> written;
  auto writing = capture(ddc.write(VCPCode::brightness, 50, 2), written, clock);
  clock.advance(20ms);
  EXPECT_FALSE(devices->isLocked(device(5)));  // a set-VCP has no reply to wait for
  clock.advance(1s);
  EXPECT_TRUE(written.value);
  // 50 travels as 0x00 0x32. The checksum is the XOR of the write address 0x6E and the bytes
  // before it: 6E ^ 51 ^ 84 ^ 03 ^ 10 ^ 00 ^ 32 = 9A.
  EXPECT_EQ(devices->wire(), (std::vector<Wire>{{i2c5, 0x37, false, {0x51, 0x84, 0x03, 0x10, 0x00, 0x32, 0x9A}, 0, true}}));
  // Asks the desk monitor itself, which shows that the frame was understood and not merely sent.
  EXPECT_EQ(desk.read([](const Desk& d) { return d.display(2)->ddc->vcp.at(0x10).current; }), 50);
}

TEST_F(LinuxDDC, TheKernelsErrorsBecomeTheTransportsStatusAndItsWords) {
  struct Case {
    int error;
    DDCStatus status;
    std::string words;
    // Whether the status means that the device has disappeared, as opposed to a transfer that
    // failed on a device still there.
    bool gone;
  };
  // Several errors share a status, so the original errno survives only in the bus errors. The
  // numbers in the texts are Linux's, for example 110 for ETIMEDOUT.
  const Case table[] = {
      {0, DDCStatus::success(), "success", false},
      {EREMOTEIO, DDCStatus::noReply(), "no reply from the monitor", false},
      {ENXIO, DDCStatus::noReply(), "no reply from the monitor", false},
      {ETIMEDOUT, DDCStatus::busError(ETIMEDOUT), "I2C bus error: Connection timed out (errno 110)", false},
      {EIO, DDCStatus::busError(EIO), "I2C bus error: Input/output error (errno 5)", false},
      {EPROTO, DDCStatus::busError(EPROTO), "I2C bus error: Protocol error (errno 71)", false},
      {EAGAIN, DDCStatus::busy(), "bus busy", false},  // also a lock another program held too long
      {EBUSY, DDCStatus::busy(), "bus busy", false},
      {EACCES, DDCStatus::refused(), "refused by the I2C device", false},
      {EPERM, DDCStatus::refused(), "refused by the I2C device", false},
      {ENODEV, DDCStatus::busError(ENODEV), "I2C bus error: No such device (errno 19)", true},
      {ENOENT, DDCStatus::busError(ENOENT), "I2C bus error: No such file or directory (errno 2)", true},
      {ESHUTDOWN, DDCStatus::busError(ESHUTDOWN),
       "I2C bus error: Cannot send after transport endpoint shutdown (errno 108)", true},
  };
  for (const auto& [error, status, words, gone] : table) {
    SCOPED_TRACE(error);
    EXPECT_EQ(I2CDevBus::statusOf(error), status);
    EXPECT_EQ(status.text(), words);
    // The time spent on the bus must pass through unchanged, for failures as well as for success.
    const auto outcome = I2CDevBus::outcome(error, 3ms);
    EXPECT_EQ(outcome.status, status);
    EXPECT_EQ(outcome.busTime, 3ms);
    EXPECT_EQ(bus->meansGone(status), gone);
  }

  // Through the transport: what a read of the monitor on the failing device ends with, and the
  // words the log gives it.
  struct Through {
    int error;
    DDCError failure;
    std::string logged;
  };
  // A missing reply has a DDCError of its own; the other statuses, busy and refused included,
  // arrive wrapped in ioFailed.
  const Through through[] = {
      {EREMOTEIO, DDCError::noReply(), "no reply from the monitor"},
      {ENXIO, DDCError::noReply(), "no reply from the monitor"},
      {ETIMEDOUT, DDCError::ioFailed(DDCStatus::busError(ETIMEDOUT)), "I2C bus error: Connection timed out (errno 110)"},
      {EIO, DDCError::ioFailed(DDCStatus::busError(EIO)), "I2C bus error: Input/output error (errno 5)"},
      {EBUSY, DDCError::ioFailed(DDCStatus::busy()), "bus busy"},
      {EACCES, DDCError::ioFailed(DDCStatus::refused()), "refused by the I2C device"},
      {ENODEV, DDCError::ioFailed(DDCStatus::busError(ENODEV)), "I2C bus error: No such device (errno 19)"},
  };
  for (const auto& [error, failure, logged] : through) {
    SCOPED_TRACE(error);
    (void)ddc.invalidate();
    // Discovery has to succeed before the device starts to fail. Otherwise display 2 would be left
    // out of the pairing and the read would never reach the failing transfer.
    ASSERT_EQ(discover(), (std::set<DisplayID>{2, 5}));
    // Started after discovery, so that the exact comparison below covers the read's messages and
    // nothing earlier.
    ScopedLogCapture log;
    devices->failTransfers(device(5), error);
    const auto read = readNow(VCPCode::brightness, 2);
    EXPECT_EQ(read.error, failure);
    EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Get-VCP 10 on 2 failed: " + logged}));
    // Zero ends the failure; without it the next round's discovery could not find display 2.
    devices->failTransfers(device(5), 0);
  }
}

TEST_F(LinuxDDC, ATransferTheKernelFailsIsLoggedInWordsWithItsErrno) {
  ASSERT_EQ(discover(), (std::set<DisplayID>{2, 5}));
  ScopedLogCapture log;
  devices->failTransfers(device(5), EIO);
  const auto read = readNow(VCPCode::brightness, 2);
  EXPECT_FALSE(read.value);
  EXPECT_EQ(log.messages("DDC"),
            (std::vector<std::string>{"Get-VCP 10 on 2 failed: I2C bus error: Input/output error (errno 5)"}));
}

TEST_F(LinuxDDC, AnAdapterNobodyAnswersOnIsLeftOutOfTheMatch) {
  ScopedLogCapture log;
  // A monitor without DDC/CI: nothing acknowledges its address.
  desk.modify([](Desk& d, auto&) { d.display(2)->ddc.reset(); });
  // Display 2 still has its connector, adapter and matching EDID. What excludes it is the probe
  // that gets no answer, and display 5 is unaffected.
  EXPECT_EQ(discover(), (std::set<DisplayID>{5}));
  const auto messages = log.messages("DDC");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Display 2 doesn't answer DDC/CI: no reply from the monitor"), messages.end());
}

TEST_F(LinuxDDC, AMissingOrRefusedDeviceLeavesItsDisplayUncontrollableWithTheFixToldOnce) {
  struct Case {
    int error;
    // A piece of the message to look for, not the whole text. The EPERM case looks for Russian
    // words.
    const char* fix;
  };
  const Case cases[] = {{EACCES, "sudo usermod -aG i2c $USER"}, {EPERM, "группу i2c"}, {ENOENT, "modprobe i2c-dev"}};
  for (const auto& [error, fix] : cases) {
    SCOPED_TRACE(error);
    ScopedLogCapture log;
    devices->refuse(device(5), error);
    // The second run meets the same refusal again, which is what puts "told once" to the test.
    for (int run = 0; run < 2; ++run) {
      (void)ddc.invalidate();
      EXPECT_EQ(discover(), (std::set<DisplayID>{5}));
    }
    const auto reason = bus->unavailableReason(2);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(fix), std::string::npos) << *reason;
    EXPECT_NE(reason->find(device(5).string()), std::string::npos) << *reason;
    // The reason belongs to a single display: the HP's device opens, so display 5 has none.
    EXPECT_FALSE(bus->unavailableReason(5));
    // Counts error records that name the device's path; other messages in the DDC category may
    // appear without upsetting the test.
    std::size_t told = 0;
    for (const auto& record : log.records())
      if (record.category == "DDC" && record.level == LogLevel::error &&
          record.message.find(device(5).string()) != std::string::npos)
        ++told;
    EXPECT_EQ(told, 1u);

    // Once the device opens again the display returns and its reason disappears. This also gives
    // the next case a working device to start from.
    devices->refuse(device(5), 0);
    (void)ddc.invalidate();
    EXPECT_EQ(discover(), (std::set<DisplayID>{2, 5}));
    EXPECT_FALSE(bus->unavailableReason(2));
  }
}

TEST_F(LinuxDDC, AHotPlugEventDropsTheMatchSoTheNextRequestFindsTheMonitorsAgain) {
  auto owned = std::make_unique<testing::TestUdevEventSource>();
  // Taken before the monitor becomes the owner, because the test still needs the source to deliver
  // events. The reference is good for as long as the monitor lives.
  auto& source = *owned;
  DRMHotplugMonitor monitor(std::move(owned));
  invalidateOnHotplug(monitor, ddc);

  // The Dell moves from DP-1 to HDMI-A-2 (the same display, another adapter).
  ASSERT_EQ(discover(), (std::set<DisplayID>{2, 5}));
  tree.remove("card0-DP-1");
  tree.add({"card0-HDMI-A-2", "connected", "enabled", dell, "2560x1440\n", 8, testing::DRMSysfsTree::Adapter::ddcLink});
  devices->attach(device(8), 2);
  // The old adapter's node is gone, so a new pairing can't succeed by falling back on i2c-5.
  devices->refuse(device(5), ENOENT);

  (void)readNow(VCPCode::brightness, 2);
  EXPECT_EQ(devicesUsed(), (std::set<std::string>{device(5).string()}));  // the match is kept until told
  devices->clearWire();

  source.deliver({"change", "drm", "card0", true});
  // No discover() comes between the event and this read: the request has to pair the displays
  // again by itself.
  const auto read = readNow(VCPCode::brightness, 2);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(read.value->current, 30);
  // The new pairing may put probes of several adapters on the wire first, so the last transfer is
  // the one that tells which device served the read.
  EXPECT_EQ(devices->wire().back().device, device(8).string());
}

// Over the reading the display list shares, pairing reads no connector again until a hot-plug
// notice has made that reading stale.
TEST_F(LinuxDDC, PairingOverTheSharedReadingReadsTheConnectorsOncePerNotice) {
  // Watches the HP's connector, which stays in the tree throughout; the Dell's folder is removed
  // halfway through the test.
  testing::ConnectorReadings readings(tree.folder("card0-HDMI-A-1"));
  ASSERT_TRUE(readings.isWatching());
  const auto connectors = std::make_shared<DRMConnectorSnapshot>(tree.root());
  bus->readConnectorsFrom(connectors);
  for (int i = 0; i < 3; ++i) {
    (void)ddc.invalidate();
    EXPECT_EQ(discover(), (std::set<DisplayID>{2, 5}));
  }
  // Three pairings, one reading: invalidate() drops the pairing but leaves the shared connector
  // reading valid.
  EXPECT_EQ(readings.count(), 1);

  // The Dell moves from DP-1 to HDMI-A-2; the kernel's notices make the next pairing read again.
  tree.remove("card0-DP-1");
  tree.add({"card0-HDMI-A-2", "connected", "enabled", dell, "2560x1440\n", 8, testing::DRMSysfsTree::Adapter::ddcLink});
  devices->attach(device(8), 2);
  // Ten notices in a row only mark the reading stale. The next pairing then reads once, which
  // takes the count from 1 to 2.
  for (int i = 0; i < 10; ++i) connectors->markStale();
  (void)ddc.invalidate();
  EXPECT_EQ(discover(), (std::set<DisplayID>{2, 5}));
  EXPECT_EQ(readings.count(), 2);
  const auto read = readNow(VCPCode::brightness, 2);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(devices->wire().back().device, device(8).string());
}

TEST_F(LinuxDDC, AConnectorRemovedMidTransferFailsThatTransferAndNothingElse) {
  ASSERT_EQ(discover(), (std::set<DisplayID>{2, 5}));
  bool removed = false;
  devices->onTransfer([&](const Wire& transfer) {
    // Waits for the Dell's reply, so its request has already gone out, and acts a single time.
    // Transfers on the other adapters pass through untouched.
    if (removed || transfer.device != device(5).string() || !transfer.read) return;
    // The Dell is unplugged while its reply is on the wire.
    removed = true;
    desk.hotPlug(2);
    tree.remove("card0-DP-1");
    std::erase_if(displays, [](const auto& display) { return display.id == 2; });
  });
  Outcome<VCPValue> fromDell;
  Outcome<VCPValue> fromHP;
  // Both reads are started before the clock moves, so the HP's is under way when the Dell
  // disappears. The two task names hide the fixture's EDID bytes of the same names.
  auto dell = capture(ddc.read(VCPCode::brightness, 2), fromDell, clock);
  auto hp = capture(ddc.read(VCPCode::brightness, 5), fromHP, clock);
  clock.advance(1s);
  ASSERT_TRUE(removed);
  ASSERT_TRUE(fromDell.done);
  EXPECT_EQ(fromDell.error, DDCError::ioFailed(DDCStatus::busError(ENODEV)));
  ASSERT_TRUE(fromHP.value);
  EXPECT_EQ(fromHP.value->current, 70);
  for (const auto& transfer : devices->wire())
    if (transfer.device == device(6).string()) {
      EXPECT_EQ(transfer.error, 0);
    }

  // The hook refers to local variables of this test, so it is taken off once its work is done.
  devices->onTransfer(nullptr);
  // No invalidate() comes first. After a failure with ENODEV, which the table above counts as
  // gone, discovery has to leave display 2 out unaided.
  EXPECT_EQ(discover(), (std::set<DisplayID>{5}));
  const auto again = readNow(VCPCode::brightness, 5);
  ASSERT_TRUE(again.value);
  EXPECT_EQ(again.value->current, 70);
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

class LinuxDDCWithDeskEDIDs : public testing::LinuxDDCFixture {
 protected:
  // Adds a display to the desk's JSON, hence the leading comma. Its EDID is the Samsung fixture's
  // bytes in base64, the same bytes that the connector in the test below exposes, and its
  // brightness of 45 differs from the other monitors' 30 and 70.
  LinuxDDCWithDeskEDIDs()
      : LinuxDDCFixture(R"desk(, {"id": 7, "vendor": 19731, "model": 12869, "edid": ")desk" +
                        base64Encode(testing::edidFixture("Digital_Samsung_SEC3245_D763E02647DD").bytes) +
                        R"desk(", "ddc": {"vcp": {"10": [45, 100]}, "capabilities": "(vcp(10))"}})desk") {}
};

TEST_F(LinuxDDCWithDeskEDIDs, DevicesAttachToTheDeskDisplayWithTheirConnectorsEDID) {
  tree.add({"card0-DP-3", "connected", "enabled", samsung, "1920x1080\n", 9, testing::DRMSysfsTree::Adapter::displayPortAux});
  // Nothing attaches i2c-9 by hand: the connector's EDID leads to desk display 7. The result
  // counts the attached devices, so 1 also shows that the Dell, HP and panel connectors matched no
  // desk display.
  EXPECT_EQ(devices->attachByEDID(tree.root(), deviceRoot), 1u);  // the other desk displays have EDIDs of their own
  displays.push_back({7, samsung, "DP-3"});
  EXPECT_EQ(discover(), (std::set<DisplayID>{2, 5, 7}));
  const auto read = readNow(VCPCode::brightness, 7);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(read.value->current, 45);
  EXPECT_EQ(devicesUsed(), (std::set<std::string>{device(9).string()}));
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

QCoro::Task<void> setThenGet(IOAVServiceDDC& ddc) {
  const auto displays = co_await ddc.controllableDisplays();
  // EXPECT and not ASSERT, because ASSERT contains a plain return statement, which a coroutine
  // doesn't allow.
  EXPECT_EQ(displays, (std::set<DisplayID>{2}));
  // The write is awaited to its end before the read begins, so the 64 read back can't be a value
  // from before it.
  co_await ddc.write(VCPCode::brightness, 64, 2);
  const auto value = co_await ddc.read(VCPCode::brightness, 2);
  EXPECT_EQ(value, (VCPValue{64, 100}));
}

// The application's executor: each transfer on a thread of the display's own, real time.
TEST(LinuxDDCOnThreads, SetsAndGetsThroughTheWorkerThreads) {
  // Locals are destroyed in reverse order, so the transport goes before the executor and clock it
  // was built with. Keep these declarations above it.
  SystemClock clock;
  ThreadTransferExecutor executor;
  DeskState desk(DeskFile::parse(testing::ddcDeskText(), "/tmp"));
  testing::TempDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  testing::DRMSysfsTree tree(root / "sys");
  const auto dell = testing::edidFixture("Digital_Dell_DELA057_DCCAB94A5DEE").bytes;
  tree.add({"card0-DP-1", "connected", "enabled", dell, "2560x1440\n", 5, testing::DRMSysfsTree::Adapter::ddcLink});
  auto devices = std::make_shared<DeskI2CDevices>(desk, clock);
  devices->attach(root / "dev" / "i2c-5", 2);
  const std::vector<I2CDevBus::ExternalDisplay> displays{{2, dell, "DP-1"}};
  // The callback holds the display list by reference; the list is declared earlier and so outlives
  // this function's hold on the bus.
  auto bus = std::make_shared<I2CDevBus>(tree.root(), root / "dev", devices, [&] { return displays; });
  IOAVServiceDDC ddc(bus, clock, executor);
  testing::runTask(setThenGet(ddc));
  // The wire is never cleared in this test, so the check covers discovery's probes as well as the
  // write and the read.
  for (const auto& transfer : devices->wire()) EXPECT_TRUE(transfer.locked);
}

}  // namespace
}  // namespace tarnivox
