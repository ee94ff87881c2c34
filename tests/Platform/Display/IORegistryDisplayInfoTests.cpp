/*
 * Checks how IORegistryDisplayInfo matches displays to registry ports and what it then reports. A
 * test builds a DeskState from JSON or from the built-in desk, constructs the info object on it
 * and compares its answers about link, hardware facts and EDID. The desk is shared state: an
 * override set through the info object changes what currentEDID answers until it is removed or the
 * display is plugged in again. Refused overrides arrive as exceptions, which a helper turns into
 * status numbers, and the log is captured where its wording matters.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using Connector = DisplayLink::Connector;

// The argument is the inside of the displays array, so several displays are passed as objects
// separated by commas. The closing "]}" ends both the array and the outer object.
DeskState deskOf(const std::string& displays) {
  return DeskState(DeskFile::parse(R"desk({"displays": [)desk" + displays + "]}", "/tmp"));
}

// Answers 0 when nothing is thrown and also when the error carries no code, so a caller can only
// tell a refusal by comparing with a status that is not zero.
std::int32_t overrideStatus(IORegistryDisplayInfo& info, const std::optional<Bytes>& bytes, DisplayID display) {
  try {
    info.setOverride(bytes, display);
  } catch (const OverrideError& error) {
    return error.code().value_or(0);
  }
  return 0;
}

TEST(IORegistryDisplayInfo, LinksOfTheBuiltInDesk) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  IORegistryDisplayInfo info(desk);
  const auto panel = info.link(1);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->connector, Connector::builtIn);
  EXPECT_EQ(panel->timing, (DisplayLink::Timing{3024, 1964, 3184, 2026, 120}));
  EXPECT_EQ(panel->dsc, false);
  // The optionals are tested for presence here, so tiled must be unset. A tiled that is known to
  // be false would fail this line.
  EXPECT_FALSE(panel->laneCount || panel->laneRate || panel->tiled);

  const auto monitor = info.link(2);
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->connector, Connector::thunderbolt);
  EXPECT_EQ(monitor->laneRate, 8.1e9);
  EXPECT_EQ(monitor->laneCount, 4);
  // Comparing the optional with false passes only when it holds false. An unset value fails, which
  // is the difference from display 3 below, where nothing is known about tiling.
  EXPECT_EQ(monitor->tiled, false);
  EXPECT_EQ(monitor->timing, (DisplayLink::Timing{3840, 2160, 4000, 2222, 60}));

  const auto office = info.link(3);
  ASSERT_TRUE(office);
  EXPECT_EQ(office->connector, Connector::hdmi);
  EXPECT_EQ(office->tiled, std::nullopt);
}

TEST(IORegistryDisplayInfo, ConnectorFromTheTransportOrTheFramebuffer) {
  struct Case {
    std::string registry;
    std::optional<Connector> connector;
    std::optional<double> laneRate;
  };
  // Each row is a fragment of a display's registry entry. A tunneled USB-C port counts as
  // thunderbolt, and the row with two rates expects the larger, 8.1e9. The rows with only a
  // downstream type still get a connector but no lane rate.
  const std::vector<Case> cases = {
      {R"("portType": "USB-C", "laneRates": [2.7e9, 8.1e9])", Connector::usbC, 8.1e9},
      {R"("portType": "USB-C", "tunneled": true, "laneRates": [2.7e9])", Connector::thunderbolt, 2.7e9},
      {R"("portType": "DP", "laneRates": [5.4e9])", Connector::displayPort, 5.4e9},
      {R"("downstream": "HDMI")", Connector::hdmi, std::nullopt},
      {R"("downstream": "DP")", Connector::displayPort, std::nullopt},
      {R"("productName": "X")", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // The two closing braces end the registry object and the display around it.
    auto desk = deskOf(R"({"id": 2, "vendor": 10, "model": 20, "registry": {)" + c.registry + "}}");
    IORegistryDisplayInfo info(desk);
    const auto link = info.link(2);
    // A row without a connector expects the whole link to be absent, so it must leave the loop
    // before the assertion that demands one.
    if (!c.connector) {
      EXPECT_FALSE(link) << "an external display with nothing known has no link";
      continue;
    }
    ASSERT_TRUE(link) << c.registry;
    EXPECT_EQ(link->connector, c.connector) << c.registry;
    EXPECT_EQ(link->laneRate, c.laneRate) << c.registry;
  }
}

// Both displays have vendor 10 and model 20 and no serial, so either transport could belong to
// display 2. Lane facts are then left out instead of being taken from the wrong one. The connector
// comes from the downstream type, as portType DP alone would have given displayPort.
TEST(IORegistryDisplayInfo, TwoMatchingTransportsGiveNoLanes) {
  auto desk = deskOf(R"(
    {"id": 2, "vendor": 10, "model": 20, "registry": {"downstream": "HDMI", "laneRates": [2.7e9], "portType": "DP"}},
    {"id": 3, "vendor": 10, "model": 20, "registry": {"laneRates": [2.7e9]}})");
  IORegistryDisplayInfo info(desk);
  const auto link = info.link(2);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->connector, Connector::hdmi);
  EXPECT_FALSE(link->laneRate);
  EXPECT_FALSE(link->laneCount);
}

TEST(IORegistryDisplayInfo, DisplaysWithoutAMatch) {
  auto desk = deskOf(R"(
    {"id": 1, "builtIn": true, "vendor": 1552, "model": 1, "registry": {"port": "dispext9"}},
    {"id": 4, "vendor": 45917, "model": 22099, "registry": {"productName": "Virtual"}})");
  IORegistryDisplayInfo info(desk);
  EXPECT_FALSE(info.link(1));  // a built-in display never takes a dispext port
  EXPECT_FALSE(info.info(1));
  const auto link = info.link(4);
  ASSERT_TRUE(link);
  // Comparing the whole struct proves that every field besides the connector is unset.
  EXPECT_EQ(*link, (DisplayLink{Connector::virtual_, {}, {}, {}, {}, {}, {}}));
  EXPECT_FALSE(info.info(4));
  EXPECT_FALSE(info.currentEDID(4));
  // With no port matched there is nothing to send the bytes to, so the answer is the unsupported
  // status.
  EXPECT_EQ(overrideStatus(info, Bytes(128, 1), 4), IOReturn::unsupported);
}

// The displays share a vendor and differ in model, 20 against 21. Display 3 must get the facts of
// the second port even though the first is listed before it.
TEST(IORegistryDisplayInfo, OfSeveralPortsTheOneWhoseAttributesMatchWins) {
  auto desk = deskOf(R"(
    {"id": 2, "vendor": 10, "model": 20, "serial": 5, "registry": {"productName": "First", "alphanumericSerial": "A5"}},
    {"id": 3, "vendor": 10, "model": 21, "serial": 0, "registry": {"productName": "Second", "manufacturerID": "AB"}})");
  IORegistryDisplayInfo info(desk);
  const auto second = info.info(3);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->productName, "Second");
  EXPECT_FALSE(second->manufacturerID);  // two letters are no manufacturer id
  EXPECT_FALSE(second->serial);          // serial 0 is none
  EXPECT_EQ(info.info(2)->serial, "A5");
}

TEST(IORegistryDisplayInfo, HardwareFactsAndTheEDIDFromTheRegistry) {
  Bytes edid(128, 0);
  // The EDID travels as base64 because JSON cannot hold raw bytes. Both displays get the same one,
  // so the different answers below come from the kind of display and not from the data.
  auto desk = deskOf(R"({"id": 2, "vendor": 10, "model": 20, "edid": ")" + base64Encode(edid) +
                     R"(", "registry": {"productName": "P", "manufacturerID": "TVX", "week": 3, "year": 2020}},
                        {"id": 1, "builtIn": true, "vendor": 1, "model": 2, "edid": ")" + base64Encode(edid) +
                     R"(", "registry": {"productName": "Panel"}})");
  IORegistryDisplayInfo info(desk);
  const auto facts = info.info(2);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->productName, "P");
  EXPECT_EQ(facts->year, 2020);
  const auto panel = info.info(1);
  ASSERT_TRUE(panel);
  // The built-in panel has facts, but the EDID in its desk entry shows up neither here nor in
  // currentEDID.
  EXPECT_FALSE(panel->edidBytes);
  EXPECT_EQ(info.currentEDID(2), edid);  // from the AV service
  EXPECT_FALSE(info.currentEDID(1));
}

TEST(IORegistryDisplayInfo, VirtualEDIDOverrideAndItsRemoval) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  IORegistryDisplayInfo info(desk);
  ASSERT_TRUE(info.isSupported());
  ScopedLogCapture log;
  // 128 bytes against the monitor's own 256, so the two can't be mistaken for each other.
  const Bytes edid(128, 7);
  info.setOverride(edid, 2);
  EXPECT_EQ(info.currentEDID(2), edid);
  info.setOverride(std::nullopt, 2);
  // The lambda returns the EDID by value, so the copy stays usable after read has ended.
  const auto own = desk.read([](const Desk& d) { return d.display(2)->edid; });
  ASSERT_EQ(own.size(), 256u);
  EXPECT_EQ(info.currentEDID(2), own);  // the monitor's own EDID again
  // The number at the end of each line is the status of the call, 0 for success. A failing call
  // logs its code in the same place.
  EXPECT_EQ(log.messages("DisplayInfo"),
            (std::vector<std::string>{"Virtual EDID 128 bytes on dispext0: 0", "Virtual EDID off on dispext0: 0"}));
  // Overrides are supported on this desk, yet the built-in display still refuses one.
  EXPECT_EQ(overrideStatus(info, edid, 1), IOReturn::unsupported);
}

TEST(IORegistryDisplayInfo, AVirtualEDIDLastsUntilTheDisplayIsUnplugged) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  IORegistryDisplayInfo info(desk);
  ScopedLogCapture log;
  const Bytes edid(128, 7);
  info.setOverride(edid, 2);
  ASSERT_EQ(info.currentEDID(2), edid);
  // The info object is kept across the replug, so it must not go on answering with bytes
  // remembered from before.
  ASSERT_TRUE(desk.hotPlug(2));
  const auto own = desk.read([](const Desk& d) { return d.display(2)->edid; });
  EXPECT_EQ(info.currentEDID(2), own);
}

TEST(IORegistryDisplayInfo, WithoutAnAVServiceTheOverrideIsNotFound) {
  auto desk = deskOf(R"({"id": 2, "vendor": 10, "model": 20, "registry": {"createsService": false}})");
  IORegistryDisplayInfo info(desk);
  ScopedLogCapture log;
  try {
    info.setOverride(std::nullopt, 2);
    // Reached only when setOverride returns normally, which would otherwise let the test pass
    // without checking anything.
    ADD_FAILURE() << "no failure";
  } catch (const OverrideError& error) {
    // The same status appears in two forms: 0xe00002f0 here and, read as a signed 32-bit number,
    // -536870160 in the log line below.
    EXPECT_EQ(overrideErrorText(error), "IOAVServiceSetVirtualEDIDMode: 0xe00002f0");
  }
  EXPECT_EQ(log.messages("DisplayInfo"), (std::vector<std::string>{"Virtual EDID off on dispext0: -536870160"}));
}

// Every display change asks again; a monitor without an EDID is told once, by the status's
// name, and at debug level afterwards.
TEST(IORegistryDisplayInfo, AMonitorWithoutAnEDIDIsToldOnceByTheStatusName) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  IORegistryDisplayInfo info(desk);
  ScopedLogCapture log;
  for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(info.currentEDID(3));
  std::vector<std::pair<LogLevel, std::string>> told;
  // The records are walked directly because messages() gives only the text, and the level is what
  // changes between the first pass and the later ones.
  for (const auto& record : log.records())
    if (record.category == "DisplayInfo") told.emplace_back(record.level, record.message);
  const std::string line = "No EDID from the AV service of dispext1: notFound";
  EXPECT_EQ(told, (std::vector<std::pair<LogLevel, std::string>>{
                      {LogLevel::notice, line}, {LogLevel::debug, line}, {LogLevel::debug, line}}));
}

TEST(IORegistryDisplayInfo, WithoutTheSetFunctionOverridesAreUnsupported) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  // The function is taken away before the info object is constructed, so the object never sees a
  // desk that has it.
  desk.setMissing("IOAVServiceSetVirtualEDIDMode");
  IORegistryDisplayInfo info(desk);
  EXPECT_FALSE(info.isSupported());
  EXPECT_EQ(overrideStatus(info, Bytes(128, 1), 2), IOReturn::unsupported);
}

}  // namespace
}  // namespace tarnivox
