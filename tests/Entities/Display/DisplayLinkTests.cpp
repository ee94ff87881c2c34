/*
 * Checks what is derived from the facts known about a display's connection: usable bandwidth, the
 * name of the lane rate, the data rate of the picture and connector names. Each fact is optional,
 * and a derived value is absent when an input it needs is missing or unusable. The tests set
 * fields one at a time to show which of them matters.
 */
#include <gtest/gtest.h>

#include "Entities/Display/DisplayLink.hpp"

namespace tarnivox {
namespace {

TEST(DisplayLink, EmptyUntilAnyFieldIsSet) {
  EXPECT_TRUE(DisplayLink{}.isEmpty());
  DisplayLink link;
  // False is a known answer and differs from an unset field, so the link no longer counts as
  // empty.
  link.dsc = false;
  EXPECT_FALSE(link.isEmpty());
  EXPECT_NE(link, DisplayLink{});
  DisplayLink tiled;
  tiled.tiled = false;
  EXPECT_FALSE(tiled.isEmpty());
}

TEST(DisplayLink, Bandwidth) {
  struct Case {
    std::optional<double> rate;
    std::optional<std::int64_t> lanes;
    std::optional<double> bandwidth;
  };
  // Below 10 Gbit/s per lane 8b/10b coding leaves 80 percent: 8.1e9 * 4 * 0.8 = 25.92e9. Lane
  // counts of zero or less give no bandwidth.
  const Case cases[] = {
      {8.1e9, 4, 25.92e9},
      {20e9, 4, 4 * 20e9 * 128.0 / 132.0},
      {10e9, 1, 10e9 * 128.0 / 132.0},  // exactly 10 Gbit/s already uses 128b/132b
      {9.99e9, 1, 9.99e9 * 0.8},
      {8.1e9, 0, std::nullopt},
      {8.1e9, -1, std::nullopt},
      {std::nullopt, 4, std::nullopt},
      {8.1e9, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    DisplayLink link;
    link.laneRate = c.rate;
    link.laneCount = c.lanes;
    const auto bandwidth = link.bandwidth();
    ASSERT_EQ(bandwidth.has_value(), c.bandwidth.has_value());
    if (bandwidth) { EXPECT_DOUBLE_EQ(*bandwidth, *c.bandwidth); }
  }
  DisplayLink uhbr;
  uhbr.laneRate = 20e9;
  uhbr.laneCount = 4;
  EXPECT_NEAR(*uhbr.bandwidth() / 1e9, 77.58, 0.005);
}

TEST(DisplayLink, RateNames) {
  struct Case {
    double rate;
    std::optional<std::string> name;
  };
  // A rate matches a name when it is less than 10,000,000 away; exactly that distance is already
  // too far.
  const Case cases[] = {
      {1.62e9, "RBR"},       {2.7e9, "HBR"},         {5.4e9, "HBR2"},          {8.1e9, "HBR3"},
      {10e9, "UHBR10"},      {13.5e9, "UHBR13.5"},   {20e9, "UHBR20"},         {8.1e9 + 9'999'999, "HBR3"},
      {8.1e9 - 9'999'999, "HBR3"}, {8.1e9 + 10'000'000, std::nullopt}, {6e9, std::nullopt},
  };
  for (const auto& c : cases) {
    DisplayLink link;
    link.laneRate = c.rate;
    EXPECT_EQ(link.rateName(), c.name) << c.rate;
  }
  EXPECT_EQ(DisplayLink{}.rateName(), std::nullopt);
}

TEST(DisplayLink, StreamRate) {
  DisplayLink link;
  link.timing = DisplayLink::Timing{3840, 2160, 4000, 2222, 60};
  link.colorMode = DisplayColorMode{10, 1, 0, 0};
  // The totals including blanking count, not the visible size: 4000 * 2222 * 60 = 533.28 million
  // pixels a second, times 30 bits.
  EXPECT_DOUBLE_EQ(*link.stream(), 15.9984e9);
  link.dsc = false;
  EXPECT_DOUBLE_EQ(*link.stream(), 15.9984e9);
  // Encodings 2 and 3 need two thirds and half of those 30 bits; 4 yields no rate.
  link.colorMode->encoding = 2;
  EXPECT_DOUBLE_EQ(*link.stream(), 15.9984e9 * 2 / 3);
  link.colorMode->encoding = 3;
  EXPECT_DOUBLE_EQ(*link.stream(), 15.9984e9 / 2);
  link.colorMode->encoding = 4;
  EXPECT_FALSE(link.stream());
  // Restoring a usable encoding leaves the compression flag as the only reason for the missing
  // rate.
  link.colorMode->encoding = 1;
  link.dsc = true;
  EXPECT_FALSE(link.stream());
  link.dsc.reset();
  link.timing.reset();
  EXPECT_FALSE(link.stream());
  EXPECT_DOUBLE_EQ((DisplayLink::Timing{1920, 1080, 2200, 1125, 60}.pixelClock()), 148.5e6);
}

TEST(DisplayLink, Connectors) {
  const std::pair<DisplayLink::Connector, const char*> cases[] = {
      {DisplayLink::Connector::builtIn, "Built-in"},  {DisplayLink::Connector::hdmi, "HDMI"},
      {DisplayLink::Connector::displayPort, "DisplayPort"}, {DisplayLink::Connector::usbC, "USB-C"},
      {DisplayLink::Connector::thunderbolt, "Thunderbolt"}, {DisplayLink::Connector::virtual_, "Virtual"},
  };
  for (const auto& [connector, text] : cases) {
    EXPECT_EQ(DisplayLink::connectorText(connector), text);
    EXPECT_EQ(DisplayLink::connectorFromText(text), connector);
  }
  // Names are matched exactly, with neither case folding nor trimming.
  EXPECT_EQ(DisplayLink::connectorFromText("usb-c"), std::nullopt);
  EXPECT_EQ(DisplayLink::connectorFromText("HDMI "), std::nullopt);
}

}  // namespace
}  // namespace tarnivox
