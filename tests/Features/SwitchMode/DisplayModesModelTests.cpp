/*
 * Checks how a display's modes are grouped by size and density, how a display is switched to a
 * group, how pinned sizes are stored, and how several displays are brought to a similar scale. A
 * fake repository supplies the mode lists and records the switches it accepts, while a memory
 * store holds the pins. Tests fill these two first and then call model(), which creates the model
 * on first use. Groups exist only after a refresh of that display, so looking one up needs the
 * refresh first; aligning the scale does not.
 */
#include "Features/SwitchMode/DisplayModesModel.hpp"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"

namespace tarnivox {
namespace {

using testing::FakeDisplayRepository;

// The trailing true marks the mode as usable. The test of a display without usable modes passes
// false there, and the mode is then left out of the groups.
DisplayMode mode(std::int32_t id, std::int64_t width, std::int64_t height, std::int64_t pixelWidth,
                 std::int64_t pixelHeight, double rate) {
  return DisplayMode{id, width, height, pixelWidth, pixelHeight, rate, true};
}

// 1 = 2560×1440 at one pixel per point, 2 = 1920×1080 HiDPI, 3 = as 2 at 50 Hz, 4 = 1920×1080,
// 5 = 1280×720 HiDPI, 6 = a copy of 2.
const std::vector<DisplayMode> monitorModes = {
    mode(1, 2560, 1440, 2560, 1440, 60), mode(2, 1920, 1080, 3840, 2160, 60), mode(3, 1920, 1080, 3840, 2160, 50),
    mode(4, 1920, 1080, 1920, 1080, 60), mode(5, 1280, 720, 2560, 1440, 60),  mode(6, 1920, 1080, 3840, 2160, 60)};

// Pins are filed under this string and not under the display id, which lets a test give the same
// monitor a second id.
constexpr char monitorKey[] = "4268-16816-1112687436";

// Passing no mode stands for a display that does not report its current one, a case that select
// and alignScale both have to handle.
Display showing(DisplayID id, std::optional<DisplayMode> current) {
  return Display(id, "Monitor " + std::to_string(id), false, std::move(current), false, std::nullopt, false, false);
}

// The id must be in the list, since the result of the search is dereferenced at once. The
// reference points into the caller's vector, which therefore has to outlive it.
const DisplayMode& byID(const std::vector<DisplayMode>& modes, std::int32_t id) {
  return *std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.id == id; });
}

std::vector<std::string> ids(const std::vector<ResolutionGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& group : groups) out.push_back(group.id());
  return out;
}

class DisplayModesModelTest : public ::testing::Test {
 protected:
  // Only display 1 is set up for all tests; a test that needs more displays adds their lists
  // itself.
  void SetUp() override {
    repository.modeLists[1] = monitorModes;
    repository.hardwareKeys[1] = monitorKey;
  }

  // A model whose applied hook counts.
  DisplayModesModel& model() {
    // Creation waits for the first call so that a test can still change the store and the
    // repository. The test of stored pins relies on this, as it writes them before the model
    // exists.
    if (!model_) {
      model_ = std::make_unique<DisplayModesModel>(repository, defaults);
      model_->onApplied = [this] { ++applied; };
    }
    return *model_;
  }
  // The display must have been refreshed and must have a group with this id. The result refers to
  // the model's own list, so it should not be kept across a refresh that changes the groups.
  const ResolutionGroup& group(DisplayID display, const std::string& id) {
    const auto& groups = model().groups(display);
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const ResolutionGroup& g) { return g.id() == id; });
    EXPECT_NE(it, groups.end()) << id;
    return *it;
  }

  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  // Counts runs of the hook, whereas repository.applied lists the switches that reached the
  // repository. Comparing the two shows that the hook runs once for each successful switch.
  int applied = 0;

 private:
  // Declared last and so destroyed first, while the repository and the store it was built on still
  // exist.
  std::unique_ptr<DisplayModesModel> model_;
};

TEST_F(DisplayModesModelTest, RefreshGroupsTheModesAndSelectSwitchesToAGroupOnce) {
  auto& modes = model();
  QSignalSpy groupsChanged(&modes, &DisplayModesModel::groupsChanged);
  EXPECT_TRUE(modes.groups(1).empty());
  modes.refresh(1);
  // Six modes give four groups. Larger sizes come first, and at equal size the HiDPI group
  // precedes the plain one. Modes 2 and 3 differ only in rate and share a group.
  EXPECT_EQ(ids(modes.groups(1)),
            (std::vector<std::string>{"2560x1440", "1920x1080@hidpi", "1920x1080", "1280x720@hidpi"}));
  const auto& sharp = group(1, "1920x1080@hidpi");
  ASSERT_EQ(sharp.modes.size(), 2u);  // the copy of mode 2 is dropped
  EXPECT_EQ(sharp.modes[0].id, 2);
  EXPECT_EQ(sharp.modes[1].id, 3);
  EXPECT_EQ(groupsChanged.count(), 1);
  // The repository reports the same modes, so the second refresh emits nothing and the count stays
  // at one.
  modes.refresh(1);  // nothing new
  EXPECT_EQ(groupsChanged.count(), 1);

  const auto fromFirst = showing(1, monitorModes[0]);
  EXPECT_TRUE(modes.select(sharp, fromFirst));
  ASSERT_EQ(repository.applied.size(), 1u);
  // The display was at 60 Hz in mode 1, and the group offers 60 Hz and 50 Hz, so mode 2 is the one
  // applied.
  EXPECT_EQ(repository.applied[0], (std::pair<DisplayID, DisplayMode>{1, monitorModes[1]}));
  EXPECT_EQ(applied, 1);

  // The group that holds the current mode calls nothing, whatever its rates.
  EXPECT_FALSE(modes.select(sharp, showing(1, monitorModes[2])));
  EXPECT_FALSE(modes.select(group(1, "2560x1440"), fromFirst));
  EXPECT_FALSE(modes.select(monitorModes[0], fromFirst));  // the mode itself, by its id
  EXPECT_EQ(repository.applied.size(), 1u);
  EXPECT_EQ(applied, 1);
  // Groups do not follow a switch: only a refresh rebuilds them.
  EXPECT_EQ(groupsChanged.count(), 1);
}

TEST_F(DisplayModesModelTest, SelectKeepsTheRefreshRateWhenTheGroupOffersItExactly) {
  repository.modeLists[1] = {mode(1, 2560, 1440, 5120, 2880, 60), mode(2, 2560, 1440, 5120, 2880, 50),
                             mode(3, 1920, 1080, 3840, 2160, 60), mode(4, 1920, 1080, 3840, 2160, 50),
                             mode(5, 1280, 720, 2560, 1440, 60), mode(6, 3008, 1692, 6016, 3384, 50.004)};
  model().refresh(1);
  const auto& list = repository.modeLists[1];
  // Each row gives the current mode, the group chosen and the mode expected. From mode 4 at 50 Hz,
  // the 2560×1440 group yields its 50 Hz mode 2. From mode 6 at 50.004 Hz no rate matches exactly,
  // so the same group yields its best mode, 1 at 60 Hz.
  struct Case {
    std::int32_t current;
    std::string group;
    std::int32_t expected;
  };
  for (const auto& c : {Case{4, "2560x1440@hidpi", 2}, Case{1, "1920x1080@hidpi", 3},
                        Case{2, "1280x720@hidpi", 5},  // no 50 Hz mode: the best one
                        Case{2, "3008x1692@hidpi", 6},  // the only one, though not exactly 50 Hz
                        Case{6, "2560x1440@hidpi", 1}}) {
    // Clearing the record keeps the rows independent, and the current mode is handed in anew each
    // time instead of following from the previous switch.
    repository.applied.clear();
    EXPECT_TRUE(model().select(group(1, c.group), showing(1, byID(list, c.current)))) << c.group;
    ASSERT_EQ(repository.applied.size(), 1u) << c.group;
    EXPECT_EQ(repository.applied[0].second.id, c.expected) << c.current << " to " << c.group;
  }
  // A display that reports no current mode gets the best mode.
  repository.applied.clear();
  EXPECT_TRUE(model().select(group(1, "1920x1080@hidpi"), showing(1, std::nullopt)));
  // Both modes of this group have the same size, so the best is the one with the higher rate, mode
  // 3 at 60 Hz.
  EXPECT_EQ(repository.applied.at(0).second.id, 3);
}

TEST_F(DisplayModesModelTest, ARefusedSwitchIsLoggedAndReportedAndRunsNoHook) {
  ScopedLogCapture log;
  model().refresh(1);
  // Makes the repository refuse the switch. The model has already picked mode 2 by then, which is
  // why the log names that mode and not the group.
  repository.applyFailure = DisplayModeError(DisplayModeErrorCase::failed, 1001);
  EXPECT_FALSE(model().select(group(1, "1920x1080@hidpi"), showing(1, monitorModes[0])));
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(log.messages("DisplayModes"),
            std::vector<std::string>{"Switch to mode 2 on display 1 failed: DisplayModeError.failed(1001)"});

  // A mode the display no longer lists.
  repository.applyFailure.reset();
  // The mode is handed over directly and belongs to no group. With the forced failure cleared, the
  // refusal now comes from the mode being absent from the display's list.
  EXPECT_FALSE(model().select(mode(42, 800, 600, 800, 600, 60), showing(1, monitorModes[0])));
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(log.messages("DisplayModes").back(), "Switch to mode 42 on display 1 failed: DisplayModeError.modeNotFound");
}

TEST_F(DisplayModesModelTest, PinsAreStoredPerMonitorInPinOrderAndTheLastUnpinRemovesTheKey) {
  auto& modes = model();
  modes.refresh(1);
  QSignalSpy pinnedChanged(&modes, &DisplayModesModel::pinnedChanged);
  modes.togglePin(group(1, "1920x1080@hidpi"), 1);
  EXPECT_EQ(defaults.value(DisplayModesModel::pinnedKey),
            PropertyValue(PropertyDictionary{{monitorKey, PropertyArray{"1920x1080@hidpi"}}}));
  EXPECT_EQ(modes.pinnedIDs(1), (std::set<std::string>{"1920x1080@hidpi"}));
  // A second toggle of the same group unpins it. The monitor's entry disappears with its last pin,
  // leaving an empty dictionary and not an empty array under the key.
  modes.togglePin(group(1, "1920x1080@hidpi"), 1);
  EXPECT_EQ(defaults.value(DisplayModesModel::pinnedKey), PropertyValue(PropertyDictionary{}));
  EXPECT_TRUE(modes.pinned().empty());
  EXPECT_TRUE(modes.pinnedIDs(1).empty());

  // Three pins are added and the middle one is taken out again; the remaining two keep the order
  // in which they were pinned, not the order of the groups.
  for (const char* id : {"2560x1440", "1280x720@hidpi", "1920x1080"}) modes.togglePin(group(1, id), 1);
  modes.togglePin(group(1, "1280x720@hidpi"), 1);
  EXPECT_EQ(modes.pinned(), (DisplayModesModel::PinMap{{monitorKey, {"2560x1440", "1920x1080"}}}));
  EXPECT_EQ(defaults.value(DisplayModesModel::pinnedKey),
            PropertyValue(PropertyDictionary{{monitorKey, PropertyArray{"2560x1440", "1920x1080"}}}));
  // One signal for each toggle: two for the first pin and its removal, three for the loop and one
  // for the last unpin.
  EXPECT_EQ(pinnedChanged.count(), 6);

  // The pins belong to the monitor: under another display id they match again.
  repository.hardwareKeys[7] = monitorKey;
  EXPECT_EQ(modes.pinnedIDs(7), (std::set<std::string>{"2560x1440", "1920x1080"}));
  EXPECT_TRUE(modes.pinnedIDs(2).empty());
}

TEST_F(DisplayModesModelTest, StoredPinsAreReadAndAnUnreadableEntryIsSkippedAlone) {
  // Two entries are unreadable: the number inside the first array, which is skipped without losing
  // its neighbours, and the bare string where an array belongs. The empty array is dropped without
  // being counted. A size that matches no mode is kept.
  defaults.setValue(DisplayModesModel::pinnedKey,
                    PropertyDictionary{{monitorKey, PropertyArray{"1920x1080@hidpi", 7, "9999x9999"}},
                                       {"1-2-3", "2560x1440"},
                                       {"4-5-6", PropertyArray{}},
                                       {"7-8-9", PropertyArray{"1280x720@hidpi"}}});
  {
    // The capture has to begin before the first model() call, because that is when the stored pins
    // are read and the message is written.
    ScopedLogCapture log;
    auto& modes = model();
    EXPECT_EQ(modes.pinned(), (DisplayModesModel::PinMap{{monitorKey, {"1920x1080@hidpi", "9999x9999"}},
                                                          {"7-8-9", {"1280x720@hidpi"}}}));
    EXPECT_EQ(log.messages("DisplayModes"), std::vector<std::string>{"Skipped 2 unreadable pinned resolutions"});
  }
  // A stored value of another kind is no pin at all.
  defaults.setValue(DisplayModesModel::pinnedKey, PropertyArray{"1920x1080@hidpi"});
  // A second model is needed to see the new value, since the fixture's model has already read its
  // pins.
  DisplayModesModel other(repository, defaults);
  EXPECT_TRUE(other.pinned().empty());
}

TEST_F(DisplayModesModelTest, ADisplayWithoutUsableModesHasAnEmptyList) {
  repository.modeLists[2] = {DisplayMode{9, 640, 480, 640, 480, 60, false}};
  model().refresh(2);
  // A refreshed display gets an entry even when it is empty. Display 3 has never been refreshed,
  // and asking for its groups still returns an empty list.
  ASSERT_TRUE(model().groups().contains(2));
  EXPECT_TRUE(model().groups().at(2).empty());
  EXPECT_TRUE(model().groups(3).empty());
}

TEST_F(DisplayModesModelTest, ThePanelSizeIsWhatTheDisplayReportsAsOfItsLastRefresh) {
  repository.modeLists[2] = {mode(20, 1920, 1080, 1920, 1080, 59.963), mode(21, 2048, 1536, 2048, 1536, 60)};
  // Display 2 does list 2048 × 1536 at one pixel per point, but its size is reported as unknown,
  // so the model must not derive one from that mode.
  repository.panelSizes[2] = std::nullopt;  // an output that names no native mode
  QSignalSpy groupsChanged(&model(), &DisplayModesModel::groupsChanged);
  EXPECT_EQ(model().panelPixels(1), std::nullopt);  // before its first refresh
  model().refresh(1);
  model().refresh(2);
  EXPECT_EQ(model().panelPixels(1), (PixelSize{2560, 1440}));  // the largest mode at one pixel a point
  EXPECT_EQ(model().panelPixels(2), std::nullopt);
  EXPECT_EQ(groupsChanged.count(), 2);
  // A new report alone is a change.
  repository.panelSizes[2] = PixelSize{1920, 1080};
  // The mode list is unchanged; the new panel size alone makes the model emit groupsChanged a
  // third time.
  model().refresh(2);
  EXPECT_EQ(model().panelPixels(2), (PixelSize{1920, 1080}));
  EXPECT_EQ(groupsChanged.count(), 3);
}

// Three monitors: the reference of 597 × 336 mm at 2560 × 1440 points (about 109 points per
// inch); a 527 × 296 mm monitor and one behind a backing display, both offering 1920 × 1080
// (about 87) and 2560 × 1440 (about 116, the closest).
class AlignScaleTest : public DisplayModesModelTest {
 protected:
  void SetUp() override {
    DisplayModesModelTest::SetUp();
    repository.modeLists[2] = {mode(21, 1920, 1080, 1920, 1080, 60), mode(22, 2560, 1440, 2560, 1440, 60),
                               mode(23, 2560, 1440, 2560, 1440, 50)};
    // Both displays list the same mode ids, so only the display id in the repository's record
    // tells which one was switched.
    repository.modeLists[30] = repository.modeLists[2];
    sizes = {{1, Size{597, 336}}, {2, Size{527, 296}}, {3, Size{527, 296}}};
    // The size is looked up at the time of the call, so a test can change or erase an entry
    // between two alignments. It is asked for display 3 itself, as display 30 has no entry.
    model().physicalSize = [this](DisplayID display) -> std::optional<Size> {
      const auto it = sizes.find(display);
      if (it == sizes.end()) return std::nullopt;
      return it->second;
    };
    // Display 3 shows its modes through the backing display 30.
    model().modesDisplay = [this](const Display& display) {
      return display.id() == 3 ? showing(30, backingCurrent) : display;
    };
  }

  const Display reference = showing(1, monitorModes[0]);
  std::map<DisplayID, Size> sizes;
  std::optional<DisplayMode> backingCurrent = mode(23, 2560, 1440, 2560, 1440, 50);
};

// Across 527 mm, 1920 points make about 93 per inch and 2560 about 123; the reference has about
// 109, so 2560×1440 is nearer. Display 2 goes from mode 21 to mode 22. For display 3 the switch is
// made on display 30, whose current mode counts instead of the missing one passed in.
TEST_F(AlignScaleTest, EachDisplayGoesToItsClosestGroupThroughItsModesDisplay) {
  backingCurrent = mode(21, 1920, 1080, 1920, 1080, 60);
  model().alignScale({showing(2, repository.modeLists[2][0]), showing(3, std::nullopt)}, reference);
  ASSERT_EQ(repository.applied.size(), 2u);
  EXPECT_EQ(repository.applied[0], (std::pair<DisplayID, DisplayMode>{2, repository.modeLists[2][1]}));
  EXPECT_EQ(repository.applied[1], (std::pair<DisplayID, DisplayMode>{30, repository.modeLists[30][1]}));
  EXPECT_EQ(applied, 2);
  EXPECT_TRUE(model().groups().empty());  // alignment refreshes nothing
}

TEST_F(AlignScaleTest, DisplaysAlreadyClosestOrWithoutASizeAreLeftAlone) {
  sizes.erase(2);
  model().alignScale({showing(2, repository.modeLists[2][0]), showing(3, std::nullopt), showing(4, std::nullopt)},
                     reference);
  EXPECT_TRUE(repository.applied.empty());  // 3 shows 2560×1440 already (at 50 Hz); 4 has no modes
  // A width of zero is treated like a missing size, so display 2 stays in its mode.
  sizes[2] = Size{0, 296};
  model().alignScale({showing(2, repository.modeLists[2][0])}, reference);
  EXPECT_TRUE(repository.applied.empty());
}

TEST_F(AlignScaleTest, AReferenceWithoutAUsableSizeOrModeChangesNothing) {
  const Display others[] = {showing(2, repository.modeLists[2][0])};
  // A side of zero or less is no size: it would make every density infinitely far.
  for (const auto& size : {Size{0, 0}, Size{0, 336}, Size{597, -1}}) {
    sizes[1] = size;
    model().alignScale({others[0]}, reference);
    EXPECT_TRUE(repository.applied.empty()) << size.width << "×" << size.height;
  }
  sizes.erase(1);
  model().alignScale({others[0]}, reference);
  // The good size is put back so that the missing current mode is the only reason left for doing
  // nothing.
  sizes[1] = Size{597, 336};
  model().alignScale({others[0]}, showing(1, std::nullopt));
  EXPECT_TRUE(repository.applied.empty());
  EXPECT_EQ(applied, 0);
}

}  // namespace
}  // namespace tarnivox
