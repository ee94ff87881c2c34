/*
 * Checks the texts and colour temperatures that MonitorNames returns for one-byte monitor values.
 * Each table pairs a value with the exact name expected, and a value without a name of its own
 * must come out as a generic word plus the byte in hex.
 */
#include <gtest/gtest.h>

#include "Features/AdjustDDC/MonitorNames.hpp"

namespace tarnivox {
namespace {

TEST(MonitorNames, InputsByTheirMCCSNumbers) {
  // The fallback prints two uppercase hex digits and keeps a leading zero: 0 gives 00, 20 gives
  // 14, 255 gives FF.
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "VGA 1"},         {2, "VGA 2"},       {3, "DVI 1"},         {4, "DVI 2"},         {5, "Composite 1"},
      {6, "Composite 2"},   {7, "S-Video 1"},   {8, "S-Video 2"},     {9, "TV 1"},          {11, "TV 3"},
      {12, "Component 1"},  {14, "Component 3"}, {15, "DisplayPort 1"}, {16, "DisplayPort 2"}, {17, "HDMI 1"},
      {18, "HDMI 2"},       {19, "HDMI 3"},     {27, "USB-C"},        {0, "Вход 00"},       {20, "Вход 14"},
      {26, "Вход 1A"},      {28, "Вход 1C"},    {255, "Вход FF"},
  };
  // The int is streamed on failure, because a std::uint8_t would print as a character.
  for (const auto& [value, name] : cases) EXPECT_EQ(MonitorNames::input(static_cast<std::uint8_t>(value)), name) << value;
}

TEST(MonitorNames, PresetsAndTheirColourTemperatures) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "sRGB"},     {2, "Родной цвет панели"}, {3, "4000 K"},  {4, "5000 K"},  {5, "6500 K"},
      {6, "7500 K"},   {7, "8200 K"},             {8, "9300 K"},  {9, "10000 K"}, {10, "11500 K"},
      {11, "Свой 1"},  {13, "Свой 3"},            {0, "Режим 00"}, {14, "Режим 0E"}, {200, "Режим C8"},
  };
  for (const auto& [value, name] : cases) EXPECT_EQ(MonitorNames::preset(static_cast<std::uint8_t>(value)), name) << value;
  EXPECT_EQ(MonitorNames::kelvin(5), 6500);
  EXPECT_EQ(MonitorNames::kelvin(3), 4000);
  EXPECT_EQ(MonitorNames::kelvin(10), 11500);
  // Presets whose name carries no temperature must give an empty result.
  EXPECT_FALSE(MonitorNames::kelvin(2));
  EXPECT_FALSE(MonitorNames::kelvin(11));
}

}  // namespace
}  // namespace tarnivox
