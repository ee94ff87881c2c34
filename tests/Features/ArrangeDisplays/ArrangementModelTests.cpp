/*
 * Tests `ArrangementModel` against a fake arrangement service that holds the placements and
 * records the moves and mirror calls it is sent. A test sets up the placements, reloads the model
 * so that it reads them, then drags, drops, mirrors or picks a main display and compares the
 * recorded calls with what the model shows. Failures are switched on in the fake, with a count of
 * calls that still pass, so that an operation of several steps can break in the middle. A virtual
 * clock drives the expiry of error messages.
 */
#include "Features/ArrangeDisplays/ArrangementModel.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeArrangementService;
using Link = ArrangementModel::MirrorLink;

// Derives key and name from the id, so a test states only what matters to it: the frame, whether
// the display is main, and which one it mirrors.
DisplayPlacement placed(DisplayID id, Rect frame, bool main = false, std::optional<DisplayID> mirrorOf = std::nullopt) {
  return DisplayPlacement(id, "key-" + std::to_string(id), "Экран " + std::to_string(id), id == 1, main, frame,
                          std::nullopt, mirrorOf, 0, false, std::nullopt);
}

class ArrangementModelTest : public ::testing::Test {
 protected:
  FakeArrangementService service;
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;
  std::unique_ptr<ArrangementModel> model;
  int applied = 0;

  void SetUp() override {
    // A main panel, a monitor to its right, and a third display with room to move.
    service.placementList = {placed(1, Rect(0, 0, 1512, 982), true), placed(2, Rect(1512, 0, 2560, 1440)),
                             placed(3, Rect(-1920, 0, 1920, 1080))};
    make();
  }
  // A newly built model has no placements until it is reloaded. The callback is set before that,
  // so no applied change can be missed.
  void make() {
    model = std::make_unique<ArrangementModel>(service, defaults, clock);
    model->onApplied = [this] { ++applied; };
    model->reload();
  }
  // Adds moves and mirror calls together, so a zero proves that nothing at all was sent.
  std::size_t serviceCalls() const { return service.appliedOrigins.size() + service.mirrorCalls.size(); }
};

TEST_F(ArrangementModelTest, ThePhysicalScaleIsOnUnlessABooleanSaysOtherwiseAndEverySetIsStored) {
  // Only a stored Boolean counts. An integer 0 or a text is treated like a missing value and gives
  // the default, which is on.
  const struct {
    const char* what;
    std::optional<PropertyValue> stored;
    bool expected;
  } cases[] = {
      {"nothing stored", std::nullopt, true},
      {"false stored", PropertyValue(false), false},
      {"true stored", PropertyValue(true), true},
      {"an integer 0 is no Boolean", PropertyValue(std::int64_t{0}), true},
      {"a text is no Boolean", PropertyValue(std::string("no")), true},
  };
  for (const auto& c : cases) {
    MemorySettingsStore store;
    if (c.stored) store.setValue(ArrangementModel::physicalScaleKey, *c.stored);
    ArrangementModel fresh(service, store, clock);
    EXPECT_EQ(fresh.physicalScale(), c.expected) << c.what;
    EXPECT_TRUE(fresh.placements().empty()) << c.what;
  }

  QSignalSpy changed(model.get(), &ArrangementModel::physicalScaleChanged);
  // The value is on already, so removing the key first is what shows that setting an equal value
  // still writes it.
  defaults.remove(ArrangementModel::physicalScaleKey);
  model->setPhysicalScale(true);  // equal: stored, not announced
  EXPECT_EQ(defaults.value(ArrangementModel::physicalScaleKey), PropertyValue(true));
  EXPECT_EQ(changed.count(), 0);
  model->setPhysicalScale(false);
  EXPECT_EQ(defaults.value(ArrangementModel::physicalScaleKey), PropertyValue(false));
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ArrangementModelTest, ReloadRepairsOnlyASelectionThatNamesNoPlacement) {
  EXPECT_EQ(model->selection(), 1u);  // the main display
  model->setSelection(3);
  model->reload();
  EXPECT_EQ(model->selection(), 3u);
  EXPECT_EQ(model->selected()->id, 3u);

  // Display 3 is selected before each case and appears in none of the lists, so the reload has to
  // choose again: the main display, else the first, else none.
  const struct {
    const char* what;
    std::vector<DisplayPlacement> placements;
    std::optional<DisplayID> expected;
  } cases[] = {
      {"the main display", {placed(2, Rect(0, 0, 10, 10)), placed(4, Rect(10, 0, 10, 10), true)}, 4},
      {"no main: the first", {placed(2, Rect(0, 0, 10, 10)), placed(4, Rect(10, 0, 10, 10))}, 2},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    model->setSelection(3);
    service.placementList = c.placements;
    model->reload();
    EXPECT_EQ(model->selection(), c.expected) << c.what;
  }
  EXPECT_FALSE(model->selected());
  EXPECT_FALSE(model->canMirror());
}

TEST_F(ArrangementModelTest, CanvasScaleFollowsAMirrorToItsMaster) {
  service.placementList.push_back(placed(4, Rect(1512, 0, 1280, 720), false, 2));
  model->reload();
  // Display 1 is drawn 151.2 wide for its 1512, a scale of 0.1. Display 4 mirrors 2 and has no
  // rectangle of its own here, so it is measured through its master: 128 / 2560 = 0.05.
  const std::map<DisplayID, Rect> canvas{{1, Rect(0, 0, 151.2, 98.2)}, {2, Rect(151.2, 0, 128, 72)}};
  EXPECT_DOUBLE_EQ(*model->canvasScale(1, canvas), 0.1);
  EXPECT_DOUBLE_EQ(*model->canvasScale(4, canvas), 0.05);  // the master's width, 2560
  EXPECT_FALSE(model->canvasScale(3, canvas));             // not drawn
  EXPECT_FALSE(model->canvasScale(9, canvas));
}

TEST_F(ArrangementModelTest, MakingMainMovesEveryMasterAndLeavesTheMainDisplayAlone) {
  // The display is main already. Together with the mirror of the main display and the unknown id
  // below, it must end without a call, a log entry or an applied run.
  model->makeMain(1);
  service.placementList.push_back(placed(4, Rect(0, 0, 1512, 982), false, 1));
  model->reload();
  model->makeMain(4);  // mirrors the main display
  model->makeMain(9);  // no placement
  EXPECT_EQ(serviceCalls(), 0u);
  EXPECT_TRUE(log.messages("Arrangement").empty());
  EXPECT_EQ(applied, 0);

  model->makeMain(2);
  ASSERT_EQ(service.appliedOrigins.size(), 1u);
  // Making display 2 main shifts everything by its old origin of 1512, 0: display 1 goes to -1512
  // and display 3 from -1920 to -3432. The layout between them stays the same.
  EXPECT_EQ(service.appliedOrigins[0].first,
            (std::map<DisplayID, Point>{{1, {-1512, 0}}, {2, {0, 0}}, {3, {-3432, 0}}}));
  EXPECT_TRUE(service.appliedOrigins[0].second);
  EXPECT_EQ(applied, 1);
}

TEST_F(ArrangementModelTest, MirroringLeavesAnUndoThatPutsThePreviousMasterBack) {
  // A display cannot mirror itself, and an unknown one is ignored. Neither reaches the service.
  model->mirror(2, 2);
  model->mirror(9, 2);
  EXPECT_EQ(serviceCalls(), 0u);

  model->mirror(3, 2);
  ASSERT_TRUE(model->mirrorChange());
  EXPECT_TRUE(model->mirrorChange()->enabled);
  // An undo link names the display and the master it had before. Display 3 had none, so taking
  // this back ends the mirroring.
  EXPECT_EQ(model->mirrorChange()->undo, (std::vector<Link>{{3, std::nullopt}}));
  EXPECT_EQ(model->placement(3)->mirrorOf, 2u);
  model->mirror(3, 2);  // already a mirror of 2
  EXPECT_EQ(service.mirrorCalls.size(), 1u);

  // Onto another master: the undo puts it back under 2.
  const auto first = *model->mirrorChange();
  model->mirror(3, 1);
  EXPECT_NE(model->mirrorChange()->id, first.id);
  EXPECT_EQ(model->mirrorChange()->undo, (std::vector<Link>{{3, 2}}));
  // A notice can be dismissed only while it is the current one. Its id is compared, so a late
  // closing of the first notice leaves the second in place.
  model->dismissMirrorChange(first);  // an older notice closing hides nothing
  EXPECT_TRUE(model->mirrorChange());

  model->revertMirrorChange();
  EXPECT_FALSE(model->mirrorChange());
  EXPECT_EQ(service.mirrorCalls.back(), (std::pair<DisplayID, std::optional<DisplayID>>{3, 2}));
  EXPECT_EQ(model->placement(3)->mirrorOf, 2u);
  // Two mirrors and the revert. The repeated request for the same master was skipped and did not
  // count.
  EXPECT_EQ(applied, 3);
  model->revertMirrorChange();  // nothing left to take back
  EXPECT_EQ(service.mirrorCalls.size(), 3u);
}

TEST_F(ArrangementModelTest, StoppingAMasterEndsTheWholeSetAndTheUndoRemirrorsEveryMember) {
  model->stopMirroring(1);  // nothing mirrors it
  EXPECT_EQ(serviceCalls(), 0u);
  service.placementList.push_back(placed(4, Rect(1512, 0, 1280, 720), false, 2));
  service.placementList.push_back(placed(5, Rect(1512, 0, 1280, 720), false, 2));
  model->reload();

  model->stopMirroring(2);
  EXPECT_FALSE(model->mirrorChange()->enabled);
  // Stopping the master ends the mirroring of both members, and each gets a link of its own.
  // Reverting goes through all of them, which brings the whole set back.
  EXPECT_EQ(model->mirrorChange()->undo, (std::vector<Link>{{4, 2}, {5, 2}}));
  EXPECT_FALSE(model->placement(4)->mirrorOf);
  EXPECT_FALSE(model->placement(5)->mirrorOf);

  model->revertMirrorChange();
  EXPECT_EQ(model->placement(4)->mirrorOf, 2u);
  EXPECT_EQ(model->placement(5)->mirrorOf, 2u);

  // A member leaves alone.
  model->stopMirroring(5);
  // Stopping a member concerns that display alone, so the undo has one link and display 4 goes on
  // mirroring.
  EXPECT_EQ(model->mirrorChange()->undo, (std::vector<Link>{{5, 2}}));
  EXPECT_EQ(model->placement(4)->mirrorOf, 2u);
}

TEST_F(ArrangementModelTest, AFailureShowsItsMessageForSixSecondsAfterTheLatestAndASuccessClearsIt) {
  model->mirror(3, 2);
  const auto notice = model->mirrorChange();
  service.failWithCode = 1001;
  QSignalSpy errors(model.get(), &ArrangementModel::lastErrorChanged);

  model->mirror(3, 1);
  EXPECT_EQ(model->lastError(), "Не удалось изменить расстановку");
  EXPECT_EQ(model->mirrorChange(), notice);  // a failed mirror keeps the earlier notice
  // The single run is from the successful mirror at the start; the failed one adds nothing.
  EXPECT_EQ(applied, 1);
  const auto messages = log.messages("Arrangement");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Failed to mirror 3 of 1: ")) << messages[0];

  clock.advance(4s);
  model->makeMain(2);  // the second failure restarts the 6 s
  clock.advance(5s);
  EXPECT_TRUE(model->lastError());
  clock.advance(1s);
  EXPECT_FALSE(model->lastError());
  // One signal when the message appeared and one when it expired. The second failure had the same
  // text, so it prolonged the message without announcing it.
  EXPECT_EQ(errors.count(), 2);

  // A third signal for the new failure and a fourth when the success clears it. The expiry that
  // was still pending must then do nothing, or the count would be five.
  model->makeMain(2);
  service.failWithCode.reset();
  model->makeMain(2);
  EXPECT_FALSE(model->lastError());
  clock.advance(6s);  // the pending expiry finds nothing to clear
  EXPECT_EQ(errors.count(), 4);
}

TEST_F(ArrangementModelTest, AFailedRevertHidesTheNoticeAndStopsAtTheFirstFailingLink) {
  service.placementList.push_back(placed(4, Rect(1512, 0, 1280, 720), false, 2));
  service.placementList.push_back(placed(5, Rect(1512, 0, 1280, 720), false, 2));
  model->reload();
  model->stopMirroring(2);
  service.failWithCode = 1001;
  // Lets no call pass, so the revert fails at its first link. The notice is hidden all the same
  // and an error message takes its place.
  service.callsToPass = 0;
  model->revertMirrorChange();
  EXPECT_FALSE(model->mirrorChange());
  EXPECT_TRUE(model->lastError());

  // Ending a set whose second member fails: the first stays ended, no notice is left.
  service.failWithCode.reset();
  // The failed revert already used up the notice, so there is nothing to take back here. The set
  // is built anew by the two mirror calls that follow.
  model->revertMirrorChange();
  model->mirror(4, 2);
  model->mirror(5, 2);
  const auto notice = model->mirrorChange();
  service.failWithCode = 1001;
  // One call passes and the next fails: display 4 leaves the set, display 5 stays in it.
  service.callsToPass = 1;
  model->stopMirroring(2);
  EXPECT_FALSE(model->placement(4)->mirrorOf);
  EXPECT_EQ(model->placement(5)->mirrorOf, 2u);
  // Still the notice from mirroring display 5. A set ended only in part does not replace it.
  EXPECT_EQ(model->mirrorChange(), notice);
}

// Guides of a rectangle against others: each case one neighbour layout.
TEST(ArrangementGuides, EdgesAndCentresWithinHalfAPoint) {
  using Guides = ArrangementModel::Guides;
  // In the first case both rectangles meet at x 100 and have equal heights, so tops, centres and
  // bottoms line up at 0, 25 and 50, and the matching centres give the anchor 100, 25. A guide
  // takes the dragged rectangle's own coordinate, 0.4 and not 0. The limit is exclusive: 0.5 apart
  // gives none. With two neighbours the lines are listed once for each, repeats included, and the
  // anchor is that of the last.
  const struct {
    const char* what;
    Rect dragged;
    std::vector<Rect> others;
    Guides expected;
  } cases[] = {
      {"side by side, equal heights", Rect(100, 0, 100, 50), {Rect(0, 0, 100, 50)},
       Guides{{100}, {0, 25, 50}, Point{100, 25}}},
      {"side by side, tops within 0.4", Rect(100, 0.4, 100, 80), {Rect(0, 0, 100, 50)}, Guides{{100}, {0.4}, {}}},
      {"tops 0.5 apart are no guide", Rect(100, 0.5, 100, 80), {Rect(0, 0, 100, 50)}, Guides{{100}, {}, {}}},
      {"stacked below, centred", Rect(25, 50, 50, 20), {Rect(0, 0, 100, 50)}, Guides{{50}, {50}, Point{50, 50}}},
      {"stacked above, left edges", Rect(0, -20, 50, 20), {Rect(0, 0, 100, 50)}, Guides{{0}, {0}, {}}},
      {"corner to corner touches nothing", Rect(100, 50, 10, 10), {Rect(0, 0, 100, 50)}, Guides{}},
      {"apart", Rect(300, 0, 10, 10), {Rect(0, 0, 100, 50)}, Guides{}},
      {"two neighbours sharing a line each add it", Rect(100, 0, 100, 50),
       {Rect(0, 0, 100, 50), Rect(200, 0, 100, 50)}, Guides{{100, 200}, {0, 25, 50, 0, 25, 50}, Point{200, 25}}},
      {"overlapping: stacked is tried first", Rect(0, 50, 100, 50), {Rect(0, 50, 100, 50)},
       Guides{{0, 50, 100}, {50}, Point{50, 50}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ArrangementModel::guides(c.dragged, c.others), c.expected) << c.what;
}

TEST_F(ArrangementModelTest, DraggingSnapsWithinTenCanvasPointsAndSendsNothingUntilRelease) {
  // Display 2 touches display 1 at x 1000 and lies 300 below its top, so a vertical drag tests the
  // snapping of the top edges alone.
  service.placementList = {placed(1, Rect(0, 0, 1000, 800), true), placed(2, Rect(1000, 300, 800, 600))};
  model->reload();
  // At scale 0.5 the pull reaches 20 display points: 6 away snaps the tops together…
  model->dragChanged(2, Size{0, -(300 - 6) * 0.5}, 0.5);
  ASSERT_TRUE(model->drag());
  // The canvas offset of -147 divided by the scale of 0.5 is -294, which puts the display at y 6.
  // That is within the 20 points and is pulled to 0.
  EXPECT_EQ(model->drag()->origin, (Point{1000, 0}));
  EXPECT_FALSE(model->drag()->splits);
  // …24 away does not.
  model->dragChanged(2, Size{0, -(300 - 24) * 0.5}, 0.5);
  // Here the offset works out at -276, so y is 24, just out of reach, and stays where the pointer
  // put it.
  EXPECT_EQ(model->drag()->origin, (Point{1000, 24}));
  EXPECT_EQ(model->drag()->guides, (ArrangementModel::Guides{{1000}, {}, {}}));
  // A scale of zero cannot be divided by, and display 9 does not exist. Both calls leave the drag
  // already under way unchanged.
  model->dragChanged(2, Size{0, 0}, 0);   // no scale
  model->dragChanged(9, Size{5, 5}, 1);   // no placement
  EXPECT_EQ(model->drag()->origin, (Point{1000, 24}));
  EXPECT_EQ(serviceCalls(), 0u);

  model->dragCancelled();
  EXPECT_FALSE(model->drag());
  EXPECT_EQ(serviceCalls(), 0u);
  model->dragEnded();  // nothing to end
  EXPECT_EQ(serviceCalls(), 0u);
}

TEST_F(ArrangementModelTest, ALoneDisplayDropsBackToTheOrigin) {
  service.placementList = {placed(1, Rect(0, 0, 1512, 982), true)};
  model->reload();
  model->dragChanged(1, Size{40, 30}, 1);
  // With no other display there is nothing to snap to and no guide to show, so the origin follows
  // the offset exactly.
  EXPECT_EQ(model->drag()->origin, (Point{40, 30}));
  EXPECT_EQ(model->drag()->guides, ArrangementModel::Guides{});
  model->dragEnded();
  EXPECT_FALSE(model->drag());
  // Normalised: the lone main display goes back to 0,0.
  ASSERT_EQ(service.appliedOrigins.size(), 1u);
  EXPECT_EQ(service.appliedOrigins[0].first, (std::map<DisplayID, Point>{{1, {0, 0}}}));
}

TEST_F(ArrangementModelTest, AMirrorInsideItsStackMovesNothingAndOutsideItSplitsAndIsPlaced) {
  service.placementList.push_back(placed(4, Rect(1512, 0, 1280, 720), false, 2));
  model->reload();
  // Less than half off the master: no snapping, no guides, nothing on release.
  model->dragChanged(4, Size{300, 100}, 1);
  // The origin is 1512 + 300, 100. The flag at the end is false: the display is still regarded as
  // part of its stack.
  EXPECT_EQ(*model->drag(), (ArrangementModel::Drag{4, Point{1812, 100}, {}, false}));
  model->dragEnded();
  EXPECT_EQ(serviceCalls(), 0u);

  // Far below everything: split off, undo recorded, placed beside the others.
  model->dragChanged(4, Size{-1512, 1440 + 200}, 1);
  ASSERT_TRUE(model->drag()->splits);
  // Read before the release, because ending the drag clears it. The display has to land where the
  // drag last showed it.
  const auto origin = model->drag()->origin;
  model->dragEnded();
  ASSERT_EQ(service.mirrorCalls.size(), 1u);
  // The split is sent before the move, since a display that still mirrors takes its place from its
  // master.
  EXPECT_EQ(service.mirrorCalls[0], (std::pair<DisplayID, std::optional<DisplayID>>{4, std::nullopt}));
  EXPECT_EQ(model->mirrorChange()->undo, (std::vector<Link>{{4, 2}}));
  EXPECT_FALSE(model->mirrorChange()->enabled);
  ASSERT_EQ(service.appliedOrigins.size(), 1u);
  EXPECT_EQ(service.appliedOrigins[0].first.at(4), origin);
  EXPECT_EQ(service.appliedOrigins[0].first.at(1), (Point{0, 0}));
  EXPECT_TRUE(service.appliedOrigins[0].second);
  EXPECT_EQ(model->placement(4)->frame.origin, origin);
  EXPECT_EQ(applied, 2);  // once for the split, once for the placing
}

TEST_F(ArrangementModelTest, ASplitThatStillMirrorsOrCannotBePlacedIsOnlyLogged) {
  service.placementList.push_back(placed(4, Rect(1512, 0, 1280, 720), false, 2));
  model->reload();
  // The fake accepts the mirror call but the display goes on reporting its master. The model
  // checks the placements after the split and sends no move when they still show mirroring.
  service.ignoresMirroring = true;
  model->dragChanged(4, Size{-1512, 1640}, 1);
  model->dragEnded();
  EXPECT_TRUE(service.appliedOrigins.empty());
  EXPECT_EQ(log.messages("Arrangement").back(),
            "Display 4 still reports mirroring after the split; left where the system put it");
  EXPECT_EQ(applied, 1);

  // Split through, placing refused: logged, no message shown, no second applied run.
  service.ignoresMirroring = false;
  service.failWithCode = 1001;
  // The split uses up the one call that passes, so the placing after it is refused. The display
  // has left its set by then, and the undo for that is kept.
  service.callsToPass = 1;
  model->dragChanged(4, Size{-1512, 1640}, 1);
  model->dragEnded();
  EXPECT_FALSE(model->placement(4)->mirrorOf);
  EXPECT_FALSE(model->lastError());
  EXPECT_TRUE(log.messages("Arrangement").back().starts_with("Failed to place split display 4: "));
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(model->mirrorChange()->undo, (std::vector<Link>{{4, 2}}));

  // The split itself refused: the message shows, the notice stays the earlier one.
  service.placementList.back().mirrorOf = 2;
  model->reload();
  const auto notice = model->mirrorChange();
  service.callsToPass = 0;
  model->dragChanged(4, Size{-1512, 1640}, 1);
  model->dragEnded();
  EXPECT_TRUE(model->lastError());
  EXPECT_EQ(model->mirrorChange(), notice);
}

TEST_F(ArrangementModelTest, DroppingAMirrorMovesItsMaster) {
  service.placementList.push_back(placed(4, Rect(1512, 0, 1280, 720), false, 2));
  model->reload();
  model->drop(4, Point{1512, 500});
  ASSERT_EQ(service.appliedOrigins.size(), 1u);
  // Display 4 mirrors 2, so its new position is given to display 2. The mirror itself is not
  // listed, since it follows its master; the other displays are sent at their old places.
  EXPECT_EQ(service.appliedOrigins[0].first,
            (std::map<DisplayID, Point>{{1, {0, 0}}, {2, {1512, 500}}, {3, {-1920, 0}}}));
  EXPECT_TRUE(log.messages("Arrangement").empty());
  model->drop(9, Point{0, 0});
  EXPECT_EQ(service.appliedOrigins.size(), 1u);
}

}  // namespace
}  // namespace tarnivox
