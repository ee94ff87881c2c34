// The preset editor's state: sections, summaries, previews, inclusion, and the field tiles'
// rules for which tiles show, what they start from and what a toggle stores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../PageTestValues.hpp"
#include "Screens/MainWindow/Presets/PresetEditorState.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;
using Control = PresetTile::Control;

using pages_test::kPanel;
using pages_test::kMonitor;
using pages_test::mode;
using pages_test::brightness;

// Only the id, the name and the current mode vary between tests. The flags stay false, and the
// name is passed in both places that take one.
Display display(DisplayID id, const std::string& name, std::optional<DisplayMode> current = std::nullopt) {
  return Display(id, name, false, current, false, name, false, false);
}

// Every call draws a new random id, so two presets made here never compare as the same one even
// with equal displays.
Preset preset(std::map<std::string, DisplaySettings> displays) {
  return {Uuid::random(), "Работа", std::move(displays)};
}

// Keeps the order of the tiles, which the tile order test depends on.
std::vector<PresetField> fields(const std::vector<PresetTile>& tiles) {
  std::vector<PresetField> result;
  for (const auto& tile : tiles) result.push_back(tile.field);
  return result;
}

// By value: the tiles are often a temporary list.
std::optional<PresetTile> find(const std::vector<PresetTile>& tiles, PresetField field) {
  // The first match wins. An empty result means that no tile is shown for the field, which is
  // different from a tile that is shown but not included.
  for (const auto& tile : tiles)
    if (tile.field == field) return tile;
  return std::nullopt;
}

TEST(PresetEditorState, PreviewDimsForBlackoutAndBrightness) {
  DisplaySettings blackout;
  blackout.blackout = true;
  blackout.brightness = 0.2f;
  // Blackout takes precedence: a brightness of 0.2 alone gives 0.6, but with blackout set the
  // preview is fully dark at 1.0.
  EXPECT_EQ(PresetEditorState::dim(&blackout), 1.0);
  const auto dimmed = brightness(0.2f);
  // A level of 0.2 dims by 0.6 and not by 0.8, so the dimming is not simply one minus the level.
  // The tolerance is there because 0.2f has no exact binary form.
  EXPECT_NEAR(PresetEditorState::dim(&dimmed), 0.6, 1e-6);
  const DisplaySettings none;
  EXPECT_EQ(PresetEditorState::dim(&none), 0.0);
  // A null pointer stands for a display without settings and gives no dimming, the same as
  // settings with no field set.
  EXPECT_EQ(PresetEditorState::dim(nullptr), 0.0);
}

TEST(PresetEditorState, SummariesCountTheFieldsSet) {
  // All three fields hold an "off" value, yet each one counts as set. The summary must test
  // whether a field is present, not whether it is true or above zero; otherwise it would read 0
  // here and not 3.
  DisplaySettings offs;
  offs.hiDPI = false;
  offs.xdrBoost = 0.0f;
  offs.blackout = false;
  const DisplaySettings empty;
  // Being disconnected is decided first, so the three stored fields do not show in this summary.
  EXPECT_EQ(PresetEditorState::summary(false, &offs), QStringLiteral("не подключён"));
  EXPECT_EQ(PresetEditorState::summary(true, nullptr), QStringLiteral("Пресет не трогает этот экран"));
  // Settings that exist but are empty differ from a null pointer: the display is part of the
  // preset and the count is 0.
  EXPECT_EQ(PresetEditorState::summary(true, &empty), QStringLiteral("Настроек в пресете: 0"));
  EXPECT_EQ(PresetEditorState::summary(true, &offs), QStringLiteral("Настроек в пресете: 3"));
}

TEST(PresetEditorState, SavesTheTrimmedNameAndNeedsOne) {
  PresetEditorState state(preset({}));
  state.name = QStringLiteral("  Дом  ");
  EXPECT_TRUE(state.canSave());
  EXPECT_EQ(state.saved().name, "Дом");
  // The id survives saving, so the result is still the same preset under a new name.
  EXPECT_EQ(state.saved().id, state.original.id);
  // Spaces, a newline and a tab all trim to nothing. The blank value is streamed into the failure
  // message to show which case broke.
  for (const auto* blank : {"", "   ", " \n\t "}) {
    state.name = QString::fromUtf8(blank);
    EXPECT_FALSE(state.canSave()) << blank;
  }
}

TEST(PresetEditorState, OnlineSectionsSkipBackingsTilesAndRepeatedKeys) {
  const std::vector list{display(1, "A"), display(2, "B"), display(3, "Backing"), display(4, "Tile")};
  // The first callback maps a display to its key and the second says which displays to leave out.
  // Displays 1 and 2 share the key "same", so the earlier one, A, is kept; 3 and 4 are skipped.
  // One section remains out of four displays.
  const auto online = PresetEditorState::online(
      list, [](DisplayID id) { return id == 2 ? std::string("same") : id == 1 ? "same" : std::to_string(id); },
      [](DisplayID id) { return id == 3 || id == 4; });
  ASSERT_EQ(online.size(), 1u);
  EXPECT_EQ(online.front().first, "same");
  EXPECT_EQ(online.front().second.name(), "A");
}

TEST(PresetEditorState, OfflineKeysSortByTitleAndUnknownOnesReadAlike) {
  PresetEditorState state(preset({{"k1", brightness(0.1f)}, {"k2", brightness(0.2f)}, {"k3", brightness(0.3f)},
                                  {kPanel, brightness(0.4f)}}));
  // This key is in the edited displays but not in the original preset, so offlineKeys has to read
  // the edited map to list it.
  state.displays["k4"] = {};  // included during the edit
  const std::map<std::string, std::string> names{{"k1", "Zeta"}, {"k2", "Alpha"}, {"k4", "alpha"}};
  // kPanel is passed as connected and drops out. The rest sort by title with case counting:
  // "Alpha" (k2), "Zeta" (k1), then "alpha" (k4), since capital letters come before small ones. k3
  // has no name, and its Cyrillic fallback title sorts after the Latin ones.
  EXPECT_THAT(state.offlineKeys({kPanel}, &names), ElementsAre("k2", "k1", "k4", "k3"));
  EXPECT_EQ(PresetEditorState::title("k3", &names), QStringLiteral("Неизвестный экран"));
  EXPECT_EQ(PresetEditorState::title("k1", nullptr), QStringLiteral("Неизвестный экран"));
  // Without names every title is the same, and all keys are still there.
  EXPECT_EQ(state.offlineKeys({kPanel}, nullptr).size(), 4u);
}

TEST(PresetEditorState, ExcludingAndIncludingAgainBringsTheStoredSettingsBack) {
  PresetEditorState state(preset({{kPanel, brightness(0.3f)}}));
  // The edit to 0.9 comes before the exclusion, so the test can tell the stored value from the
  // last edited one.
  state.write(kPanel, PresetField::brightness, brightness(0.9f));
  state.toggleInclusion(kPanel);
  EXPECT_FALSE(state.isIncluded(kPanel));
  state.toggleInclusion(kPanel);
  // The stored 0.3 returns and the edit is gone. at() throws for a missing key, while operator[]
  // would quietly create an empty entry.
  EXPECT_EQ(state.displays.at(kPanel), brightness(0.3f));
  // A display the preset never had starts empty.
  state.toggleInclusion(kMonitor);
  EXPECT_EQ(state.displays.at(kMonitor), DisplaySettings());
}

TEST(PresetEditorState, BrightnessStartsFromCurrentThenStoredThenHalf) {
  const auto panel = display(1, "Panel");
  struct Case {
    std::optional<float> current, stored;
    float expected;
  };
  // The three cases walk down the order of sources. A current level of 0.75 beats the stored 0.3,
  // without a current level the stored 0.3 is used, and with neither the start is 0.5.
  for (const auto& c : {Case{0.75f, 0.3f, 0.75f}, Case{std::nullopt, 0.3f, 0.3f}, Case{std::nullopt, std::nullopt, 0.5f}}) {
    DisplaySettings stored;
    stored.brightness = c.stored;
    // The state is built while the preset still holds the field. Clearing it afterwards touches
    // only the edited displays, so the stored level remains available as a starting value.
    PresetEditorState state(preset({{kPanel, stored}}));
    if (c.current) state.current[kPanel] = brightness(*c.current);
    // Left out first, so the tile offers to include it.
    clearField(PresetField::brightness, state.displays[kPanel]);
    const auto tiles = state.offlineTiles(kPanel);
    const auto tile = find(tiles, PresetField::brightness);
    ASSERT_NE(tile, std::nullopt);
    EXPECT_FALSE(tile->isIncluded);
    EXPECT_TRUE(tile->canInclude);
    state.toggle(kPanel, *tile);
    EXPECT_EQ(state.displays[kPanel].brightness, c.expected);
    // Edited, excluded and included again: the start value, not the edit.
    state.write(kPanel, PresetField::brightness, brightness(0.1f));
    // The tiles are listed again before each toggle, because a tile is a copy that carries
    // isIncluded and its start value as they were when the list was made.
    state.toggle(kPanel, *find(state.offlineTiles(kPanel), PresetField::brightness));
    EXPECT_EQ(state.displays[kPanel].brightness, std::nullopt);
    state.toggle(kPanel, *find(state.offlineTiles(kPanel), PresetField::brightness));
    EXPECT_EQ(state.displays[kPanel].brightness, c.expected);
  }
}

TEST(PresetEditorState, AConnectedDisplayWithoutALevelHasNoBrightnessTileAnOfflineKeyAlways) {
  PresetEditorState state(preset({}));
  // Gives the panel an empty entry, so the missing tile below is due to the missing level and not
  // to the display being left out of the preset.
  state.toggleInclusion(kPanel);
  const auto online = state.onlineTiles(kPanel, display(1, "Panel"), {});
  EXPECT_EQ(find(online, PresetField::brightness), std::nullopt);
  // A key that is not connected cannot report a level, so its tile shows regardless and can start
  // from the stored value or from 0.5.
  EXPECT_NE(find(state.offlineTiles(kPanel), PresetField::brightness), std::nullopt);
  state.current[kPanel] = brightness(0.4f);
  EXPECT_NE(find(state.onlineTiles(kPanel, display(1, "Panel"), {}), PresetField::brightness), std::nullopt);
}

TEST(PresetEditorState, WithoutAnEntryTogglesAndWritesChangeNothing) {
  PresetEditorState state(preset({}));
  // With a current level there is a value that could be written. What stops the write is only that
  // the preset has no entry for the panel.
  state.current[kPanel] = brightness(0.4f);
  const auto tiles = state.offlineTiles(kPanel);
  state.toggle(kPanel, *find(tiles, PresetField::brightness));
  state.write(kPanel, PresetField::brightness, brightness(0.2f));
  // An empty map also proves that neither call created an entry by looking one up.
  EXPECT_TRUE(state.displays.empty());
}

TEST(PresetEditorState, ExtraBrightnessIncludesOffAndTheModelsFactorLater) {
  PresetDisplayFacts facts;
  // The display is given both the model and the capability. With default facts, as further down,
  // no tile appears unless a factor is stored.
  facts.hasXDRModel = true;
  facts.xdrCapable = true;
  PresetEditorState state(preset({{kPanel, {}}}));
  auto tiles = state.onlineTiles(kPanel, display(1, "Panel"), facts);
  const auto boost = find(tiles, PresetField::xdrBoost);
  ASSERT_NE(boost, std::nullopt);
  EXPECT_EQ(boost->control, Control::boost);
  state.toggle(kPanel, *boost);
  // Including the field starts at 0, which means off, so adding the tile to a preset does not
  // itself raise the brightness.
  EXPECT_EQ(state.displays[kPanel].xdrBoost, 0.0f);
  // Not capable and not stored: no tile; stored: a tile even without the model.
  PresetEditorState plain(preset({{kPanel, {}}}));
  EXPECT_EQ(find(plain.onlineTiles(kPanel, display(1, "Panel"), {}), PresetField::xdrBoost), std::nullopt);
  // A stored factor alone is enough for a tile, so a setting already in the preset can still be
  // seen and removed on a display that does not offer it.
  plain.displays[kPanel].xdrBoost = 1.5f;
  EXPECT_NE(find(plain.onlineTiles(kPanel, display(1, "Panel"), {}), PresetField::xdrBoost), std::nullopt);
}

TEST(PresetEditorState, ReferenceModeTileVariants) {
  const auto panel = display(1, "Panel");
  DisplaySettings stored;
  // Index 7 is in neither list used below, yet the picker still appears: the control depends on
  // whether there is a list, not on whether it holds the stored mode.
  stored.referenceMode = 7;
  PresetEditorState state(preset({{kPanel, stored}}));
  PresetDisplayFacts facts;
  facts.referenceModes = std::vector{ReferenceMode(1, "sRGB"), ReferenceMode(2, "P3")};
  EXPECT_EQ(find(state.onlineTiles(kPanel, panel, facts), PresetField::referenceMode)->control, Control::referencePicker);
  // Without the model's entry the stored index is shown as text; without either, no tile.
  EXPECT_EQ(find(state.onlineTiles(kPanel, panel, {}), PresetField::referenceMode)->control, Control::referenceText);
  PresetEditorState none(preset({{kPanel, {}}}));
  EXPECT_EQ(find(none.onlineTiles(kPanel, panel, {}), PresetField::referenceMode), std::nullopt);
  // An empty list: a tile that cannot be included while nothing holds a reference mode.
  facts.referenceModes = std::vector<ReferenceMode>();
  // An empty list is not the same as the unset default, which gave no tile just above. Here the
  // tile is shown, but there is no first mode to start from, so it cannot be included.
  const auto empty = find(none.onlineTiles(kPanel, panel, facts), PresetField::referenceMode);
  ASSERT_NE(empty, std::nullopt);
  EXPECT_FALSE(empty->canInclude);
  // With a list, a new inclusion starts at its first mode.
  facts.referenceModes = std::vector{ReferenceMode(4, "HDR")};
  none.toggle(kPanel, *find(none.onlineTiles(kPanel, panel, facts), PresetField::referenceMode));
  // The start value is the index of the first mode, 4, and not its position in the list, which
  // would be 0.
  EXPECT_EQ(none.displays[kPanel].referenceMode, 4);
}

TEST(PresetEditorState, ResolutionTileWithoutABackingShowsTheNoteAndOnlyRemoves) {
  DisplaySettings stored;
  // HiDPI is to be on, but the facts hold no backing display. The modes to choose from would be
  // the backing's, so the display's own group is not offered and the tile shows text with a note.
  stored.hiDPI = true;
  stored.mode = SavedMode(1280, 800, 2560, 1600, 60);
  PresetEditorState state(preset({{kPanel, stored}}));
  PresetDisplayFacts facts;
  facts.hasHiDPIModel = true;
  facts.groups = {ResolutionGroup{2560, 1600, false, {mode(1, 2560, 1600, 2560, 60)}}};
  const auto tiles = state.onlineTiles(kPanel, display(1, "Panel"), facts);
  // A reference is fine here because the named list outlives it. Where front() is called on a
  // temporary list, the result is copied instead.
  const auto& modeTile = tiles.front();
  EXPECT_EQ(modeTile.field, PresetField::mode);
  EXPECT_EQ(modeTile.control, Control::modeText);
  EXPECT_EQ(modeTile.note, QStringLiteral("Включите HiDPI на экране, чтобы выбрать"));
  // The tile is already included, so it must stay operable for the stored mode to be removed.
  EXPECT_TRUE(modeTile.canInclude);
  state.toggle(kPanel, modeTile);
  EXPECT_EQ(state.displays[kPanel].mode, std::nullopt);
  // Removed, it cannot be added again.
  const auto again = state.onlineTiles(kPanel, display(1, "Panel"), facts).front();
  // The removal left hiDPI stored as true and there is still no backing, so there is no list from
  // which a mode could start.
  EXPECT_FALSE(again.canInclude);
}

TEST(PresetEditorState, ResolutionTileStartsAtTheCurrentModeOfItsTarget) {
  const auto current = mode(2, 1920, 1080, 1920, 60);
  // The current mode sits in the second group on purpose: a start value that just took the first
  // mode of the first group would give 2560×1440 and fail.
  const std::vector groups{ResolutionGroup{2560, 1440, false, {mode(1, 2560, 1440, 2560, 60)}},
                           ResolutionGroup{1920, 1080, false, {current}}};
  PresetEditorState state(preset({{kMonitor, {}}}));
  PresetDisplayFacts facts;
  facts.groups = groups;
  const auto listed = state.onlineTiles(kMonitor, display(2, "Monitor", current), facts).front();
  EXPECT_EQ(listed.control, Control::modePicker);
  EXPECT_EQ(listed.start.mode, SavedMode(current));
  // A current mode no group has: the first mode of the first group.
  const auto unlisted = state.onlineTiles(kMonitor, display(2, "Monitor", mode(9, 800, 600, 800, 60)), facts).front();
  // 800×600 is in neither group, so the start falls back to 2560×1440 at 60 Hz.
  EXPECT_EQ(unlisted.start.mode, SavedMode(groups[0].modes[0]));
  // HiDPI to be on: the backing's groups.
  state.displays[kMonitor].hiDPI = true;
  // From here the mode tile works on the backing, id 9, and its groups. The monitor's own groups
  // stay in the facts but no longer count.
  facts.backing = display(9, "Backing", mode(5, 1280, 720, 2560, 60));
  facts.backingGroups = {ResolutionGroup{1280, 720, true, {mode(5, 1280, 720, 2560, 60)}}};
  const auto backed = state.onlineTiles(kMonitor, display(2, "Monitor", current), facts).front();
  EXPECT_EQ(backed.modeTarget->id(), 9u);
  // The start is the backing's current mode, 1280×720 on 2560 pixels, although the monitor itself
  // runs at 1920×1080.
  EXPECT_EQ(backed.start.mode, SavedMode(facts.backingGroups[0].modes[0]));
}

TEST(PresetEditorState, TileOrderOnlineAndOffline) {
  // Every fact that can bring up a tile is set, so the expectation covers the complete online
  // order in one list.
  PresetDisplayFacts facts;
  facts.hasHiDPIModel = true;
  facts.offersHiDPI = true;
  facts.hasXDRModel = true;
  facts.xdrCapable = true;
  facts.referenceModes = std::vector{ReferenceMode(1, "sRGB")};
  facts.studioTarget = true;
  PresetEditorState state(preset({{kPanel, brightness(0.5f)}}));
  EXPECT_THAT(fields(state.onlineTiles(kPanel, display(1, "Panel"), facts)),
              ElementsAre(PresetField::mode, PresetField::brightness, PresetField::hiDPI, PresetField::xdrBoost,
                          PresetField::referenceMode, PresetField::studio, PresetField::blackout));
  DisplaySettings stored;
  stored.xdrBoost = 1.25f;
  stored.studio = true;
  PresetEditorState offline(preset({{kMonitor, stored}}));
  const auto tiles = offline.offlineTiles(kMonitor);
  // Brightness and blackout are listed although neither is stored. Mode, HiDPI and reference mode
  // are not stored either, and they get no tile for a display that is not connected.
  EXPECT_THAT(fields(tiles), ElementsAre(PresetField::brightness, PresetField::xdrBoost, PresetField::studio,
                                         PresetField::blackout));
  // For a key that is not connected the factor is shown as text, where the online tile has the
  // boost control.
  EXPECT_EQ(find(tiles, PresetField::xdrBoost)->control, Control::boostText);
}

}  // namespace
}  // namespace tarnivox
