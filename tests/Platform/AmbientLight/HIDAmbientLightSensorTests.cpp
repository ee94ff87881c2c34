/*
 * Checks how the ambient light sensor names, lists and reads the HID services of a simulated desk.
 * Each test turns a JSON fragment into a DeskState and builds the sensor over it; some then change
 * that same desk, so the sensor meets new readings or a moved lid without being rebuilt. The
 * sensor already lists at creation, which is why missing functions and the log capture are set up
 * before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Entities/Common/LogStore.hpp"
#include "Platform/AmbientLight/HIDAmbientLightSensor.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

Desk deskWith(const std::string& members) { return DeskFile::parse("{" + members + "}", "/tmp"); }

// An id is vendor, product and trimmed serial number, so " SN1 " and "SN1" both give
// 1452-4372-SN1; without a serial the location stands in, as in 1452-4373-@336592896. The last
// entry's properties are of the wrong kinds and read as 0-0-@0, its number 1 for Built-In not
// counting as true.
constexpr const char* sensors = R"("lightSensors": [
  {"properties": {"Built-In": true}, "lux": 120},
  {"usages": [[32, 65]], "properties": {"VendorID": 1452, "ProductID": 4372, "SerialNumber": " SN1 ", "Product": "Studio"},
   "lux": 300.5},
  {"usages": [[32, 65]], "properties": {"VendorID": 1452, "ProductID": 4372, "SerialNumber": "SN1"}, "lux": 7},
  {"usages": [[32, 65]], "properties": {"VendorID": 1452, "ProductID": 4373, "LocationID": 336592896}, "lux": 40},
  {"usages": [[1, 6]], "properties": {"VendorID": 1}, "lux": 5},
  {"properties": {"VendorID": "1452", "ProductID": 1.5e300, "SerialNumber": 17, "Built-In": 1}, "lux": 1}
])";

TEST(HIDAmbientLightSensor, ListsReadableSensorsOnceByIdInTheSystemsOrder) {
  DeskState desk(deskWith(sensors));
  HIDAmbientLightSensor sensor(desk);
  const auto listed = sensor.sensors();
  std::vector<std::string> ids;
  for (const auto& entry : listed) ids.push_back(entry.id);
  // The second "SN1" service is the same sensor; the keyboard usage is no light sensor; wrong
  // kinds of properties read as missing.
  EXPECT_EQ(ids, (std::vector<std::string>{"built-in", "1452-4372-SN1", "1452-4373-@336592896", "0-0-@0"}));
  // Product and lux come from the first of the two SN1 entries: 300.5, not 7.
  EXPECT_EQ(listed[1].product, "Studio");
  EXPECT_FALSE(listed[0].displayKey);
  EXPECT_EQ(sensor.lux("1452-4372-SN1"), 300.5);
  EXPECT_EQ(sensor.lux("built-in"), 120);
  EXPECT_EQ(sensor.lux("nothing"), std::nullopt);
}

TEST(HIDAmbientLightSensor, SensorWithoutAFiniteReadingIsLeftOutEvenAfterRelisting) {
  DeskState desk(deskWith(R"("lightSensors": [{"properties": {"Built-In": true}, "lux": 80}])"));
  HIDAmbientLightSensor sensor(desk);
  ASSERT_EQ(sensor.sensors().size(), 1u);
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    HIDEventSystem::setLux(desk, 1, bad);
    EXPECT_EQ(sensor.lux("built-in"), std::nullopt);
    EXPECT_TRUE(sensor.sensors().empty());
  }
  HIDEventSystem::setLux(desk, 1, 55);
  EXPECT_EQ(sensor.lux("built-in"), 55);  // relisted by itself
}

TEST(HIDAmbientLightSensor, ScriptedReadingsComeOneEventAtATime) {
  // An array is a script that each reading moves on by one entry, so a further lux() call before
  // the first check would use up the 20.
  DeskState desk(deskWith(R"("lightSensors": [{"properties": {"Built-In": true}, "lux": [10, 20, null]}])"));
  HIDAmbientLightSensor sensor(desk);  // the listing at creation reads 10
  EXPECT_EQ(sensor.lux("built-in"), 20);
  EXPECT_EQ(sensor.lux("built-in"), std::nullopt);  // no event now, and none after relisting
}

TEST(HIDAmbientLightSensor, MissingFunctionsLeaveNoSensors) {
  for (const char* missing : {"IOKit", "IOHIDEventSystemClientCreate", "IOHIDServiceClientCopyEvent",
                              "IOHIDEventGetFloatValue", "IOHIDEventSystemClientCopyServices"}) {
    DeskState desk(deskWith(sensors));
    desk.setMissing(missing);
    ScopedLogCapture log;
    HIDAmbientLightSensor sensor(desk);
    EXPECT_TRUE(sensor.sensors().empty()) << missing;
    EXPECT_EQ(sensor.lux("built-in"), std::nullopt) << missing;
    EXPECT_EQ(log.messages("AmbientLight"), std::vector<std::string>{"No readable ambient light sensor"});
  }
}

TEST(HIDAmbientLightSensor, LidFlagTellsWhetherTheBuiltInSensorIsCovered) {
  DeskState desk(deskWith(R"("lidClosed": true)"));
  HIDAmbientLightSensor sensor(desk);
  EXPECT_TRUE(sensor.isCovered());
  HIDEventSystem::setLidClosed(desk, false);
  EXPECT_FALSE(sensor.isCovered());
  HIDEventSystem::setLidClosed(desk, std::nullopt);  // a Mac without the property
  EXPECT_FALSE(sensor.isCovered());
  // The lid is closed again first, so that the false below can come from the missing function
  // alone.
  HIDEventSystem::setLidClosed(desk, true);
  desk.setMissing("IOServiceGetMatchingServices");
  EXPECT_FALSE(sensor.isCovered());
}

}  // namespace
}  // namespace tarnivox
