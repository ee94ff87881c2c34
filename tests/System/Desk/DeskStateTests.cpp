#include <gtest/gtest.h>

#include <memory>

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
  auto recorder = std::make_unique<testing::NoticeRecorder>(desk);
  // Changed while running: display 1 moved, a virtual display made.
  desk.modify([](Desk& d, auto&) {
    d.display(1)->origin = {50, 50};
    Desk::Display made;
    made.id = 500;
    made.madeAtRunTime = true;
    d.displays.push_back(made);
  });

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

TEST(DeskState, FailuresFireOnTheChosenCallOnly) {
  DeskState desk(Desk{});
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
