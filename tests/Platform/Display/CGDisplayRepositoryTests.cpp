/*
 * Checks how the display repository turns the state of a simulated desk into displays, names and
 * modes, how it applies a mode, and how it passes on reconfiguration notices. The tests build a
 * desk, act through the repository or change the desk behind it, and then compare the repository's
 * answers with the desk's journal and counters. Mode changes run as a begin, configure, complete
 * transaction. Change notices come from another thread, so a test has to call settle() before it
 * looks at a stream.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QCoroTask>

#include "Entities/Display/DisplayModeError.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Support/DeskFixtures.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Wraps a JSON array of displays into a desk. Attributes that a test leaves out count as 0 in the
// hardware key, so a display with just vendor 5 has the key 5-0-0.
Desk deskWith(const char* displays) {
  return DeskFile::parse(std::string(R"({"displays": )") + displays + "}", "/tmp");
}

// Runs the main thread's queued work after the system thread has delivered its notices.
void settle(DeskState& desk) {
  // Has to come first: events processed before the system thread is idle could miss notices that
  // it has yet to queue.
  desk.waitUntilIdle();
  QCoreApplication::processEvents();
}

TEST(CGDisplayRepository, DisplayOutsideTheScreenListGetsFallbackNameAndItsHardwareKey) {
  DeskState desk(DeskFile::load(testing::deskFixture("two-monitors.json")));
  CGDisplayRepository repository(desk);
  const auto displays = repository.displays();
  ASSERT_EQ(displays.size(), 2u);
  const Display& seven = displays[1];
  EXPECT_EQ(seven.id(), 7u);
  // The key is built from the hardware attributes and not from the display id, so it doesn't
  // contain the 7 that the fallback name shows.
  EXPECT_EQ(repository.hardwareKey(7), "4268-41200-0");
  EXPECT_EQ(seven.name(), "Экран 7");
  EXPECT_EQ(seven.systemName(), "Экран 7");
  EXPECT_TRUE(seven.isNameFallback());
  EXPECT_EQ(displays[0].name(), "Built-in Display");
  EXPECT_FALSE(displays[0].isNameFallback());
}

TEST(CGDisplayRepository, ModeTheDisplayDoesNotListIsNotFoundAndChangesNothing) {
  DeskState desk(DeskFile::load(testing::deskFixture("two-monitors.json")));
  CGDisplayRepository repository(desk);
  // The mode is looked up in the target display's own list before anything is begun. A mode that
  // is valid on display 1 is therefore refused for display 7, which stays at mode 70.
  const DisplayMode panelMode = repository.modes(1).front();  // id 1, not one of display 7's
  try {
    repository.apply(panelMode, 7);
    FAIL() << "applied a foreign mode";
  } catch (const DisplayModeError& error) {
    EXPECT_EQ(error.errorCase(), DisplayModeErrorCase::modeNotFound);
  }
  EXPECT_TRUE(desk.journal().empty());  // no transaction was begun
  EXPECT_EQ(repository.displays()[1].currentMode()->id, 70);
}

TEST(CGDisplayRepository, AppliesAModeByItsIdAloneAndPermanently) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  // Width, height and rate keep their defaults. They match no mode of display 2, so the change can
  // succeed only if the repository searches by id.
  DisplayMode wanted;
  wanted.id = 14;  // only the id counts
  repository.apply(wanted, 2);
  EXPECT_EQ(repository.displays()[1].currentMode()->pixelWidth, 3840);
  EXPECT_EQ(repository.displays()[1].currentMode()->width, 3840);
  // The 2 after "complete" is CoreGraphics' option for a permanent change, which outlasts the
  // login session. In the line before, 2 is the display and 14 the mode.
  EXPECT_EQ(desk.journal(), (std::vector<std::string>{"begin", "configure mode 2 14", "complete 2"}));
}

TEST(CGDisplayRepository, FailedStepsThrowTheirCodeAndLeaveNoConfigurationOpen) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  DisplayMode wanted;
  wanted.id = 14;
  struct Case {
    ConfigurationStep step;
    std::int32_t code;
  };
  // Each case fails one step later than the one before. The code it expects can arrive only if the
  // earlier steps pass again, so a failure must not carry over into the next case.
  for (const Case c : {Case{ConfigurationStep::begin, 1010}, Case{ConfigurationStep::configureMode, 1001},
                       Case{ConfigurationStep::complete, 1004}}) {
    desk.failStep(c.step, c.code);
    try {
      repository.apply(wanted, 2);
      FAIL() << "no failure for code " << c.code;
    } catch (const DisplayModeError& error) {
      EXPECT_EQ(error.errorCase(), DisplayModeErrorCase::failed);
      EXPECT_EQ(error.code(), c.code);
    }
    // A configuration that was begun has to be closed on each failing path too, and a failed begin
    // must not count as open.
    EXPECT_EQ(desk.openConfigurationCount(), 0u);
  }
  const auto journal = desk.journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), "cancel"), journal.end());
  // The display is still in its first mode after three failed changes.
  EXPECT_EQ(repository.displays()[1].currentMode()->id, 11);
}

TEST(CGDisplayRepository, BeginningWithoutAConfigurationIsAFailureNotASilentSuccess) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  // The begin step reports success but hands over no configuration. The repository has to check
  // for both, or it would go on without a transaction and report a change that never happened.
  desk.setBeginGivesNoConfiguration(true);
  DisplayMode wanted;
  wanted.id = 14;
  EXPECT_THROW(repository.apply(wanted, 2), DisplayModeError);
  EXPECT_EQ(repository.displays()[1].currentMode()->id, 11);
}

TEST(CGDisplayRepository, BurstFromAnotherThreadLeavesOnePendingEventAndBeginNoticesNone) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  auto stream = repository.changes();

  // Begin notices announce a change that is still to come. Passing them on would make listeners
  // read the old state.
  for (int i = 0; i < 5; ++i) desk.postReconfiguration(1, ReconfigurationFlag::beginConfiguration);
  settle(desk);
  EXPECT_FALSE(stream.hasPending());

  // Five notices for three displays collapse into one pending event. The event says that something
  // changed, not what, so a listener reads the displays again.
  for (DisplayID id : {1, 2, 3, 2, 1}) desk.postReconfiguration(id, ReconfigurationFlag::moved);
  settle(desk);
  int received = 0;
  // The lambda is kept in a variable because its coroutine reaches the captures through it, even
  // after it has been suspended.
  auto take = [&]() -> QCoro::Task<void> {
    co_await stream.next();
    ++received;
  };
  // An event is pending, so this finishes at once, without the event loop, and uses the event up.
  auto first = take();
  EXPECT_EQ(received, 1);
  EXPECT_FALSE(stream.hasPending());
  auto second = take();  // waits: nothing else was pending
  EXPECT_EQ(received, 1);
  desk.postReconfiguration(2, ReconfigurationFlag::setMode | ReconfigurationFlag::beginConfiguration);
  settle(desk);
  EXPECT_EQ(received, 1);  // a notice carrying the begin flag is an announcement only
  // The same flag without the begin flag is the change itself, and it wakes the waiting coroutine.
  desk.postReconfiguration(2, ReconfigurationFlag::setMode);
  settle(desk);
  EXPECT_EQ(received, 2);
}

TEST(CGDisplayRepository, DroppedStreamLosesItsRegistrationOthersKeepTheirs) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  auto kept = repository.changes();
  {
    auto dropped = repository.changes();
    EXPECT_EQ(desk.reconfigurationRegistrations(), 2u);
  }
  // The registration count is compared only after a notice has gone round, so the dropped stream's
  // registration may be removed as late as that.
  desk.postReconfiguration(1, ReconfigurationFlag::moved);
  settle(desk);
  EXPECT_EQ(desk.reconfigurationRegistrations(), 1u);
  EXPECT_EQ(repository.registeredStreams(), 1u);
  EXPECT_TRUE(kept.hasPending());
}

TEST(CGDisplayRepository, SystemNamesOutliveTheScreenListAndCustomNamesOnlyReplaceTheName) {
  DeskState desk(deskWith(R"([{"id": 1, "builtIn": true}, {"id": 2, "vendor": 5, "screenName": "Wide"},
                              {"id": 3, "vendor": 5, "screenName": "Twin"}])"));
  CGDisplayRepository repository(desk);
  // This first call also matters for later: it is here that the repository sees the screen names
  // it has to remember once the screens are gone.
  auto displays = repository.displays();
  EXPECT_EQ(displays[0].name(), "Встроенный экран");
  EXPECT_TRUE(displays[0].isNameFallback());
  // Displays 2 and 3 share the key 5-0-0 and so one remembered name: the last listed.
  EXPECT_EQ(displays[1].systemName(), "Wide");
  EXPECT_EQ(displays[2].systemName(), "Twin");

  // Neither display has a screen name now, 3 because it sleeps and 2 because its name was removed.
  // A name for them can come only from the repository's memory, which goes by hardware key.
  desk.modify([](Desk& d, auto&) {
    d.display(3)->asleep = true;  // leaves the screen list
    d.display(2)->screenName.reset();
  });
  // Display 1 has no attributes and so the key 0-0-0. Its custom name replaces name() and clears
  // the fallback flag, while systemName() keeps the system's own.
  repository.customName = [](const std::string& key) -> std::optional<std::string> {
    if (key == "0-0-0") return "Мой ноутбук";
    return std::nullopt;
  };
  displays = repository.displays();
  EXPECT_EQ(displays[0].name(), "Мой ноутбук");
  EXPECT_EQ(displays[0].systemName(), "Встроенный экран");
  EXPECT_FALSE(displays[0].isNameFallback());
  EXPECT_EQ(displays[2].name(), "Twin");
  EXPECT_FALSE(displays[2].isNameFallback());
  EXPECT_TRUE(displays[2].isAsleep());
}

// The second display has the same vendor but another model, so a check of the vendor alone would
// flag it wrongly.
TEST(CGDisplayRepository, SidecarFlagNeedsBothTheVendorAndTheModel) {
  DeskState desk(deskWith(R"([{"id": 1, "vendor": 1633775724, "model": 1766875492},
                              {"id": 2, "vendor": 1633775724, "model": 41010}])"));
  CGDisplayRepository repository(desk);
  const auto displays = repository.displays();
  EXPECT_TRUE(displays[0].isSidecar());
  EXPECT_FALSE(displays[1].isSidecar());
}

TEST(CGDisplayRepository, EmptyDeskAndFailingListGiveNoDisplays) {
  DeskState empty(Desk{});
  EXPECT_TRUE(CGDisplayRepository(empty).displays().empty());
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  // The first call, which asks for the count, still succeeds. A failure between the two must give
  // an empty list rather than a partly filled one.
  desk.failStep(ConfigurationStep::onlineList, 1000, 1);  // the second call, with the buffer
  EXPECT_TRUE(repository.displays().empty());
  // The failure isn't remembered: the next query lists all three displays again.
  EXPECT_EQ(repository.displays().size(), 3u);
}

// The repository doesn't filter, sort or merge modes. Twins and modes unfit for the desktop stay
// in the list, so code that offers modes to the user has to sort them out.
TEST(CGDisplayRepository, ModesKeepDuplicatesAndUnusableOnesInSystemOrder) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  const auto modes = repository.modes(2);
  ASSERT_EQ(modes.size(), 9u);
  EXPECT_TRUE(modes[0].isHiDPI());
  EXPECT_EQ(modes[6].id, 17);  // the low-resolution twin
  EXPECT_FALSE(modes[8].isUsableForDesktop);
  // An unknown display gives an empty list and no exception.
  EXPECT_TRUE(repository.modes(99).empty());
}

// The built-in panel lists the shorter mode of its notch pair at both of its rates.
TEST(CGDisplayRepository, TheBuiltInPanelListsItsNotchPair) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  const auto modes = repository.modes(1);
  ASSERT_EQ(modes.size(), 9u);
  const auto groups = ResolutionGroup::groups(modes);
  const auto full = std::find_if(groups.begin(), groups.end(),
                                 [](const ResolutionGroup& group) { return group.id() == "1512x982@hidpi"; });
  ASSERT_NE(full, groups.end());
  // The search covers the groups passed in, so the pair is found only if the shorter mode is in
  // the same list.
  const auto pair = full->notchPair(groups);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->id(), "1512x945@hidpi");
  ASSERT_EQ(pair->modes.size(), 2u);
  // 3024 x 1890 pixels for 1512 x 945 points is a factor of 2, hence "hidpi" in the group's id.
  // Rates of 120 and 60 share one group, the faster first.
  EXPECT_EQ(pair->modes[0], (DisplayMode{8, 1512, 945, 3024, 1890, 120, true}));
  EXPECT_EQ(pair->modes[1], (DisplayMode{9, 1512, 945, 3024, 1890, 60, true}));
}

}  // namespace
}  // namespace tarnivox
