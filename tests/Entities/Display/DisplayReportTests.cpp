/*
 * Pins the exact plain-text report that DisplayReport::text builds from a list of entries plus
 * three strings: the application version, the system name and the system version. Each entry joins
 * a display, its key, hardware info, link facts and mode list, and a part without data leaves out
 * its lines, label included. The tests go from an empty list through a bare display to a full
 * entry, then to partly filled ones. Comparisons cover whole strings, so line order, spacing and
 * rounding are all part of what is checked.
 */
#include <gtest/gtest.h>

#include "EDIDFixture.hpp"
#include "Entities/Display/DisplayReport.hpp"

namespace tarnivox {
namespace {

// The first size pair is the logical size and the second the pixel size; a mode whose pixels are
// wider than its logical width prints as HiDPI with both sizes.
DisplayMode modeWithID(std::int32_t id, std::int64_t w, std::int64_t h, std::int64_t pw, std::int64_t ph, double rate,
                       bool desktop = true) {
  return DisplayMode{id, w, h, pw, ph, rate, desktop};
}

Display external(std::optional<DisplayMode> current) {
  return Display(5, "Desk", false, current, false, std::nullopt, false, false);
}

TEST(DisplayReport, NoDisplays) {
  // The count line is printed even for zero displays, and no blank line follows it, because the
  // blank line belongs to each display's heading.
  EXPECT_EQ(DisplayReport::text({}, "1.2 build 34", "Linux", "6.1.0"), "Tarnivox 1.2 build 34\nLinux 6.1.0\nDisplays: 0\n");
}

TEST(DisplayReport, BareDisplayPrintsItsHeaderOnly) {
  const Display builtIn(1, "Built-in Display", true, std::nullopt, true, std::nullopt, false, false);
  EXPECT_EQ(DisplayReport::text({{builtIn, "1552-41001-0", {}, {}, {}}}, "1.0 build 1", "Linux", "6.1"),
            "Tarnivox 1.0 build 1\nLinux 6.1\nDisplays: 1\n\n== Built-in Display ==\nID: 1\nKey: 1552-41001-0\n"
            "Type: built-in\n");
}

TEST(DisplayReport, FullEntry) {
  const auto current = modeWithID(7, 1920, 1080, 3840, 2160, 60);
  DisplayLink link;
  link.connector = DisplayLink::Connector::displayPort;
  // 8.1 Gbps × 4 lanes × 0.8 for 8b/10b coding gives the 25.92 Gbps expected below.
  link.laneRate = 8.1e9;
  link.laneCount = 4;
  link.dsc = false;
  link.colorMode = DisplayColorMode{10, 1, 0, 0};
  // The totals include blanking and set the clock: 4000 × 2222 × 60 Hz = 533.28 MHz. At 3 × 10
  // bits per pixel that is about 16.00 Gbps, the stream line, which appears here because
  // compression is off.
  link.timing = DisplayLink::Timing{3840, 2160, 4000, 2222, 60};
  link.tiled = false;
  const auto dell = testing::edidFixture("Digital_Dell_DELA057_DCCAB94A5DEE");
  // The fixture holds all EDID blocks. Keeping just the 128-byte base block fixes the length of
  // the hex dump checked at the end.
  const std::vector<std::uint8_t> base(dell.bytes.begin(), dell.bytes.begin() + 128);
  const DisplayHardwareInfo info(base, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  // The current mode is listed twice on purpose: both copies count towards the four modes and both
  // get the [current] mark. The 59.951 Hz rate rounds to 59.95, and a rate of 0 prints no rate at
  // all.
  const DisplayReport::Entry entry{external(current), "4268-41047-809843020", info, link,
                                   {current, modeWithID(8, 2560, 1440, 2560, 1440, 59.951, true),
                                    modeWithID(9, 640, 480, 640, 480, 0, false), current}};
  const auto report = DisplayReport::text({entry}, "2.0 build 7", "Linux", "6.1.0");
  const std::string expected =
      "Tarnivox 2.0 build 7\n"
      "Linux 6.1.0\n"
      "Displays: 1\n"
      "\n"
      "== Desk ==\n"
      "ID: 5\n"
      "Key: 4268-41047-809843020\n"
      "Type: external\n"
      "Vendor: Dell (DEL)\n"
      "Model: DELL U2711\n"
      "Serial: G606T12R0E9L\n"
      "Made: week 10 of 2011\n"
      "Current mode: 1920×1080 HiDPI (3840×2160 px) @ 60.00 Hz\n"
      "Connection: DisplayPort\n"
      "Link: 4 × 8.10 Gbps (HBR3) = 25.92 Gbps\n"
      "DSC: off\n"
      "Signal: RGB, 10-bit, full range\n"
      "Timing: 3840×2160 active, 4000×2222 total, 60.00 Hz, 533.28 MHz pixel clock\n"
      "Stream: 16.00 Gbps uncompressed\n"
      "Tiled: no\n"
      "Modes (4):\n"
      "  1920×1080 HiDPI (3840×2160 px) @ 60.00 Hz  [current]\n"
      "  2560×1440 @ 59.95 Hz\n"
      "  640×480 (not for desktop)\n"
      "  1920×1080 HiDPI (3840×2160 px) @ 60.00 Hz  [current]\n"
      "EDID:\n";
  // This has to stop the test on a mismatch, since substr below throws if the report is shorter
  // than the expected text.
  ASSERT_EQ(report.substr(0, expected.size()), expected);
  const auto edidLines = report.substr(expected.size());
  // 128 bytes at 16 per line make 8 lines.
  EXPECT_EQ(std::count(edidLines.begin(), edidLines.end(), '\n'), 8);
  // One dump line is 50 characters: 2 of indent, 16 × 2 digits, 15 spaces between them and the
  // newline.
  EXPECT_EQ(edidLines.substr(0, 50), "  00 ff ff ff ff ff ff 00 10 ac 57 a0 4c 39 45 30\n");
  EXPECT_EQ(edidLines.back(), '\n');
}

TEST(DisplayReport, InfoAndLinkVariants) {
  DisplayHardwareInfo unknownVendor(std::nullopt, std::nullopt, "XYZ", std::nullopt, std::nullopt, 2019);
  DisplayHardwareInfo weekOnly(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 12, std::nullopt);
  DisplayLink compressed;
  compressed.dsc = true;
  compressed.colorMode = DisplayColorMode{12, 2, 2, 3};
  compressed.timing = DisplayLink::Timing{3840, 2160, 4000, 2222, 120};
  compressed.laneRate = 6e9;  // no DisplayPort name
  compressed.laneCount = 2;
  DisplayLink noLanes;
  noLanes.laneRate = 8.1e9;
  noLanes.laneCount = 0;
  const auto report = DisplayReport::text({{external(std::nullopt), "k1", unknownVendor, compressed, {}},
                                           {external(std::nullopt), "k2", weekOnly, noLanes, {}}},
                                          "a", "Linux", "6");
  // An unknown vendor prints its id alone; a year without a week prints alone. The link has no
  // connector, a rate without a name, 8b/10b coding (2 × 6 × 0.8 = 9.6) and compression, so no
  // stream line; 4000 × 2222 × 120 Hz is 1066.56 MHz. The second display has a week without a
  // year and a link without lanes: nothing beyond its header.
  EXPECT_EQ(report,
            "Tarnivox a\n"
            "Linux 6\n"
            "Displays: 2\n"
            "\n"
            "== Desk ==\n"
            "ID: 5\n"
            "Key: k1\n"
            "Type: external\n"
            "Vendor: XYZ\n"
            "Made: 2019\n"
            "Link: 2 × 6.00 Gbps = 9.60 Gbps\n"
            "DSC: on\n"
            "Signal: YCbCr 4:2:0, 12-bit, limited range, HDR\n"
            "Timing: 3840×2160 active, 4000×2222 total, 120.00 Hz, 1066.56 MHz pixel clock\n"
            "\n"
            "== Desk ==\n"
            "ID: 5\n"
            "Key: k2\n"
            "Type: external\n");
}

}  // namespace
}  // namespace tarnivox
