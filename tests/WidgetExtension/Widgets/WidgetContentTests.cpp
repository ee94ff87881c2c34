/*
 * Checks how a snapshot is turned into what the two widgets draw: brightness rows with a formatted
 * percentage, and preset tiles. Rows and tiles also build the intents for their buttons, and these
 * must name the display or preset by its identifier. The content is computed from the snapshot,
 * with the default locale deciding how percentages are written, so the fixture fixes that locale
 * for each test.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "WidgetExtension/WidgetContent.hpp"

namespace tarnivox {
namespace {

// Russian formatting puts a no-break space between number and sign; an ordinary space would not
// compare equal.
QString percent(int value) { return QString::number(value) + QChar(0x00A0) + "%"; }

// Takes a single digit only: two would make the last group too long, and the parse result is
// dereferenced unchecked.
Uuid presetID(int n) { return *Uuid::parse("00000000-0000-4000-8000-00000000000" + std::to_string(n)); }

// Displays A 0.2, B without brightness, C 0.5 blacked out, D 0.9; presets P1…P7, P7 active.
WidgetSnapshot crowded() {
  WidgetSnapshot snapshot;
  snapshot.displays = {{"key-a", "A", 0.2, false},
                       {"key-b", "B", std::nullopt, false},
                       {"key-c", "C", 0.5, true},
                       {"key-d", "D", 0.9, false}};
  for (int n = 1; n <= 7; ++n) snapshot.presets.push_back({presetID(n), "P" + std::to_string(n)});
  snapshot.activePresetID = presetID(7);
  return snapshot;
}

class WidgetContentTest : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
  // The default locale is shared by the whole process, so it is put back for the tests that
  // follow.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(WidgetContentTest, RowsAreEveryDisplayWithALevelInSnapshotOrder) {
  const auto content = BrightnessContent::of(crowded());
  // B has no brightness and drops out, so D moves up to index 2. C keeps its row although it is
  // blacked out.
  ASSERT_EQ(content.rows.size(), 3u);
  EXPECT_EQ(content.rows[0].display, (WidgetDisplayEntity{"key-a", "A"}));
  EXPECT_EQ(content.rows[0].percent, percent(20));
  EXPECT_DOUBLE_EQ(content.rows[0].level, 0.2);
  EXPECT_EQ(content.rows[1].display, (WidgetDisplayEntity{"key-c", "C"}));
  EXPECT_EQ(content.rows[1].percent, percent(50));
  EXPECT_EQ(content.rows[2].display, (WidgetDisplayEntity{"key-d", "D"}));
  EXPECT_EQ(content.rows[2].percent, percent(90));
}

// Three outputs of an X server as the application lists them: the two monitors of one model
// report the same EDID, so they share name and hardware key; each still has its row.
TEST_F(WidgetContentTest, ThreeOutputsTwoOfThemAliveGiveThreeRows) {
  WidgetSnapshot snapshot;
  snapshot.displays = {{"0-0-2164331969", "DUMMY0", 1.0, false},
                       {"4268-41151-0", "DELL U2720Q", 0.4, false},
                       {"4268-41151-0", "DELL U2720Q", 0.7, false}};
  const auto rows = BrightnessContent::of(snapshot).rows;
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The twins differ only in their levels, 0.4 and 0.7, so looking a level up by key would give
    // one of them the other's value.
    EXPECT_EQ(rows[i].display.id, snapshot.displays[i].id) << i;
    EXPECT_EQ(rows[i].display.name, snapshot.displays[i].name) << i;
    EXPECT_DOUBLE_EQ(rows[i].level, *snapshot.displays[i].brightness) << i;
  }
}

TEST_F(WidgetContentTest, LevelsAtTheEndsReadAsTheyAre) {
  struct Case {
    double level;
    int shown;
  };
  // Zero is a level like any other and must not be taken for a display without brightness.
  for (const auto& [level, shown] : {Case{0, 0}, Case{1, 100}, Case{0.45, 45}}) {
    WidgetSnapshot snapshot;
    snapshot.displays = {{"key", "Экран", level, false}};
    const auto rows = BrightnessContent::of(snapshot).rows;
    ASSERT_EQ(rows.size(), 1u) << level;
    EXPECT_EQ(rows[0].percent, percent(shown)) << level;
    EXPECT_DOUBLE_EQ(rows[0].level, level);
  }
}

TEST_F(WidgetContentTest, StepButtonsCarryTheHardwareKeyEvenWhenNamesAreShared) {
  WidgetSnapshot snapshot;
  snapshot.displays = {{"key-1", "DELL", 0.3, false}, {"key-2", "DELL", 0.6, false}};
  const auto rows = BrightnessContent::of(snapshot).rows;
  ASSERT_EQ(rows.size(), 2u);
  // Asking for the step alternative throws if the intent is of another type. The result is copied,
  // so it stays valid after the temporary intent is gone.
  const auto down = std::get<WidgetIntent::StepBrightness>(rows[1].step(false).value());
  EXPECT_FALSE(down.up);
  EXPECT_EQ(down.display->id, "key-2");
  const auto up = std::get<WidgetIntent::StepBrightness>(rows[0].step(true).value());
  EXPECT_TRUE(up.up);
  EXPECT_EQ(up.display->id, "key-1");
}

// With P7 active the snapshot has an active preset, but its tile is the one cut off, so no tile is
// marked. With P2 active the tile at index 1 is.
TEST_F(WidgetContentTest, TilesAreTheFirstSixPresetsAndOnlyAnActiveOneAmongThemIsMarked) {
  struct Case {
    std::optional<int> active;
    std::optional<std::size_t> marked;
  };
  for (const auto& [active, marked] : {Case{7, std::nullopt}, Case{std::nullopt, std::nullopt}, Case{2, 1u}}) {
    auto snapshot = crowded();
    snapshot.activePresetID = active ? std::optional(presetID(*active)) : std::nullopt;
    const auto tiles = PresetsContent::of(snapshot).tiles;
    ASSERT_EQ(tiles.size(), 6u);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i].preset.name, "P" + std::to_string(i + 1));
      // Comparing an empty optional with an index is false for each tile, which covers the cases
      // where nothing may be marked.
      EXPECT_EQ(tiles[i].active, marked == i) << "tile " << i << " with P" << active.value_or(0) << " active";
    }
  }
}

TEST_F(WidgetContentTest, ATileAppliesItsPresetByIdentifier) {
  const auto tiles = PresetsContent::of(crowded()).tiles;
  const auto apply = std::get<WidgetIntent::ApplyPreset>(tiles[1].apply().value());
  // Tile 1 is the second preset, because tiles count from 0 and presets from 1.
  EXPECT_EQ(apply.preset->id, presetID(2));
}

TEST_F(WidgetContentTest, AnEmptySnapshotOrOneWithoutLevelsShowsNothing) {
  // Has a display but no level for it, so the list of rows ends up as empty as for a snapshot
  // without displays.
  WidgetSnapshot unlevelled;
  unlevelled.displays = {{"key", "Проектор", std::nullopt, false}};
  for (const auto& snapshot : {WidgetSnapshot{}, unlevelled}) {
    EXPECT_TRUE(BrightnessContent::of(snapshot).rows.empty());
    EXPECT_TRUE(PresetsContent::of(snapshot).tiles.empty());
  }
  EXPECT_EQ(BrightnessContent::emptyText, "Нет экранов с регулировкой яркости");
  EXPECT_EQ(PresetsContent::emptyTitle, "Нет пресетов");
  EXPECT_EQ(PresetsContent::emptyHint, "Сохраните пресет в «Пульте»");
}

}  // namespace
}  // namespace tarnivox
