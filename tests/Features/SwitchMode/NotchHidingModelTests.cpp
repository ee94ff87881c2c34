/*
 * Checks the ways of hiding a notch: a black band over the menu bar, or a mode of the same width
 * and a smaller height. The model keeps a stored switch for the band, hands the set of displays to
 * cover to a service, and changes resolution through the modes model. It covers nothing until it
 * has been given a display list, and it can offer the other size only from groups that were
 * refreshed. The fixture's tests record the calls, while the last test runs real bands and screens
 * on one shared desk state.
 */
#include "Features/SwitchMode/NotchHidingModel.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Notch/NotchCoverWindows.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

using testing::FakeDisplayRepository;

// Every set the model asks to cover, in order.
class RecordingCovers : public NotchCoverService {
 public:
  std::vector<std::set<DisplayID>> calls;
  void cover(const std::set<DisplayID>& displays) override { calls.push_back(displays); }
};

// Two pixels per point at a fixed width of 1512, so modes made here differ only in height and
// rate. That is what lets 982 and 945 form a pair.
DisplayMode sharp(std::int32_t id, std::int64_t height, double rate) {
  return DisplayMode{id, 1512, height, 3024, height * 2, rate, true};
}

// The panel's notch pair at 120 and 60 Hz, and a larger size without a pair.
const std::vector<DisplayMode> panelModes = {sharp(1, 982, 120), sharp(2, 982, 60), sharp(8, 945, 120),
                                             sharp(9, 945, 60), DisplayMode{3, 1800, 1169, 3600, 2338, 120, true}};

// Passing no mode gives a built-in panel that does not report its current one.
Display panel(std::optional<DisplayMode> current, DisplayID id = 1) {
  return Display(id, "Встроенный экран", true, std::move(current), true, std::nullopt, false, false);
}
Display monitor(DisplayID id) {
  return Display(id, "Monitor", false, DisplayMode{20, 1920, 1080, 1920, 1080, 60, true}, false, "Monitor", false,
                 false);
}

// There is no model in the fixture: each test builds its own, because a stored switch has to be in
// place before the model is constructed.
class NotchHidingModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    repository.modeLists[1] = panelModes;
    modes.refresh(1);
  }
  const DisplayMode& byID(std::int32_t id) {
    return *std::find_if(panelModes.begin(), panelModes.end(), [&](const DisplayMode& m) { return m.id == id; });
  }

  RecordingCovers covers;
  MemorySettingsStore defaults;
  FakeDisplayRepository repository;
  // Declared after the repository and the store because its initializer uses both, and members are
  // initialized in the order of declaration.
  DisplayModesModel modes{repository, defaults};
};

TEST_F(NotchHidingModelTest, TheSwitchIsStoredAndTheBandsGoToTheBuiltInDisplaysOnly) {
  defaults.setValue(NotchHidingModel::defaultsKey, true);
  NotchHidingModel model(covers, defaults);
  EXPECT_TRUE(model.coversMenuBar());
  EXPECT_TRUE(covers.calls.empty());  // the first display list applies the stored switch

  model.displaysChanged({monitor(2), panel(byID(1)), monitor(3)});
  // With the panel gone an empty set is still sent, which is how the service learns to take the
  // band away.
  model.displaysChanged({monitor(2)});
  EXPECT_EQ(covers.calls, (std::vector<std::set<DisplayID>>{{1}, {}}));

  QSignalSpy changes(&model, &NotchHidingModel::coversMenuBarChanged);
  model.displaysChanged({panel(byID(1))});
  model.setCoversMenuBar(false);
  EXPECT_EQ(defaults.value(NotchHidingModel::defaultsKey), PropertyValue(false));
  model.setCoversMenuBar(false);  // the same value: neither stored nor covered again
  // The third call is the panel coming back while the switch is on, the fourth is the switch going
  // off. Repeating false adds no call.
  EXPECT_EQ(covers.calls, (std::vector<std::set<DisplayID>>{{1}, {}, {1}, {}}));
  EXPECT_EQ(changes.count(), 1);

  QSignalSpy stores(&defaults, &SettingsStore::valueChanged);
  model.setCoversMenuBar(false);
  EXPECT_EQ(stores.count(), 0);
  EXPECT_EQ(covers.calls.size(), 4u);
}

TEST_F(NotchHidingModelTest, TheOfferFollowsTheNotchThePairAndTheSwitch) {
  NotchHidingModel model(covers, defaults);
  using Offer = NotchHidingModel::Offer;
  const auto& groups = modes.groups(1);
  // Groups run from the largest size down, so 1800×1169 is at index 0 and the pair follows. The
  // ids are asserted below so that a different order fails here and not in a later comparison.
  const auto full = groups[1];  // 1512×982
  const auto reduced = groups[2];
  ASSERT_EQ(full.id(), "1512x982@hidpi");
  ASSERT_EQ(reduced.id(), "1512x945@hidpi");

  // An offer holds the current choice, the other group of the pair and whether the display is in
  // the reduced mode now.
  EXPECT_EQ(model.offer(panel(byID(1)), groups, true), (Offer{NotchChoice::off, reduced, false}));
  EXPECT_EQ(model.offer(panel(byID(1)), groups, true)->shortSize(), "1512×945");
  // The reduced mode shows no notch; the size offered is the other group's.
  const auto inReduced = model.offer(panel(byID(9)), groups, false);
  EXPECT_EQ(inReduced, (Offer{NotchChoice::resolution, full, true}));
  EXPECT_EQ(inReduced->shortSize(), "1512×982");
  // Without a pair only the first two choices; without a notch nothing at all.
  const auto larger = model.offer(panel(byID(3)), groups, true);
  // The 1800×1169 mode has no partner of the same width, so the offer lacks a group and with it a
  // size to show.
  EXPECT_EQ(larger, (Offer{NotchChoice::off, std::nullopt, false}));
  EXPECT_FALSE(larger->offersResolution());
  EXPECT_FALSE(larger->shortSize());
  EXPECT_FALSE(model.offer(panel(byID(1)), groups, false));
  EXPECT_FALSE(model.offer(panel(std::nullopt), groups, false));
  EXPECT_EQ(model.offer(panel(std::nullopt), groups, true), (Offer{NotchChoice::off, std::nullopt, false}));
  // External displays get no picker, whatever they show.
  EXPECT_FALSE(model.offer(monitor(2), groups, true));

  model.setCoversMenuBar(true);
  EXPECT_EQ(model.offer(panel(byID(1)), groups, true)->current, NotchChoice::menuBar);
  // The reduced mode outranks the switch: the band is turned on here, yet the current choice is
  // the resolution.
  EXPECT_EQ(model.offer(panel(byID(9)), groups, false)->current, NotchChoice::resolution);
}

TEST_F(NotchHidingModelTest, AChoiceSetsTheSwitchAndMovesToTheOtherGroupOnlyWhenItNeedsTo) {
  NotchHidingModel model(covers, defaults);
  // The model remembers this list. Without it the band would have no display to go to, and the
  // covered set expected below would be empty.
  model.displaysChanged({panel(byID(1))});
  struct Case {
    std::int32_t current;
    NotchChoice choice;
    bool covers;
    std::optional<std::int32_t> switchedTo;
  };
  // In the second row the panel is at 982 points and 60 Hz, so it moves to mode 9, the 60 Hz mode
  // at 945. In the seventh it is already reduced, so only the switch changes.
  const Case cases[] = {
      {1, NotchChoice::resolution, false, 8},    // the switch goes off before the reduced mode
      {2, NotchChoice::resolution, false, 9},    // keeping 60 Hz
      {9, NotchChoice::off, false, 2},           // back to the full height at 60 Hz
      {8, NotchChoice::menuBar, true, 1},        // on, and back to the full height in one step
      {1, NotchChoice::menuBar, true, std::nullopt},
      {1, NotchChoice::off, false, std::nullopt},
      {9, NotchChoice::resolution, false, std::nullopt},
      {3, NotchChoice::resolution, false, std::nullopt},  // no pair: nothing to switch to
  };
  for (const auto& c : cases) {
    // Starts from the opposite value so that choose has to change the switch in each row. The
    // records are cleared afterwards, which leaves exactly the one cover call that choose makes.
    model.setCoversMenuBar(!c.covers);
    covers.calls.clear();
    repository.applied.clear();
    model.choose(c.choice, panel(byID(c.current)), modes);
    EXPECT_EQ(model.coversMenuBar(), c.covers) << c.current;
    EXPECT_EQ(defaults.boolValue(NotchHidingModel::defaultsKey), c.covers) << c.current;
    EXPECT_EQ(covers.calls, (std::vector<std::set<DisplayID>>{c.covers ? std::set<DisplayID>{1} : std::set<DisplayID>{}}))
        << c.current;
    if (c.switchedTo) {
      ASSERT_EQ(repository.applied.size(), 1u) << c.current;
      EXPECT_EQ(repository.applied[0].second.id, *c.switchedTo) << c.current;
    } else {
      EXPECT_TRUE(repository.applied.empty()) << c.current;
    }
  }
}

// The built-in desk's notched panel at 1512 × 982 at 120 Hz, with the real bands and screens.
TEST(NotchHidingOnTheDesk, TheBlackMenuBarCoversTheBandAndTheReducedModeRemovesIt) {
  // The window server and the repository work on the same desk state, so a mode applied through
  // one changes the screens seen through the other.
  DeskState desk(DeskFile::builtIn("/tmp"));
  WindowServer server(desk);
  CGDisplayRepository repository(desk);
  NotchCoverWindows bands(server);
  MemorySettingsStore defaults;
  DisplayModesModel modes(repository, defaults);
  NotchHidingModel model(bands, defaults);
  // Looks the display up anew on each call, since an entry fetched before a switch would still
  // hold the old mode.
  const auto display = [&](DisplayID id) {
    for (const auto& entry : repository.displays())
      if (entry.id() == id) return entry;
    return Display();
  };
  const auto hasNotch = [&](DisplayID id) {
    const auto screen = server.screen(id);
    return screen && screen->safeAreaInsets.top > 0;
  };
  model.displaysChanged(repository.displays());
  modes.refresh(1);
  modes.refresh(2);

  const auto first = model.offer(display(1), modes.groups(1), hasNotch(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->current, NotchChoice::off);
  EXPECT_TRUE(first->offersResolution());
  EXPECT_EQ(first->shortSize(), "1512×945");
  EXPECT_FALSE(model.offer(display(2), modes.groups(2), hasNotch(2)));

  model.choose(NotchChoice::menuBar, display(1), modes);
  EXPECT_EQ(defaults.value(NotchHidingModel::defaultsKey), PropertyValue(true));
  ASSERT_NE(bands.window(1), nullptr);
  // The band spans the panel's full width of 1512 points and is 32 points high, starting at the
  // top left corner.
  EXPECT_EQ(bands.window(1)->frame(), Rect(0, 0, 1512, 32));
  EXPECT_EQ(model.offer(display(1), modes.groups(1), hasNotch(1))->current, NotchChoice::menuBar);

  // One choice does two things: it turns the switch off, which removes the band, and moves the
  // panel to the reduced mode.
  model.choose(NotchChoice::resolution, display(1), modes);
  EXPECT_EQ(defaults.value(NotchHidingModel::defaultsKey), PropertyValue(false));
  EXPECT_EQ(bands.window(1), nullptr);
  const auto now = display(1).currentMode();
  ASSERT_TRUE(now);
  // Mode 8 is the 945-point mode at 120 Hz, the rate the panel had before the switch.
  EXPECT_EQ(*now, (DisplayMode{8, 1512, 945, 3024, 1890, 120, true}));
  // The panel shows no notch now, and the reduced choice stays the current one.
  EXPECT_FALSE(hasNotch(1));
  // Reporting the displays again must not bring the band back, as the switch is now off.
  model.displaysChanged(repository.displays());
  EXPECT_EQ(bands.window(1), nullptr);
  const auto reduced = model.offer(display(1), modes.groups(1), hasNotch(1));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->current, NotchChoice::resolution);
  // The size offered is now the full height, the way back from the reduced mode.
  EXPECT_EQ(reduced->shortSize(), "1512×982");
}

}  // namespace
}  // namespace tarnivox
