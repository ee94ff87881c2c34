// The preset editor's mode picker: which group and rate it selects, what it lists, and what a
// choice stores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>

#include "../PageTestValues.hpp"
#include "Screens/MainWindow/Presets/ModePicker.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;

using pages_test::mode;

// The list must not be empty, because front() of an empty vector is undefined. The group takes its
// size and HiDPI flag from the first mode alone, so all modes passed together should share them.
// Braced initializers run left to right, so `first`, a reference into `modes`, is read before the
// vector is moved from.
ResolutionGroup group(std::vector<DisplayMode> modes) {
  const auto& first = modes.front();
  return {first.width, first.height, first.isHiDPI(), std::move(modes)};
}

// Keeps the order of the rates, so ElementsAre on the result checks the sorting as well as the
// values.
std::vector<std::int64_t> keys(const std::vector<ModePicker::Rate>& rates) {
  std::vector<std::int64_t> result;
  for (const auto& rate : rates) result.push_back(rate.key);
  return result;
}

// Flattens sections and choices into one list. The "# " prefix is what lets an expectation tell a
// section heading from a choice with the same text.
std::vector<QString> texts(const std::vector<ModePicker::Item>& items) {
  std::vector<QString> result;
  for (const auto& item : items) result.push_back(item.isSection ? "# " + item.text : item.text);
  return result;
}

TEST(ModePicker, LabelsAStoredModeByItsPointsAndMarksHiDPI) {
  // 3024 pixels across 1512 points makes this mode HiDPI. The 120 Hz rate has no part in the
  // label.
  EXPECT_EQ(ModePicker::label(SavedMode(1512, 982, 3024, 1964, 120)), QStringLiteral("1512×982 HiDPI"));
  EXPECT_EQ(ModePicker::label(SavedMode(1512, 982, 1512, 982, 60)), QStringLiteral("1512×982"));
  EXPECT_EQ(ModePicker::label(SavedMode(1920, 1080, 1920, 1080, 60)), QStringLiteral("1920×1080"));
}

TEST(ModePicker, ListsEachRefreshKeyOnceAndNoneWithoutARate) {
  // Keys are hundredths of a hertz: 60 gives 6000 and 59.94 gives 5994. 60.001 also comes to 6000
  // and is dropped as a repeat, and the mode with rate 0 gives no entry.
  const std::vector groups{group({mode(1, 1920, 1080, 1920, 60), mode(2, 1920, 1080, 1920, 59.94),
                                  mode(3, 1920, 1080, 1920, 0), mode(4, 1920, 1080, 1920, 60.001)})};
  const SavedMode bound(1920, 1080, 1920, 1080, 60);
  EXPECT_THAT(keys(ModePicker::rates(bound, groups)), ElementsAre(6000, 5994));
  EXPECT_EQ(ModePicker::rates(bound, groups).front().text, QStringLiteral("60 Гц"));
}

TEST(ModePicker, SelectsTheNearestRateAndShowsNoPickerForOneRate) {
  const std::vector groups{group({mode(1, 1920, 1080, 1920, 60), mode(2, 1920, 1080, 1920, 50)}),
                           group({mode(3, 1280, 720, 1280, 60)})};
  // 59.95 is 0.05 away from 60 and 9.95 away from 50, so key 6000 is selected although no mode has
  // that exact rate.
  EXPECT_EQ(ModePicker::selectedRate(SavedMode(1920, 1080, 1920, 1080, 59.95), groups), 6000);
  EXPECT_EQ(ModePicker::selectedRate(SavedMode(1920, 1080, 1920, 1080, 50.2), groups), 5000);
  EXPECT_TRUE(ModePicker::rates(SavedMode(1280, 720, 1280, 720, 60), groups).empty());
  // A rate chosen stores that mode.
  EXPECT_EQ(ModePicker::choosingRate(SavedMode(1920, 1080, 1920, 1080, 60), groups, 5000),
            SavedMode(1920, 1080, 1920, 1080, 50));
  // No mode of the group has key 7500, so there is nothing to store and the answer is nullopt.
  EXPECT_EQ(ModePicker::choosingRate(SavedMode(1920, 1080, 1920, 1080, 60), groups, 7500), std::nullopt);
}

TEST(ModePicker, AStoredModeNoGroupHoldsShowsFirstSelectedWithoutRates) {
  const std::vector groups{group({mode(1, 1920, 1080, 1920, 60), mode(2, 1920, 1080, 1920, 50)})};
  const SavedMode gone(2560, 1440, 2560, 1440, 60);
  const auto items = ModePicker::resolutionItems(gone, groups, std::nullopt);
  ASSERT_FALSE(items.empty());
  // The extra item carries an empty tag, the same value selectedTag returns for a mode outside the
  // groups. That match is what makes the item the selected one.
  EXPECT_EQ(items.front(), (ModePicker::Item{QStringLiteral("2560×1440"), QString()}));
  EXPECT_EQ(ModePicker::selectedTag(gone, groups), QString());
  EXPECT_TRUE(ModePicker::rates(gone, groups).empty());

  ModePicker picker(gone, groups, std::nullopt, {});
  EXPECT_EQ(picker.resolutionPicker()->currentText(), QStringLiteral("2560×1440"));
  EXPECT_EQ(picker.ratePicker(), nullptr);
  // With no groups at all only that item is there.
  EXPECT_THAT(texts(ModePicker::resolutionItems(gone, {}, std::nullopt)), ElementsAre(QStringLiteral("2560×1440")));
}

TEST(ModePicker, ListsHiDPIBeforePlainAndMarksOnlyTheCurrentGroup) {
  const std::vector groups{group({mode(1, 1920, 1080, 1920, 60)}), group({mode(2, 1512, 982, 3024, 120)}),
                           group({mode(3, 1512, 982, 1512, 60)})};
  const auto current = mode(3, 1512, 982, 1512, 60);
  // The plain 1920×1080 group comes first in the input, yet the HiDPI section leads. Both 1512×982
  // groups have the same size in points; only the plain one holds the current mode, so the mark
  // must not go by size alone.
  EXPECT_THAT(texts(ModePicker::resolutionItems(SavedMode(groups[0].modes[0]), groups, current)),
              ElementsAre(QStringLiteral("# Чёткие (HiDPI)"), QStringLiteral("1512×982"),
                          QStringLiteral("# Обычные"), QStringLiteral("1920×1080"),
                          QStringLiteral("1512×982 — сейчас")));
  ModePicker picker(SavedMode(groups[2].modes[0]), groups, current, {});
  testing::renderViews(picker, "mode-picker");
  // Without HiDPI groups only "Обычные"; without a current mode nothing carries the mark.
  EXPECT_THAT(texts(ModePicker::resolutionItems(SavedMode(groups[0].modes[0]), {groups[0]}, std::nullopt)),
              ElementsAre(QStringLiteral("# Обычные"), QStringLiteral("1920×1080")));
}

TEST(ModePicker, AnotherGroupKeepsTheRateWithinHalfAHertzElseTakesItsFirstMode) {
  const std::vector groups{group({mode(1, 1920, 1080, 1920, 60), mode(2, 1920, 1080, 1920, 50)}),
                           group({mode(3, 1280, 720, 1280, 75), mode(4, 1280, 720, 1280, 50.3)}),
                           group({mode(5, 1024, 768, 1024, 75), mode(6, 1024, 768, 1024, 60)})};
  const SavedMode at50(1920, 1080, 1920, 1080, 50);
  // 50.3 is 0.3 Hz from the stored 50, so the second mode is taken and not the first one at 75.
  EXPECT_EQ(ModePicker::choosingGroup(at50, groups, QStringLiteral("1280x720")), SavedMode(groups[1].modes[1]));
  // The closest rate here is 60, a full 10 Hz from 50, so the choice falls back to the group's
  // first mode, 75 Hz.
  EXPECT_EQ(ModePicker::choosingGroup(at50, groups, QStringLiteral("1024x768")), SavedMode(groups[2].modes[0]));
  EXPECT_EQ(ModePicker::choosingGroup(at50, groups, QStringLiteral("800x600")), std::nullopt);

  std::optional<SavedMode> stored;
  ModePicker picker(at50, groups, std::nullopt, [&](const SavedMode& chosen) { stored = chosen; });
  auto* resolution = picker.resolutionPicker();
  // QComboBox emits activated only for a user's choice, not when code sets the index, so the
  // signal is raised by hand. findData turns the tag into the row's index.
  resolution->activated(resolution->findData(QStringLiteral("1280x720")));
  EXPECT_EQ(stored, SavedMode(groups[1].modes[1]));
  // The chosen group has two rates, 75 and 50.3, so a rate picker must exist here; the assert also
  // guards the dereference that follows.
  ASSERT_NE(picker.ratePicker(), nullptr);
  EXPECT_EQ(picker.ratePicker()->currentText(), QStringLiteral("50 Гц"));
}

}  // namespace
}  // namespace tarnivox
