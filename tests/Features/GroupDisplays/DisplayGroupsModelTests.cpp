/*
 * Checks the display groups model by itself: its edits, the stored form, and how group members are
 * matched to online displays. Members are hardware keys, while most calls take a display id, which
 * the fake repository turns into a key. Edits go through the model and are then checked in its
 * groups, in the settings and in the groupsChanged signal. The online displays come from a vector
 * the tests change directly, and alignment requests end in a recording hook.
 */
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Support/Doubles/FakeDisplayRepository.hpp"

namespace tarnivox {
namespace {

using testing::FakeDisplayRepository;
using Flag = DisplayGroupsModel::Flag;
using Keys = std::set<std::string>;

Display shownExternal(DisplayID id, std::string name) {
  return Display(id, name, false, std::nullopt, false, name, false, false);
}

std::vector<DisplayID> ids(const std::vector<Display>& displays) {
  std::vector<DisplayID> out;
  for (const auto& display : displays) out.push_back(display.id());
  return out;
}

class DisplayGroupsModelTest : public ::testing::Test {
 protected:
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  std::vector<Display> online;
  std::unique_ptr<DisplayGroupsModel> model;
  std::vector<std::pair<DisplayID, std::vector<DisplayID>>> alignments;

  void SetUp() override {
    // Ids 2 and 4 share key "B" on purpose, to stand for two displays that report the same
    // hardware key. Display 4 is not online until a test adds it.
    repository.hardwareKeys = {{1, "A"}, {2, "B"}, {3, "C"}, {4, "B"}};
    online = {shownExternal(1, "Панель"), shownExternal(2, "Стол"), shownExternal(3, "Сбоку")};
    make();
  }
  // Builds a new model over the same settings, which acts as a restart: its groups come from what
  // was stored. The hook belongs to the model and must be set again each time.
  void make() {
    model = std::make_unique<DisplayGroupsModel>(repository, defaults, [this] { return online; });
    model->alignScale = [this](const Display& reference, const std::vector<Display>& others) {
      alignments.emplace_back(reference.id(), ids(others));
    };
  }
  // Gives the group a random id, so groups with equal names and members are still told apart.
  DisplayGroup group(std::string name, std::vector<std::string> members, bool brightness, bool color) {
    return DisplayGroup(Uuid::random(), std::move(name), std::move(members), brightness, color);
  }
};

TEST_F(DisplayGroupsModelTest, PeersAreTheUnionOfTheGroupsSharingTheFlagWithoutTheKeyItself) {
  // For "A" with brightness, G1 gives "B", G2 gives "C" and G4 gives "B" again, which the set
  // holds once. "D" and "Z" belong to no display in the repository, so peers are worked out from
  // keys alone.
  model->setGroups({group("G1", {"A", "B"}, true, false), group("G2", {"A", "C"}, true, false),
                    group("G3", {"C", "D"}, false, true), group("G4", {"B", "A"}, true, false)});
  const struct {
    const char* what;
    std::string key;
    Flag flag;
    Keys expected;
  } cases[] = {
      {"two groups with brightness on", "A", Flag::syncsBrightness, {"B", "C"}},
      {"brightness on is no colour link", "A", Flag::syncsColor, {}},
      {"a member of one group", "B", Flag::syncsBrightness, {"A"}},
      {"offline members still follow", "C", Flag::syncsColor, {"D"}},
      {"a key in no group", "Z", Flag::syncsBrightness, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(model->peers(c.key, c.flag), c.expected) << c.what;
}

TEST_F(DisplayGroupsModelTest, NewGroupsAreNumberedByHowManyThereAreAndStartEmptyOrWithTheDisplay) {
  QSignalSpy changed(model.get(), &DisplayGroupsModel::groupsChanged);
  model->add();
  model->add(3);
  ASSERT_EQ(model->groups().size(), 2u);
  EXPECT_EQ(model->groups()[0].name, "Группа 1");
  EXPECT_TRUE(model->groups()[0].members.empty());
  EXPECT_FALSE(model->groups()[0].syncsBrightness);
  EXPECT_FALSE(model->groups()[0].syncsColor);
  EXPECT_EQ(model->groups()[1].name, "Группа 2");
  EXPECT_EQ(model->groups()[1].members, std::vector<std::string>{"C"});

  // One group is left, "Группа 2", so the next one is numbered 1 + 1 and gets the same name. Names
  // may repeat; only the id tells groups apart.
  model->remove(model->groups()[0].id);
  model->add();
  ASSERT_EQ(model->groups().size(), 2u);
  EXPECT_EQ(model->groups()[1].name, "Группа 2");
  EXPECT_NE(model->groups()[0].id, model->groups()[1].id);
  // Three additions and one removal, with one signal for each.
  EXPECT_EQ(changed.count(), 4);
}

TEST_F(DisplayGroupsModelTest, TheStoredFormIsAnArrayOfGroupsWithUpperCaseIds) {
  const auto id = *Uuid::parse("0F8E1C4A-2B7D-4E3F-9A1B-C2D3E4F5A6B7");
  model->setGroups({DisplayGroup(id, "Стол", {"A", "B"}, true, false)});
  const Json expected = Json::parse(R"([{"id": "0F8E1C4A-2B7D-4E3F-9A1B-C2D3E4F5A6B7", "name": "Стол",
      "members": ["A", "B"], "syncsBrightness": true, "syncsColor": false}])");
  EXPECT_EQ(defaults.jsonData(DisplayGroupsModel::defaultsKey), expected);

  // The new model must read back an equal group, id included.
  make();
  EXPECT_EQ(model->groups(), (std::vector<DisplayGroup>{DisplayGroup(id, "Стол", {"A", "B"}, true, false)}));
}

TEST_F(DisplayGroupsModelTest, StoredDataThatDoesNotReadGivesNoGroupsAndIsNotTouched) {
  const struct {
    const char* what;
    std::optional<Json> stored;
    std::size_t expected;
  } cases[] = {
      {"nothing stored", std::nullopt, 0},
      {"an object", Json::object(), 0},
      {"a group without flags is skipped, the next kept",
       Json::parse(R"([{"id": "0F8E1C4A-2B7D-4E3F-9A1B-C2D3E4F5A6B7", "name": "x", "members": []},
                       {"id": "1F8E1C4A-2B7D-4E3F-9A1B-C2D3E4F5A6B7", "name": "y", "members": ["A"],
                        "syncsBrightness": false, "syncsColor": true}])"),
       1},
  };
  for (const auto& c : cases) {
    defaults.remove(DisplayGroupsModel::defaultsKey);
    if (c.stored) defaults.setJsonData(DisplayGroupsModel::defaultsKey, *c.stored);
    make();
    EXPECT_EQ(model->groups().size(), c.expected) << c.what;
    // Loading does not write: the stored data stays as it was even when a group in it was skipped.
    EXPECT_EQ(defaults.jsonData(DisplayGroupsModel::defaultsKey), c.stored) << c.what;
  }
}

TEST_F(DisplayGroupsModelTest, AGroupThatCannotBeEncodedLeavesTheStoredDataAsItWas) {
  model->add(1);
  const auto stored = defaults.jsonData(DisplayGroupsModel::defaultsKey);
  ASSERT_TRUE(stored);
  // The byte 0xff is not valid UTF-8, so the list cannot be written as JSON. The new name lives on
  // in memory, and the settings keep the last list that could be written.
  model->update(model->groups()[0].id, [](DisplayGroup& group) { group.name = "Ст\xffл"; });
  EXPECT_EQ(model->groups()[0].name, "Ст\xffл");
  EXPECT_EQ(defaults.jsonData(DisplayGroupsModel::defaultsKey), stored);
}

TEST_F(DisplayGroupsModelTest, MembershipEditsNeverRepeatAKeyAndMoveAMemberToTheEnd) {
  model->setGroups({group("G", {"A", "B", "C"}, false, false)});
  const auto id = model->groups()[0].id;
  // Display 1 is already a member. Adding it takes its key out first and then appends it, so A, B,
  // C becomes B, C, A without a repeat.
  model->setMember(true, 1, id);
  EXPECT_EQ(model->groups()[0].members, (std::vector<std::string>{"B", "C", "A"}));
  model->setMember(false, 2, id);
  EXPECT_EQ(model->groups()[0].members, (std::vector<std::string>{"C", "A"}));

  QSignalSpy changed(model.get(), &DisplayGroupsModel::groupsChanged);
  // With the stored list removed, its return shows that an edit wrote it. The same step is used
  // before the later checks.
  defaults.remove(DisplayGroupsModel::defaultsKey);
  model->setMember(false, 2, id);  // not a member: stored again all the same
  EXPECT_TRUE(defaults.contains(DisplayGroupsModel::defaultsKey));
  EXPECT_EQ(model->groups()[0].members, (std::vector<std::string>{"C", "A"}));

  defaults.remove(DisplayGroupsModel::defaultsKey);
  // An edit aimed at an unknown id stops before storing, unlike remove() below, which stores the
  // list whether or not it took something out.
  model->setMember(true, 2, Uuid::random());  // no such group: nothing stored
  model->update(Uuid::random(), [](DisplayGroup& group) { group.name = "x"; });
  EXPECT_FALSE(defaults.contains(DisplayGroupsModel::defaultsKey));
  model->remove(Uuid::random());  // the unchanged list is stored
  EXPECT_TRUE(defaults.contains(DisplayGroupsModel::defaultsKey));
  EXPECT_EQ(model->groups().size(), 1u);

  // An equal list is stored again without a notice.
  const auto before = changed.count();
  defaults.remove(DisplayGroupsModel::defaultsKey);
  model->setGroups(model->groups());
  EXPECT_EQ(changed.count(), before);
  EXPECT_TRUE(defaults.contains(DisplayGroupsModel::defaultsKey));
}

TEST_F(DisplayGroupsModelTest, OnlineMembersAndAlignmentFollowTheOnlineDisplays) {
  model->setGroups({group("G", {"C", "B", "Z"}, false, false)});
  const auto g = model->groups()[0];
  // The result follows the order of the online displays, not C, B, Z as in the group. "Z" matches
  // no online display and is left out.
  EXPECT_EQ(ids(model->onlineMembers(g)), (std::vector<DisplayID>{2, 3}));
  EXPECT_TRUE(model->contains(2, g));
  EXPECT_FALSE(model->contains(1, g));

  // Two displays reporting one hardware key both count.
  online.push_back(shownExternal(4, "Второй стол"));
  EXPECT_EQ(ids(model->onlineMembers(g)), (std::vector<DisplayID>{2, 3, 4}));
  // The reference is left out by id and not by key: display 4 shares key "B" with display 2 and
  // must still be matched to it.
  model->align(g, online[1]);
  ASSERT_EQ(alignments.size(), 1u);
  EXPECT_EQ(alignments[0], (std::pair<DisplayID, std::vector<DisplayID>>{2, {3, 4}}));

  // Only the reference online: asked all the same, with nobody to match.
  online = {shownExternal(2, "Стол")};
  model->align(g, online[0]);
  EXPECT_EQ(alignments.back(), (std::pair<DisplayID, std::vector<DisplayID>>{2, {}}));

  // All members gone: they stay members and still answer as peers.
  online.clear();
  // The copy g was taken before this edit, but its id still finds the group in the model.
  model->update(g.id, [](DisplayGroup& group) { group.syncsColor = true; });
  EXPECT_TRUE(model->onlineMembers(g).empty());
  EXPECT_EQ(model->peers("B", Flag::syncsColor), (Keys{"C", "Z"}));

  // Without a hook align does nothing, so the count stays at the two requests made above.
  model->alignScale = nullptr;
  model->align(g, shownExternal(2, "Стол"));
  EXPECT_EQ(alignments.size(), 2u);
}

}  // namespace
}  // namespace tarnivox
