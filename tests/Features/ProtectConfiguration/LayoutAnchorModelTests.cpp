// Layout anchors over the desk: a size change puts anchored displays back on their neighbour's
// edge, moves without one re-capture the anchors, pinned displays never move.
#include <gtest/gtest.h>

#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "TopologyDesk.hpp"

namespace tarnivox {
namespace {

// Moves and resizes displays on a simulated desk and checks where the anchor model puts the
// monitor. A test edits the desk, then calls settled(), which compares the frames with those of
// the previous settle: a size change moves anchored displays, a mere move re-captures the anchor,
// and a changed set of displays moves nothing. A first settle is therefore needed as a baseline
// before the edit under test. Choosing an alignment acts at once, without a settle. The applied
// counter rises when the model has moved something.
class LayoutAnchorModelTest : public testing::TopologyDesk {
 protected:
  LayoutAnchorModel model{arrangement, defaults};
  int applied = 0;

  // The panel is 1512 by 982 at the origin and the monitor 1920 wide, so centred below means x =
  // (1512 - 1920) / 2 = -204 and y = 982. Centring it from here needs no move.
  void SetUp() override {
    // The monitor centred below the panel.
    edit(monitor, [](Desk::Display& display) { display.origin = {-204, 982}; });
    model.onApplied = [this] { ++applied; };
  }
  // Mode 2 leaves the panel 1312 by 848. The desk changes without the model being told; the test
  // decides when to settle.
  void narrowThePanel() {
    edit(builtIn, [](Desk::Display& display) { display.currentMode = 2; });
  }
};

TEST_F(LayoutAnchorModelTest, AnAnchoredDisplayIsCentredBelowAgainAfterTheNeighbourNarrowed) {
  model.setAlignment(LayoutAnchor::Alignment::center, monitor);
  EXPECT_EQ(model.anchor(monitor), (LayoutAnchor{"1552-41237-0", LayoutAnchor::Edge::bottom,
                                                  LayoutAnchor::Alignment::center}));
  // Both the entry's key and the neighbour are stored as stable display keys, not as the numeric
  // ids of the session.
  EXPECT_EQ(stored(LayoutAnchorModel::defaultsKey)[monitorKey],
            (Json{{"neighbor", "1552-41237-0"}, {"edge", "bottom"}, {"alignment", "center"}}));
  EXPECT_EQ(applied, 0);  // already there
  // Records the wide panel, so that the next settle can see that its size changed.
  model.settled();
  narrowThePanel();
  model.settled();
  // The new place follows from the narrowed panel: x = (1312 - 1920) / 2 = -304 and y = 848, its
  // new bottom edge.
  EXPECT_EQ(frame(monitor), Rect(-304, 848, 1920, 1080));
  EXPECT_EQ(logCount("LayoutAnchor", "Anchors: keep 1 anchors after a size change, moved 1 displays"), 1u);
  EXPECT_EQ(applied, 1);
}

TEST_F(LayoutAnchorModelTest, AnArrangementProtectedDisplayIsNeverMoved) {
  // Protection blocks both paths: aligning to the start would move x to 0 at once, and the settle
  // after the narrowing would move it again, yet the origin stays at -204.
  model.isProtected = [](DisplayID display) { return display == monitor; };
  model.setAlignment(LayoutAnchor::Alignment::start, monitor);
  model.settled();
  narrowThePanel();
  model.settled();
  EXPECT_EQ(frame(monitor).origin, (Point{-204, 982}));
  EXPECT_EQ(applied, 0);
}

TEST_F(LayoutAnchorModelTest, ChoosingAnAlignmentMovesTheDisplayThere) {
  model.setAlignment(LayoutAnchor::Alignment::start, monitor);
  // Start means the left edges meet for a display below its neighbour, so x goes from -204 to 0
  // while y stays on the edge at 982.
  EXPECT_EQ(frame(monitor).origin, (Point{0, 982}));
  EXPECT_EQ(logCount("LayoutAnchor", "Anchors: align display 2 start, moved 1 displays"), 1u);
  EXPECT_EQ(applied, 1);
}

TEST_F(LayoutAnchorModelTest, AMoveWithoutASizeChangeReCapturesTheAnchor) {
  model.setAlignment(LayoutAnchor::Alignment::center, monitor);
  model.settled();
  edit(monitor, [](Desk::Display& display) { display.origin = {1512, 0}; });  // dragged to the right
  // No size changed, so the new place is taken as the user's wish: x = 1512 is the panel's right
  // edge, and the anchor turns from bottom to right instead of pulling the monitor back.
  model.settled();
  EXPECT_EQ(model.anchor(monitor)->edge, LayoutAnchor::Edge::right);
  EXPECT_EQ(frame(monitor).origin, (Point{1512, 0}));
  EXPECT_EQ(applied, 0);
}

TEST_F(LayoutAnchorModelTest, NoAnchorAndTheDisplaysComingOrGoingMoveNothing) {
  model.setAlignment(LayoutAnchor::Alignment::center, monitor);
  model.setAlignment(std::nullopt, monitor);  // "Нет"
  EXPECT_FALSE(model.anchor(monitor));
  // Removing the last anchor leaves an empty object in the settings, not a leftover entry for the
  // monitor.
  EXPECT_EQ(stored(LayoutAnchorModel::defaultsKey), Json::object());
  model.settled();
  narrowThePanel();
  model.settled();
  EXPECT_EQ(frame(monitor).origin, (Point{-204, 982}));

  model.setAlignment(LayoutAnchor::Alignment::center, monitor);
  model.settled();
  // The following settles see one display and then two again. Each differs from the set before, so
  // neither compares sizes nor moves the returning monitor.
  setOnline(monitor, false);
  narrowThePanel();
  model.settled();
  setOnline(monitor, true);
  model.settled();
  EXPECT_EQ(frame(monitor).origin, (Point{-204, 982}));
}

TEST_F(LayoutAnchorModelTest, WhilePausedNothingIsAdoptedOrMoved) {
  model.setAlignment(LayoutAnchor::Alignment::center, monitor);
  model.settled();
  // The narrowing falls into the pause and is not made up for later: the first settle after it
  // takes the frames as the new baseline.
  model.isPaused = [] { return true; };
  narrowThePanel();
  model.settled();
  model.isPaused = [] { return false; };
  model.settled();  // only records the frames
  EXPECT_EQ(frame(monitor).origin, (Point{-204, 982}));
}

TEST_F(LayoutAnchorModelTest, AMirroredOrLonelyDisplayHasNoShapeAndStoresNothing) {
  EXPECT_FALSE(model.shape(monitor));  // nothing read yet
  model.settled();
  EXPECT_EQ(model.shape(monitor)->edge, LayoutAnchor::Edge::bottom);
  EXPECT_EQ(model.name("1552-41237-0"), "Встроенный экран");
  // At this place the monitor touches no edge of the panel, so there is no side to anchor to and
  // the chosen alignment is dropped instead of stored.
  edit(monitor, [](Desk::Display& display) { display.origin = {3000, 3000}; });
  model.setAlignment(LayoutAnchor::Alignment::center, monitor);
  EXPECT_FALSE(model.anchor(monitor));
  EXPECT_FALSE(model.shape(monitor));
  edit(monitor, [](Desk::Display& display) { display.mirrorOf = builtIn; });
  model.settled();
  EXPECT_FALSE(model.shape(monitor));
}

TEST_F(LayoutAnchorModelTest, StoredAnchorsThatDoNotReadLeaveNone) {
  store(LayoutAnchorModel::defaultsKey, R"({"4268-41248-808": {"neighbor": "x", "edge": "under", "alignment": "start"}})");
  // Anchors are read during construction, so a second model is built after the text is stored.
  // "under" is no known edge, and the entry is dropped instead of being given a default.
  LayoutAnchorModel reread(arrangement, defaults);
  EXPECT_TRUE(reread.anchors().empty());
}

}  // namespace
}  // namespace tarnivox
