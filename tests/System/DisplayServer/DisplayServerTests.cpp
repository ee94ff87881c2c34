/*
 * Drives display reconfigurations through their transaction: begin, configure, then complete or
 * cancel. The desk state holds the displays, the server changes them, and a recorder collects the
 * notices the desk sends out. The first group uses the built-in desk and checks modes, mirroring,
 * injected failures and the online list. The second group parses small desks from JSON, where the
 * exact sizes matter, and checks where displays end up when the requested origins leave gaps or
 * overlaps. Expected origins follow from the widths and heights in those texts, so a size cannot
 * change without reworking them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "Support/NoticeRecorder.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {
namespace {

// The desk must stay the first member: the server and the recorder are built from it, and members
// are destroyed in reverse order, so it outlives both.
class DisplayServerTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  DisplayServer server{desk};
  testing::NoticeRecorder recorder{desk};

  // Asks twice: a call with no room and a null buffer yields the count, the second call fills a
  // vector of that size. The final resize follows the count the second call reports.
  std::vector<DisplayID> online() {
    std::uint32_t count = 0;
    server.onlineDisplayList(0, nullptr, &count);
    std::vector<DisplayID> ids(count);
    server.onlineDisplayList(count, ids.data(), &count);
    ids.resize(count);
    return ids;
  }
};

TEST_F(DisplayServerTest, NothingChangesUntilCompletionAndNoticesComeFromAnotherThread) {
  std::optional<DisplayConfiguration> configuration;
  ASSERT_EQ(server.beginConfiguration(configuration), 0);
  ASSERT_TRUE(configuration);
  EXPECT_EQ(server.configureMode(*configuration, 2, 14), 0);
  EXPECT_EQ(server.configureOrigin(*configuration, 3, -1920, 0), 0);
  // Still mode 11, although mode 14 was accepted two calls earlier: configure calls only collect
  // wishes in the transaction.
  EXPECT_EQ(server.currentMode(2)->id, 11);
  EXPECT_EQ(server.completeConfiguration(*configuration, DisplayServer::permanently), 0);
  EXPECT_EQ(server.currentMode(2)->id, 14);
  EXPECT_EQ(server.bounds(3).origin, (Point{-1920, 0}));
  EXPECT_EQ(server.bounds(2).size, (Size{3840, 2160}));

  // Every display is announced with the begin flag first, then with what changed.
  EXPECT_EQ(recorder.all(), (std::vector<testing::NoticeRecorder::Notice>{
                                {2, ReconfigurationFlag::beginConfiguration},
                                {3, ReconfigurationFlag::beginConfiguration},
                                {2, ReconfigurationFlag::setMode},
                                {3, ReconfigurationFlag::moved}}));
  // Observers therefore run concurrently with the caller and need their own locking.
  for (const auto thread : recorder.threads()) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(DisplayServerTest, CancelledAndFailedTransactionsChangeNothing) {
  std::optional<DisplayConfiguration> configuration;
  server.beginConfiguration(configuration);
  server.configureOrigin(*configuration, 2, 5, 5);
  server.cancelConfiguration(*configuration);
  // Cancelling ends the configuration, so the same handle can no longer be completed.
  EXPECT_EQ(server.completeConfiguration(*configuration, 2), DeskStatus::illegalArgument);

  // A skip of 1 lets the first configureOrigin through and fails the second with 1001.
  desk.failStep(ConfigurationStep::configureOrigin, 1001, /*skip=*/1);
  server.beginConfiguration(configuration);
  EXPECT_EQ(server.configureOrigin(*configuration, 2, 7, 7), 0);
  EXPECT_EQ(server.configureOrigin(*configuration, 3, 8, 8), 1001);
  EXPECT_EQ(server.configureOrigin(*configuration, 3, 8, 8), 0);  // the injected failure was used up
  desk.failStep(ConfigurationStep::complete, 1004);
  EXPECT_EQ(server.completeConfiguration(*configuration, 1), 1004);
  // A completion that fails still closes its configuration; the caller has nothing left to cancel.
  EXPECT_EQ(desk.openConfigurationCount(), 0u);

  // The starting origins: display 2 begins where the 1512-point panel ends, display 3 another 1920
  // points on (1512 + 1920 = 3432). Even the accepted move to (7, 7) is gone.
  EXPECT_EQ(server.bounds(2).origin, (Point{1512, 0}));
  EXPECT_EQ(server.bounds(3).origin, (Point{3432, 0}));
  EXPECT_TRUE(recorder.all().empty());
}

// Arguments are checked when they are configured, not at completion. A mode must belong to the
// display it is set on, and a display can mirror neither itself nor an unknown one.
TEST_F(DisplayServerTest, ConfiguringUnknownThingsIsAnIllegalArgument) {
  std::optional<DisplayConfiguration> configuration;
  server.beginConfiguration(configuration);
  EXPECT_EQ(server.configureMode(*configuration, 2, 999), DeskStatus::illegalArgument);  // mode of no display
  EXPECT_EQ(server.configureMode(*configuration, 2, 1), DeskStatus::illegalArgument);    // the panel's mode
  EXPECT_EQ(server.configureMirror(*configuration, 2, 2), DeskStatus::illegalArgument);
  EXPECT_EQ(server.configureMirror(*configuration, 2, 99), DeskStatus::illegalArgument);
  EXPECT_EQ(server.configureOrigin(*configuration, 99, 0, 0), DeskStatus::illegalArgument);
}

TEST_F(DisplayServerTest, MirroringHidesNothingFromTheOnlineListAndFormsAMirrorSet) {
  std::optional<DisplayConfiguration> configuration;
  server.beginConfiguration(configuration);
  // The mirror comes first and its master second: display 3 shows what display 2 shows.
  server.configureMirror(*configuration, 3, 2);
  server.completeConfiguration(*configuration, 2);
  EXPECT_EQ(online(), (std::vector<DisplayID>{1, 2, 3}));
  EXPECT_EQ(server.mirrorsDisplay(3), 2u);
  // The master reports 0, as a display outside a mirror set would, so only isInMirrorSet tells the
  // two apart.
  EXPECT_EQ(server.mirrorsDisplay(2), 0u);
  EXPECT_TRUE(server.isInMirrorSet(2));
  EXPECT_TRUE(server.isInMirrorSet(3));
  EXPECT_FALSE(server.isInMirrorSet(1));
}

TEST_F(DisplayServerTest, OnlineListCountsAndFillsAndFailsOnRequest) {
  EXPECT_EQ(online(), (std::vector<DisplayID>{1, 2, 3}));
  std::uint32_t count = 0;
  DisplayID two[2];
  EXPECT_EQ(server.onlineDisplayList(2, two, &count), 0);
  // With a buffer the count is the number of entries written, here 2, not the 3 displays online.
  EXPECT_EQ(count, 2u);
  desk.failStep(ConfigurationStep::onlineList, 1000);
  EXPECT_EQ(server.onlineDisplayList(0, nullptr, &count), 1000);
  EXPECT_EQ(server.mainDisplay(), 1u);
}

TEST_F(DisplayServerTest, DuplicateLowResolutionModesOnlyWhenAsked) {
  // The built-in panel lists nine modes (the shorter of its notch pair at two rates among them);
  // one is a low-resolution twin.
  EXPECT_EQ(server.allModes(1, false)->size(), 8u);
  EXPECT_EQ(server.allModes(1, true)->size(), 9u);
  // An unknown display gives no list at all, which differs from an empty list.
  EXPECT_FALSE(server.allModes(42, true).has_value());
}

// Two displays side by side: the main one, 1512 × 982 points, and a 1920 × 1080 monitor.
class Placement : public ::testing::Test {
 protected:
  // The extra text lands directly after the opening brace, so it must bring its own trailing
  // comma. Display 3 is disabled and shares the main display's origin, which would be an overlap
  // if offline displays took part in the layout.
  static std::string deskText(const std::string& extra = "") {
    return R"desk({)desk" + extra + R"desk("displays": [
      {"id": 1, "main": true, "origin": [0, 0], "modes": [{"id": 1, "width": 1512, "height": 982}]},
      {"id": 2, "origin": [1512, 0], "modes": [{"id": 2, "width": 1920, "height": 1080}]},
      {"id": 3, "origin": [0, 0], "enabled": false, "modes": [{"id": 3, "width": 800, "height": 600}]}
    ]})desk";
  }
  // Configures the origins in one transaction and gives where the displays end up.
  std::map<DisplayID, Point> configure(DeskState& desk, const std::map<DisplayID, Point>& origins) {
    DisplayServer server(desk);
    std::optional<DisplayConfiguration> configuration;
    EXPECT_EQ(server.beginConfiguration(configuration), 0);
    for (const auto& [id, point] : origins)
      EXPECT_EQ(server.configureOrigin(*configuration, id, static_cast<std::int32_t>(point.x),
                                       static_cast<std::int32_t>(point.y)), 0);
    EXPECT_EQ(server.completeConfiguration(*configuration, DisplayServer::permanently), 0);
    // Reads the desk itself rather than the online list, so the disabled display 3 is in the
    // result too.
    return desk.read([](const Desk& d) {
      std::map<DisplayID, Point> out;
      for (const auto& display : d.displays) out[display.id] = display.origin;
      return out;
    });
  }
};

TEST_F(Placement, DisplaysSettleIntoOneConnectedDesktop) {
  struct Case {
    const char* what;
    std::map<DisplayID, Point> asked;
    Point main, monitor;
  };
  // The arithmetic behind the less obvious rows: at (1000, 100) the monitor overlaps the main
  // display by 512 points, so it moves right to 1512 and keeps its y. At (1512, 982) only the
  // corners meet, and one point up gives a shared edge. With the main display at (100, 50), its
  // right edge is 1612; the monitor beside it at (1612, 0), shifted by (-100, -50) to bring the
  // main display back to (0, 0), lands at (1512, -50).
  for (const auto& [what, asked, main, monitor] : std::vector<Case>{
           {"500 points apart: drawn in until they touch", {{2, {2012, 0}}}, {0, 0}, {1512, 0}},
           {"overlapping: pushed out beside", {{2, {1000, 100}}}, {0, 0}, {1512, 100}},
           {"below and apart: drawn up", {{2, {200, 1500}}}, {0, 0}, {200, 982}},
           {"touching at a corner only: slid to share an edge", {{2, {1512, 982}}}, {0, 0}, {1512, 981}},
           {"the main display moved onto the monitor: back to (0, 0), the monitor beside it", {{1, {100, 50}}},
            {0, 0}, {1512, -50}},
           {"left, touching: kept", {{2, {-1920, 500}}}, {0, 0}, {-1920, 500}},
       }) {
    SCOPED_TRACE(what);
    // Each case starts from a fresh desk, so no placement carries over to the next.
    DeskState desk(DeskFile::parse(deskText(), "/tmp"));
    testing::NoticeRecorder recorder(desk);
    const auto placed = configure(desk, asked);
    EXPECT_EQ(placed.at(1), main);
    EXPECT_EQ(placed.at(2), monitor);
    EXPECT_EQ(placed.at(3), (Point{0, 0}));  // offline: left alone
    // A "moved" notice for each display configured or put elsewhere.
    std::vector<testing::NoticeRecorder::Notice> moved;
    // The main display is announced as moved even though it ends at (0, 0) again: being configured
    // is enough. The notices are expected in order of display ID.
    if (asked.contains(1)) moved.emplace_back(1, ReconfigurationFlag::moved);
    if (asked.contains(2) || !(monitor == Point{1512, 0})) moved.emplace_back(2, ReconfigurationFlag::moved);
    EXPECT_EQ(recorder.takeChanges(), moved);
  }
}

TEST_F(Placement, AMovedDisplayGivesWayToTheOthers) {
  DeskState desk(DeskFile::parse(R"desk({"displays": [
      {"id": 1, "main": true, "modes": [{"id": 1, "width": 1000, "height": 1000}]},
      {"id": 2, "origin": [1000, 0], "modes": [{"id": 2, "width": 1000, "height": 1000}]},
      {"id": 3, "origin": [2000, 0], "modes": [{"id": 3, "width": 1000, "height": 1000}]}
    ]})desk", "/tmp"));
  // Display 3 asked onto display 2's place: display 2 stays, display 3 goes beside it.
  const auto placed = configure(desk, {{3, {1200, 0}}});
  // At x = 1200 display 3 would cover 800 points of display 2, which spans 1000 to 2000. The
  // display that was configured yields, not the one already there.
  EXPECT_EQ(placed.at(2), (Point{1000, 0}));
  EXPECT_EQ(placed.at(3), (Point{2000, 0}));
  // Display 2 taken away to the far left: display 3 would float, so it is drawn to the others.
  const auto after = configure(desk, {{2, {-1000, 0}}});
  // This second transaction starts from the layout the first one left. Display 2 now spans -1000
  // to 0 and touches the main display, while display 3 at 2000 has a gap of 1000 to close.
  EXPECT_EQ(after.at(2), (Point{-1000, 0}));
  EXPECT_EQ(after.at(3), (Point{1000, 0}));
}

TEST_F(Placement, AMirrorTakesItsMastersOrigin) {
  DeskState desk(DeskFile::parse(deskText(), "/tmp"));
  DisplayServer server(desk);
  std::optional<DisplayConfiguration> configuration;
  server.beginConfiguration(configuration);
  server.configureMirror(*configuration, 2, 1);
  // The origin is asked for after the mirror in the same transaction and is still overridden by
  // the master's.
  server.configureOrigin(*configuration, 2, 5000, 5000);
  server.completeConfiguration(*configuration, DisplayServer::permanently);
  EXPECT_EQ(server.bounds(2).origin, (Point{0, 0}));
}

TEST_F(Placement, TinyAndSizelessDisplaysDoNotUpsetIt) {
  DeskState desk(DeskFile::parse(R"desk({"displays": [
      {"id": 1, "main": true, "modes": [{"id": 1, "width": 1, "height": 1}]},
      {"id": 2, "origin": [40, 40], "modes": [{"id": 2, "width": 1, "height": 1}]},
      {"id": 4, "origin": [-7, -7]}
    ]})desk", "/tmp"));
  const auto placed = configure(desk, {{2, {50, 50}}});
  EXPECT_EQ(placed.at(4), (Point{-7, -7}));  // no mode, no size: left where it is
  // 1 × 1 beside 1 × 1: only the four edge positions share an edge.
  const Point two = placed.at(2);
  // From (50, 50) the right and the lower edge are equally near, so either is accepted. A result
  // of (1, 1) would touch at a corner only.
  EXPECT_TRUE(two == (Point{1, 0}) || two == (Point{0, 1})) << two.x << ", " << two.y;
}

TEST_F(Placement, AVerbatimDeskKeepsOriginsAsConfigured) {
  DeskState desk(DeskFile::parse(deskText(R"("placement": "verbatim", )"), "/tmp"));
  // Verbatim placement neither returns the main display to (0, 0) nor closes the gap to the
  // monitor.
  const auto placed = configure(desk, {{1, {100, 50}}, {2, {5000, 0}}});
  EXPECT_EQ(placed.at(1), (Point{100, 50}));
  EXPECT_EQ(placed.at(2), (Point{5000, 0}));
  // An unknown placement word rejects the whole desk.
  EXPECT_THROW(DeskFile::parse(R"({"placement": "loose"})", "/tmp"), DecodingError);
}

}  // namespace
}  // namespace tarnivox
