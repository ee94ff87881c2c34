// The one-line description of what a preset sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/Preset/Preset.hpp"

namespace tarnivox {
namespace {

// Takes a plain function pointer, so only lambdas without captures can be passed.
DisplaySettings with(void (*set)(DisplaySettings&)) {
  DisplaySettings settings;
  set(settings);
  return settings;
}

Preset presetOf(const std::vector<DisplaySettings>& entries) {
  Preset preset;
  preset.name = "P";
  int key = 0;
  // Numbered keys keep the entries apart even when their settings are equal, so each one stands
  // for its own display in the count.
  for (const auto& entry : entries) preset.displays["key-" + std::to_string(++key)] = entry;
  return preset;
}

// One row of the table: the label shown on failure, one settings value per display, and the exact
// summary expected.
struct SummaryCase {
  const char* what;
  std::vector<DisplaySettings> displays;
  const char* summary;
};

// The kinds appear in a fixed order whichever display sets them, and a display without settings is
// not counted. Studio or blackout switched off is left out when another kind is named, but its
// display still counts: brightness plus blackout off gives two displays and brightness alone.
TEST(PresetSummary, NamesTheDisplaysAndEachKindOfSetting) {
  const auto modeAndBrightness = with([](DisplaySettings& s) {
    s.mode = SavedMode(2560, 1440, 2560, 1440, 60);
    s.brightness = 0.5f;
  });
  // Unlike studio and blackout, HiDPI is named even when it is off and other settings are present.
  const auto hiDPIOff = with([](DisplaySettings& s) { s.hiDPI = false; });
  const auto blackoutOff = with([](DisplaySettings& s) { s.blackout = false; });
  const auto blackoutOn = with([](DisplaySettings& s) { s.blackout = true; });
  const auto studioOff = with([](DisplaySettings& s) { s.studio = false; });
  const auto studioOn = with([](DisplaySettings& s) { s.studio = true; });
  const auto brightnessStudioOff = with([](DisplaySettings& s) {
    s.brightness = 0.3f;
    s.studio = false;
  });
  // With nothing but these two, studio off is named and blackout off is not, so the summary still
  // says something about the preset.
  const auto studioAndBlackoutOff = with([](DisplaySettings& s) {
    s.studio = false;
    s.blackout = false;
  });
  const auto everything = with([](DisplaySettings& s) {
    s.mode = SavedMode(1920, 1080, 1920, 1080, 60);
    s.brightness = 1;
    s.hiDPI = true;
    // Zero is a set value, so the extra brightness is expected in the summary.
    s.xdrBoost = 0;
    s.referenceMode = 2;
    s.studio = true;
    s.blackout = true;
  });
  const auto brightness = with([](DisplaySettings& s) { s.brightness = 0.5f; });

  const std::vector<SummaryCase> cases = {
      {"no displays", {}, "Пустой: ничего не меняет"},
      {"only empty entries", {DisplaySettings(), DisplaySettings()}, "Пустой: ничего не меняет"},
      {"mode and brightness, HiDPI off", {modeAndBrightness, hiDPIOff}, "2 экрана · разрешение · яркость · HiDPI"},
      {"an empty entry is not counted", {DisplaySettings(), brightness}, "1 экран · яркость"},
      {"blackout off alone", {blackoutOff}, "1 экран · погашение экрана"},
      {"blackout on beside brightness", {brightness, blackoutOn}, "2 экрана · яркость · погашение экрана"},
      {"blackout off beside brightness", {brightness, blackoutOff}, "2 экрана · яркость"},
      {"brightness with the studio off", {brightnessStudioOff}, "1 экран · яркость"},
      {"the studio off alone", {studioOff}, "1 экран · студия"},
      {"the studio on beside brightness", {brightness, studioOn}, "2 экрана · яркость · студия"},
      {"studio and blackout off", {studioAndBlackoutOff}, "1 экран · студия"},
      {"everything", {everything}, "1 экран · разрешение · яркость · HiDPI · экстра-яркость · эталонный режим · студия · погашение экрана"},
  };
  for (const auto& c : cases) EXPECT_EQ(presetOf(c.displays).summary(), c.summary) << c.what;
}

TEST(PresetSummary, CountsDisplaysWithRussianPluralForms) {
  const auto brightness = with([](DisplaySettings& s) { s.brightness = 0.5f; });
  // The form depends on the last digit, except that counts ending in 11 to 14 take the form used
  // for 5. So 112 goes with 12, while 122 goes with 22 and 2. The values above 100 catch code that
  // compares the whole count with 11 to 14 instead of its last two digits.
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {1, "1 экран"},    {2, "2 экрана"},   {4, "4 экрана"},   {5, "5 экранов"},   {11, "11 экранов"},
      {12, "12 экранов"}, {14, "14 экранов"}, {21, "21 экран"},  {22, "22 экрана"},  {25, "25 экранов"},
      {101, "101 экран"}, {111, "111 экранов"}, {112, "112 экранов"}, {122, "122 экрана"},
  };
  // The setting is named once however many displays share it.
  for (const auto& [count, text] : cases)
    EXPECT_EQ(presetOf(std::vector<DisplaySettings>(count, brightness)).summary(), text + " · яркость") << count;
}

}  // namespace
}  // namespace tarnivox
