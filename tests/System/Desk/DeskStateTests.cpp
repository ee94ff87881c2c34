/*
 * Checks the live desk: how it merges a newly read description with changes made while running,
 * and when it tells listeners about displays. It also covers views computed from the desk and kept
 * until something changes, failures set to fire on a chosen call, facilities marked as missing,
 * and the bounded journal. Each test builds its own DeskState, so none depends on another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Support/NoticeRecorder.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {
namespace {

Desk describe(const char* displays) {
  return DeskFile::parse(std::string(R"({"displays": )") + displays + "}", "/tmp");
}

TEST(DeskState, FollowingTheFileHotPlugsAndKeepsWhatWasDoneToUnchangedDisplays) {
  DeskState desk(describe(R"([{"id": 1, "origin": [0, 0]}, {"id": 2, "origin": [100, 0]}, {"id": 3}])"));
  // Held by pointer so that the test can end the recorder before the desk and check that its
  // registration went with it.
  auto recorder = std::make_unique<testing::NoticeRecorder>(desk);
  // Changed while running: display 1 moved, a virtual display made.
  desk.modify([](Desk& d, auto&) {
    d.display(1)->origin = {50, 50};
    Desk::Display made;
    made.id = 500;
    made.madeAtRunTime = true;
    d.displays.push_back(made);
  });

  // The new file is compared with the previous file, not with the live desk. Display 1 reads the
  // same in both, so its move to 50, 50 survives; 2 has moved, 3 is gone and 4 is new. Display 500
  // is in neither file and stays because it was made at run time.
  desk.followFile(describe(R"([{"id": 1, "origin": [0, 0]}, {"id": 2, "origin": [200, 0]}, {"id": 4}])"));
  const auto notices = recorder->takeChanges();
  const Desk now = desk.snapshot();
  std::vector<DisplayID> ids;
  for (const auto& d : now.displays) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<DisplayID>{1, 2, 500, 4}));
  EXPECT_EQ(now.display(1)->origin, (Point{50, 50}));  // its description did not change
  EXPECT_EQ(now.display(2)->origin, (Point{200, 0}));  // its description did
  EXPECT_EQ(notices, (std::vector<testing::NoticeRecorder::Notice>{
                                  {2, ReconfigurationFlag::changed},
                                  {3, ReconfigurationFlag::removed},
                                  {4, ReconfigurationFlag::added}}));
  recorder.reset();
  EXPECT_EQ(desk.reconfigurationRegistrations(), 0u);
}

// A view worked out from the desk is worked out once while the desk stays as it is, and again
// after any kind of change, so that no reader sees a stale one.
TEST(DeskState, AViewOfTheDeskIsKeptUntilTheDeskChanges) {
  DeskState desk(describe(R"([{"id": 1, "origin": [0, 0]}])"));
  int made = 0;
  // Returns the number itself, while made counts how often the view really had to be computed.
  const auto origin = [&] {
    return *desk.derived<double>([&](const Desk& d) {
      ++made;
      return std::make_shared<const double>(d.displays.at(0).origin.x);
    });
  };
  EXPECT_EQ(origin(), 0);
  EXPECT_EQ(origin(), 0);
  EXPECT_EQ(made, 1);

  // Each change moves the origin to a new value, so a stale view would show. The followed file has
  // to differ from the one the desk began with, 40 against 0, or the live display would be kept as
  // it is.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"modify", [&] { desk.modify([](Desk& d, auto&) { d.display(1)->origin.x = 10; }); }},
      {"modify with a result", [&] { (void)desk.modify([](Desk& d, auto&) { return d.display(1)->origin.x = 20; }); }},
      {"system state", [&] { desk.changeSystemState([](Desk& d) { d.displays.at(0).origin.x = 30; }); }},
      {"followed file", [&] { desk.followFile(describe(R"([{"id": 1, "origin": [40, 0]}])")); }},
      {"committed configuration",
       [&] {
         const auto configuration = desk.openConfiguration();
         ASSERT_TRUE(desk.stage(configuration, [](Desk& d, auto&) { d.display(1)->origin.x = 50; }));
         ASSERT_TRUE(desk.commit(configuration, 0));
       }},
  };
  // Starts at 1 for the view computed above. Each change then adds exactly one, although origin()
  // is called twice after it.
  int expected = 1;
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    const double now = desk.read([](const Desk& d) { return d.displays.at(0).origin.x; });
    EXPECT_EQ(origin(), now);
    EXPECT_EQ(origin(), now);
    EXPECT_EQ(made, ++expected);
  }
  // No origin changes here, yet the view is computed again: the desk does not track which part a
  // view was made from.
  desk.setMissing("CGSomething");
  (void)origin();
  EXPECT_EQ(made, ++expected);
}

TEST(DeskState, FailuresFireOnTheChosenCallOnly) {
  DeskState desk(Desk{});
  // The last argument is the number of calls to let through: with 2, the third call returns 7, and
  // the fourth is clean again because the failure fires once.
  desk.failStep(ConfigurationStep::begin, 7, 2);
  EXPECT_FALSE(desk.injectedFailure(ConfigurationStep::begin));
  EXPECT_FALSE(desk.injectedFailure(ConfigurationStep::begin));
  EXPECT_EQ(desk.injectedFailure(ConfigurationStep::begin), 7);
  EXPECT_FALSE(desk.injectedFailure(ConfigurationStep::begin));
}

TEST(DeskState, MissingFacilitiesCanBeMarkedAndCleared) {
  DeskState desk(DeskFile::parse(R"({"missing": ["SkyLight"]})", "/tmp"));
  EXPECT_TRUE(desk.isMissing("SkyLight"));
  desk.setMissing("SkyLight", false);
  desk.setMissing("MPDisplayMgr");
  EXPECT_FALSE(desk.isMissing("SkyLight"));
  EXPECT_TRUE(desk.isMissing("MPDisplayMgr"));
}

TEST(DeskState, JournalKeepsOnlyTheNewestLines) {
  DeskState desk(Desk{});
  for (std::size_t i = 0; i < DeskState::journalCapacity + 5; ++i) desk.record("line " + std::to_string(i));
  const auto journal = desk.journal();
  ASSERT_EQ(journal.size(), DeskState::journalCapacity);
  EXPECT_EQ(journal.front(), "line 5");
  EXPECT_EQ(journal.back(), "line " + std::to_string(DeskState::journalCapacity + 4));
}

}  // namespace
}  // namespace tarnivox
