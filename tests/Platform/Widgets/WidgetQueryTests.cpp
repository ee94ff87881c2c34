// The entity queries of the widget actions: what the snapshot offers, read afresh at every call.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Widgets/WidgetDisplayQuery.hpp"
#include "Platform/Widgets/WidgetPresetQuery.hpp"
#include "tests/Support/ScopedEnvironment.hpp"
#include "tests/Support/TempDir.hpp"

namespace tarnivox {
namespace {

// The parse result is dereferenced unchecked, so these literals must stay well-formed UUIDs.
const Uuid evening = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid morning = *Uuid::parse("0F6A3B52-2D6B-4E0C-9B7E-1A2B3C4D5E6F");

// Each test gets a data folder of its own through XDG_DATA_HOME, so it starts without a snapshot
// and sees only what it saves itself.
class WidgetQueries : public ::testing::Test {
 protected:
  // Must be declared before the environment variable, whose initial value is this folder's path.
  testing::TempDir temp;
  testing::ScopedEnvironment data{"XDG_DATA_HOME", temp.path().toStdString()};

  static WidgetSnapshot threeDisplays() {
    WidgetSnapshot snapshot;
    snapshot.displays = {{"1552-41010-0", "Built-in Display", 0.5, false},
                         {"4268-16816-1112687436", "DELL U2720Q", 0.6, false},
                         {"7789-23305-16843009", "Office 24", std::nullopt, true}};
    snapshot.presets = {{evening, "Вечер"}, {morning, "Утро"}};
    return snapshot;
  }
};

TEST_F(WidgetQueries, SuggestEveryDisplayAndPresetOfTheSnapshotInItsOrder) {
  WidgetStore::save(threeDisplays());
  // An entity carries only the id and the name; the brightness and blackout values of the snapshot
  // do not reach the query's result.
  EXPECT_EQ(WidgetDisplayQuery::suggestedEntities(),
            (std::vector<WidgetDisplayEntity>{{"1552-41010-0", "Built-in Display"},
                                              {"4268-16816-1112687436", "DELL U2720Q"},
                                              {"7789-23305-16843009", "Office 24"}}));
  EXPECT_EQ(WidgetPresetQuery::suggestedEntities(),
            (std::vector<WidgetPresetEntity>{{evening, "Вечер"}, {morning, "Утро"}}));
}

TEST_F(WidgetQueries, GiveTheRequestedEntitiesInSnapshotOrderOnceAndDropUnknownOnes) {
  WidgetStore::save(threeDisplays());
  struct Case {
    const char* name;
    std::vector<std::string> requested;
    std::vector<std::string> given;
  };
  // The snapshot decides the order, not the request: asking for 7789… and then 1552… gives 1552…
  // first. An id asked for twice comes back once, and an empty request gives nothing rather than
  // everything.
  const std::vector<Case> cases{
      {"in another order", {"7789-23305-16843009", "1552-41010-0"}, {"1552-41010-0", "7789-23305-16843009"}},
      {"twice", {"4268-16816-1112687436", "4268-16816-1112687436"}, {"4268-16816-1112687436"}},
      {"unknown", {"0-0-0", "1552-41010-0"}, {"1552-41010-0"}},
      {"none", {}, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> given;
    for (const auto& entity : WidgetDisplayQuery::entities(test.requested)) given.push_back(entity.id);
    EXPECT_EQ(given, test.given);
  }
  // A well-formed id that no preset has, so it is dropped by the lookup and not by parsing.
  const auto unknown = *Uuid::parse("00000000-0000-0000-0000-000000000001");
  // Four ids are asked for; without the unknown one and the repeated morning two remain, with
  // evening first as in the snapshot.
  EXPECT_EQ(WidgetPresetQuery::entities({morning, unknown, evening, morning}),
            (std::vector<WidgetPresetEntity>{{evening, "Вечер"}, {morning, "Утро"}}));
}

TEST_F(WidgetQueries, ReadTheSnapshotAfreshAndOfferNothingWithoutOne) {
  // Nothing has been saved yet, so both queries must cope with a missing file.
  EXPECT_TRUE(WidgetDisplayQuery::suggestedEntities().empty());
  EXPECT_TRUE(WidgetPresetQuery::entities({evening}).empty());
  WidgetStore::save(threeDisplays());
  EXPECT_EQ(WidgetDisplayQuery::suggestedEntities().size(), 3u);
  auto fewer = threeDisplays();
  // Keeps the first display and drops the evening preset, so the second save differs from the
  // first in both lists. A query that held on to the earlier snapshot would still give three
  // displays.
  fewer.displays.resize(1);
  fewer.presets.erase(fewer.presets.begin());
  WidgetStore::save(fewer);
  EXPECT_EQ(WidgetDisplayQuery::suggestedEntities().size(), 1u);
  EXPECT_EQ(WidgetPresetQuery::entities({evening, morning}), (std::vector<WidgetPresetEntity>{{morning, "Утро"}}));
  // Unreadable: the store gives the empty snapshot.
  std::ofstream(WidgetStore::fileLocation(), std::ios::trunc) << R"({"displays": []})";
  // The file just written has a displays list but no presets, and that makes the whole snapshot
  // unreadable, for both queries.
  EXPECT_TRUE(WidgetDisplayQuery::suggestedEntities().empty());
  EXPECT_TRUE(WidgetPresetQuery::suggestedEntities().empty());
}

}  // namespace
}  // namespace tarnivox
