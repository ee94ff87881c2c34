/*
 * Checks how the backlight of a built-in panel is found in sysfs, how its attribute files are
 * read, and how brightness levels turn into raw values and back. The device tests build a small
 * folder tree with SysfsTree and pass its root to BacklightDevice, so no real hardware is touched.
 * The curve tests are plain arithmetic and need no files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <future>

#include "Linux/Backlight/BacklightCurve.hpp"
#include "Linux/Backlight/BacklightDevice.hpp"
#include "SysfsTree.hpp"

namespace tarnivox {
namespace {

using testing::SysfsTree;

// Attribute texts as the files hold them, line end included. `parent` names the device above the
// backlight, and is empty when there is none.
struct Backlight {
  std::string name, type, max, parent;
};

struct ChoiceCase {
  const char* what;
  std::vector<Backlight> backlights;
  std::optional<std::string> chosen;
};

// A raw interface counts if its parent is an eDP, LVDS or DSI connector, or no connector at all;
// DisplayPort rules it out. An interface with an unusable largest level or type is passed over
// even if its kind would come first, so a firmware one with a largest level of 0 loses to
// intel_backlight.
TEST(BacklightDevice, FirmwareBeforePlatformBeforeRawAndOnlyOnABuiltInConnector) {
  const Backlight acpi{"acpi_video0", "firmware\n", "100\n", "LNXVIDEO:00"};
  const Backlight vendor{"dell_backlight", "platform\n", "15\n", ""};
  const Backlight intel{"intel_backlight", "raw\n", "120000\n", "card0-eDP-1"};
  const Backlight external{"ddcci_dp", "raw\n", "100\n", "card1-DP-2"};
  const std::vector<ChoiceCase> cases = {
      {"all kinds", {intel, external, vendor, acpi}, "acpi_video0"},
      {"no firmware interface", {intel, vendor, external}, "dell_backlight"},
      {"raw on eDP beside raw on DisplayPort", {external, intel}, "intel_backlight"},
      {"raw on DisplayPort only", {external}, std::nullopt},
      {"raw on LVDS", {{"radeon_bl0", "raw\n", "255\n", "card0-LVDS-1"}}, "radeon_bl0"},
      {"raw on DSI", {{"panel_bl", "raw\n", "4095\n", "card2-DSI-1"}}, "panel_bl"},
      {"raw under a PCI device", {{"amdgpu_bl1", "raw\n", "255\n", "0000:03:00.0"}}, "amdgpu_bl1"},
      {"raw without a parent", {{"backlight", "raw\n", "255\n", ""}}, "backlight"},
      {"two raw ones: by name", {{"b_bl", "raw\n", "255\n", ""}, {"a_bl", "raw\n", "255\n", ""}}, "a_bl"},
      {"a largest level of 0", {{"zero", "firmware\n", "0\n", ""}, intel}, "intel_backlight"},
      {"an empty largest level", {{"empty", "firmware\n", "", ""}, intel}, "intel_backlight"},
      {"a negative largest level", {{"negative", "firmware\n", "-5\n", ""}, intel}, "intel_backlight"},
      {"a huge largest level", {{"huge", "firmware\n", "99999999999999999999\n", ""}, intel}, "intel_backlight"},
      {"an unknown type", {{"odd", "quantum\n", "100\n", ""}, intel}, "intel_backlight"},
      {"an empty type", {{"odd", "", "100\n", ""}, intel}, "intel_backlight"},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new tree for each case, so that backlights of an earlier case cannot be chosen.
    SysfsTree sysfs;
    for (const auto& backlight : c.backlights)
      sysfs.addBacklight(backlight.name, backlight.type, backlight.max, "1\n", backlight.parent);
    const auto chosen = BacklightDevice::builtIn(sysfs.root());
    EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, c.chosen) << c.what;
  }
}

TEST(BacklightDevice, ListsTypeLargestLevelAndConnector) {
  SysfsTree sysfs;
  sysfs.addBacklight("intel_backlight", "raw\n", "120000\n", "500\n", "card0-eDP-1");
  sysfs.addBacklight("acpi_video0", "firmware\n", "100\n", "50\n", "LNXVIDEO:00");
  // The result is ordered by name: acpi_video0 comes first although it was added second.
  const auto devices = BacklightDevice::list(sysfs.root());
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0], (BacklightDevice{"acpi_video0", BacklightDevice::Type::firmware,
                                         sysfs.folder("acpi_video0"), 100, std::nullopt}));
  // The connector is the parent's name without its card prefix, "card0-eDP-1" giving "eDP-1"; a
  // parent that is no connector, like the one above, gives nothing.
  EXPECT_EQ(devices[1], (BacklightDevice{"intel_backlight", BacklightDevice::Type::raw,
                                         sysfs.folder("intel_backlight"), 120000, "eDP-1"}));
}

TEST(BacklightDevice, ConnectorTypesOfDeviceNames) {
  // The type lies between the card number and the last hyphen, so "card0-HDMI-A-1" gives "HDMI-A"
  // with its inner hyphen kept. The card number, the type and the final index must all be there:
  // "card-eDP-1", "card0--1" and "card0-eDP-" each lack one.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"card0-eDP-1", "eDP"},   {"card1-DP-2", "DP"},       {"card0-HDMI-A-1", "HDMI-A"},
      {"card12-DSI-3", "DSI"},  {"card0-LVDS-1", "LVDS"},   {"card0", std::nullopt},
      {"card-eDP-1", std::nullopt}, {"cardX-eDP-1", std::nullopt}, {"card0-eDP-", std::nullopt},
      {"card0--1", std::nullopt},   {"LNXVIDEO:00", std::nullopt}, {"0000:00:02.0", std::nullopt},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(BacklightDevice::connectorType(name), type) << name;
}

TEST(BacklightDevice, LevelAttributesAreOneWholeNumberOrNothing) {
  SysfsTree sysfs;
  const auto file = sysfs.root() / "value";
  // The upper limit is 2147483647, the largest signed 32-bit number, although the result type
  // could hold more. Spaces, signs, hex and fractions are refused rather than read in part. The
  // last text is 1048576 digits long.
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"0\n", 0u},
      {"255\n", 255u},
      {"2147483647\n", 2147483647u},
      {"2147483648\n", std::nullopt},
      {"99999999999999999999\n", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"-1\n", std::nullopt},
      {" 5\n", std::nullopt},
      {"5 junk\n", std::nullopt},
      {"0x10\n", std::nullopt},
      {"1.5\n", std::nullopt},
      {std::string(1 << 20, '7'), std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    SysfsTree::write(file, text);
    // Cut to 40 characters so that a failure on the longest text stays readable.
    EXPECT_EQ(BacklightDevice::readValue(file), value) << text.substr(0, 40);
  }
}

TEST(BacklightDevice, APipeOrAFolderInPlaceOfAnAttributeIsNoValueAndNoWait) {
  SysfsTree sysfs;
  const auto pipe = sysfs.root() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(sysfs.root() / "folder");
  // Opening a pipe for reading normally blocks until a writer comes, and none does here. The read
  // therefore runs on its own thread, where a hang shows up as a timeout below. The future is
  // declared after the objects its lambda refers to, and its destructor waits for the thread, so
  // they outlive it.
  auto read = std::async(std::launch::async, [&] {
    return std::pair(BacklightDevice::readValue(pipe), BacklightDevice::readValue(sysfs.root() / "folder"));
  });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(read.get(), std::pair(std::optional<std::uint32_t>(), std::optional<std::uint32_t>()));
  EXPECT_EQ(BacklightDevice::readValue(sysfs.root() / "missing"), std::nullopt);
}

TEST(BacklightCurve, RawValuesFollowThePanelsLuminanceAndNeverTurnTheLightOff) {
  struct Case {
    float level;
    std::uint32_t max;
    std::uint32_t raw;
  };
  // The share of the peak is 0.01 + 0.99 × level².
  const std::vector<Case> cases = {
      {0.3f, 1200, 119}, {0.5f, 100, 26}, {1, 255, 255}, {0, 1000, 10}, {0, 7, 1}, {0, 1, 1}, {0.01f, 15, 1},
      {1, 1, 1},         {0.75f, 120000, 68025},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BacklightCurve::raw(Brightness(c.level), c.max), c.raw) << c.level << " of " << c.max;
}

TEST(BacklightCurve, ALevelReadBackIsWrittenAgainAsTheSameRawValue) {
  for (const std::uint32_t max : {15u, 255u, 1200u, 120000u}) {
    for (int step = 0; step <= 100; ++step) {
      const Brightness level(static_cast<float>(step) / 100.0f);
      const auto raw = BacklightCurve::raw(level, max);
      const Brightness back = BacklightCurve::level(raw, max);
      // Reading a level and writing it again must not creep, so the raw value has to survive the
      // round trip exactly.
      EXPECT_EQ(BacklightCurve::raw(back, max), raw) << step << " of " << max;  // no drift
      // Within one raw step either way of the level asked for.
      const float low = BacklightCurve::level(raw - 1, max).value();
      // At the largest value there is no upper neighbour, so the value itself is used.
      const float high = BacklightCurve::level(std::min(raw + 1, max), max).value();
      EXPECT_LE(std::abs(back.value() - level.value()), high - low) << step << " of " << max;
    }
  }
  // Raw 0 lies below the curve's lowest share of 0.01 and still reads as level 0.
  EXPECT_EQ(BacklightCurve::level(0, 255), Brightness(0));
  EXPECT_EQ(BacklightCurve::level(255, 255), Brightness(1));
  EXPECT_EQ(BacklightCurve::level(9000, 255), Brightness(1));  // past the largest value
}

}  // namespace
}  // namespace tarnivox
