/*
 * Tests the hotkeys model against a registry double and in-memory settings. Construction reads the
 * stored list and registers its combinations, so a test stores the list and prepares the registry
 * before it calls makeModel. Later edits go through the model, which saves the list, registers
 * anew and works out the problems. A press in the registry comes back as a command in the
 * performed list.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "HotkeysTestKeys.hpp"

namespace tarnivox {
namespace {

using hotkeys_test::optionCommandD;
const KeyCombo controlF5{96, KeyCombo::control};

class HotkeysModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<HotkeysModel> makeModel() {
    return std::make_unique<HotkeysModel>(registry, defaults, [this](AppCommand command) { performed.push_back(command); });
  }
  void store(const Json& value) { defaults.setJsonData("hotkeys", value); }
  // Dereferences without a check, so call it only while the key is stored.
  Json stored() const { return *defaults.jsonData("hotkeys"); }
  // Builds the JSON through HotkeyBinding itself, so stored input and expected output share one
  // format.
  static Json binding(const Uuid& id, std::optional<KeyCombo> combo, std::vector<std::string> words) {
    return HotkeyBinding(id, combo, std::move(words)).toJson();
  }

  testing::FakeHotkeyRegistry registry;
  MemorySettingsStore defaults;
  std::vector<AppCommand> performed;
};

TEST_F(HotkeysModelTest, WithNothingStoredTheControlPanelBindingIsRegisteredAndNothingIsWritten) {
  auto model = makeModel();
  ASSERT_EQ(model->bindings().size(), 1u);
  const auto& only = model->bindings().front();
  EXPECT_EQ(only.combo, optionCommandD);
  EXPECT_EQ(only.arguments, (std::vector<std::string>{"open", "pult"}));
  EXPECT_EQ(registry.registered, (std::map<Uuid, KeyCombo>{{only.id, optionCommandD}}));
  EXPECT_TRUE(model->problems().empty());
  // The default binding lives in memory only; reading it must not turn it into a saved list.
  EXPECT_FALSE(defaults.contains("hotkeys"));
}

TEST_F(HotkeysModelTest, TheRegistryDescribesABindingByItsCommandsWordsWhileTheModelLives) {
  const auto id = Uuid::random();
  store(Json::array({binding(id, controlF5, {"open", "desk"})}));
  auto model = makeModel();
  // Calling an empty function would throw, so the test stops here if none was set.
  ASSERT_TRUE(registry.describe);
  EXPECT_EQ(registry.describe(id), "Tarnivox: open desk");
  EXPECT_EQ(registry.describe(Uuid::random()), "");
  model.reset();
  // The function is taken back when the model goes, so the registry cannot call into a destroyed
  // model.
  EXPECT_FALSE(registry.describe);
}

TEST_F(HotkeysModelTest, WhatIsStoredDecidesBetweenTheDefaultAndTheList) {
  struct Case {
    const char* name;
    std::optional<Json> value;
    std::size_t bindings;
    bool isDefault;
  };
  // An empty array is a valid list, that of a user who removed every binding, and must not bring
  // the default back. A value that is no array counts as nothing stored.
  for (const auto& c : {Case{"empty array", Json::array(), 0, false}, Case{"object", Json::object(), 1, true},
                        Case{"number", Json(3), 1, true}}) {
    SCOPED_TRACE(c.name);
    MemorySettingsStore fresh;
    fresh.setJsonData("hotkeys", *c.value);
    HotkeysModel model(registry, fresh, [](AppCommand) {});
    EXPECT_EQ(model.bindings().size(), c.bindings);
    const std::vector<std::string> openPult{"open", "pult"};
    // The emptiness check comes first because the empty-array case has no element 0.
    EXPECT_EQ(!model.bindings().empty() && model.bindings()[0].arguments == openPult, c.isDefault);
  }
}

TEST_F(HotkeysModelTest, AnUnreadableElementIsLoggedKeptAndWrittenBackInPlace) {
  const auto first = Uuid::random(), third = Uuid::random();
  // The id makes the element unreadable, and the unknown field shows whether it is written back
  // whole.
  const Json strange = {{"id", "not a uuid"}, {"arguments", {"open"}}, {"future", true}};
  store(Json::array({binding(first, controlF5, {"open", "desk"}), strange, binding(third, std::nullopt, {"open", "rules"})}));
  ScopedLogCapture log;
  auto model = makeModel();
  ASSERT_EQ(model->bindings().size(), 2u);
  EXPECT_EQ(model->bindings()[0].id, first);
  EXPECT_EQ(model->bindings()[1].id, third);
  EXPECT_EQ(log.messages("Hotkey").size(), 1u);
  // A change to one binding writes the whole list. The third binding is at index 1 in the model
  // but at 2 in the store, because the unreadable element keeps its place between them.
  model->setCombo(optionCommandD, third);
  const auto written = stored();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1], strange);
  EXPECT_EQ(written[2], binding(third, optionCommandD, {"open", "rules"}));
}

TEST_F(HotkeysModelTest, ALaterBindingWithTheSameComboIsADuplicateUntilTheFirstGoes) {
  const auto first = Uuid::random(), second = Uuid::random();
  store(Json::array({binding(first, optionCommandD, {"open", "pult"}), binding(second, optionCommandD, {"open", "desk"})}));
  auto model = makeModel();
  // List order decides: the first binding gets the combination, and the second is marked without
  // being registered.
  EXPECT_EQ(registry.registered, (std::map<Uuid, KeyCombo>{{first, optionCommandD}}));
  EXPECT_EQ(model->problems(), (std::map<Uuid, HotkeyProblem>{{second, HotkeyProblem::duplicate}}));
  model->remove(first);
  // Removing the first frees the combination, and the second takes it over without any change of
  // its own.
  EXPECT_EQ(registry.registered, (std::map<Uuid, KeyCombo>{{second, optionCommandD}}));
  EXPECT_TRUE(model->problems().empty());
}

TEST_F(HotkeysModelTest, ARefusedComboIsTakenAndOneErrorLineCountsTheRefusals) {
  // Has to be set before the model is built, as registration happens in the constructor.
  registry.takenBySystem.insert(optionCommandD);
  ScopedLogCapture log;
  auto model = makeModel();
  const auto id = model->bindings().front().id;
  EXPECT_EQ(model->problems(), (std::map<Uuid, HotkeyProblem>{{id, HotkeyProblem::taken}}));
  // One line carries the number of refusals, here 1, however many bindings were refused.
  EXPECT_EQ(log.messages("Hotkey"), (std::vector<std::string>{"1 hotkeys refused by the system"}));
}

TEST_F(HotkeysModelTest, AddedBindingsAreSavedWithoutACombinationAndNotRegistered) {
  // Stores an empty list so that the default binding does not appear beside the added one.
  store(Json::array());
  auto model = makeModel();
  const auto id = model->add(AppCommand::parse(std::vector<std::string>{"brightness", "up"}).value());
  ASSERT_EQ(model->bindings().size(), 1u);
  EXPECT_EQ(model->bindings()[0].id, id);
  EXPECT_FALSE(model->bindings()[0].combo);
  EXPECT_EQ(stored().size(), 1u);
  // Without a combination there is nothing to register, and that is not a problem to show.
  EXPECT_TRUE(registry.registered.empty());
  EXPECT_TRUE(model->problems().empty());
}

TEST_F(HotkeysModelTest, AnUnknownIdChangesNothingForSetComboAndWritesTheListForRemove) {
  store(Json::array());
  auto model = makeModel();
  model->setCombo(controlF5, Uuid::random());
  EXPECT_EQ(stored(), Json::array());
  // Writing the same empty list again would go unnoticed, so the key is removed first: if it
  // reappears, something was written.
  defaults.remove("hotkeys");
  model->setCombo(controlF5, Uuid::random());
  EXPECT_FALSE(defaults.contains("hotkeys"));
  model->remove(Uuid::random());
  // Unlike setCombo, remove saves the list even when no binding has the id.
  EXPECT_EQ(stored(), Json::array());
}

TEST_F(HotkeysModelTest, RecordingUnregistersEverythingAndKeepsTheProblems) {
  const auto first = Uuid::random(), second = Uuid::random();
  store(Json::array({binding(first, optionCommandD, {"open", "pult"}), binding(second, optionCommandD, {"open", "desk"})}));
  auto model = makeModel();
  const auto problems = model->problems();
  model->setRecording(true);
  EXPECT_TRUE(registry.registered.empty());
  EXPECT_EQ(model->problems(), problems);
  // This ends the duplicate, yet the old problems stay until recording stops. Only then is
  // everything registered again and the problems worked out from the new combinations.
  model->setCombo(controlF5, second);  // the problems of a registration while recording are not shown
  EXPECT_EQ(model->problems(), problems);
  model->setRecording(false);
  EXPECT_EQ(registry.registered, (std::map<Uuid, KeyCombo>{{first, optionCommandD}, {second, controlF5}}));
  EXPECT_TRUE(model->problems().empty());
}

TEST_F(HotkeysModelTest, OwnerIsTheFirstOtherBindingWithTheCombo) {
  const auto first = Uuid::random(), second = Uuid::random();
  store(Json::array({binding(first, optionCommandD, {"open", "pult"}), binding(second, controlF5, {"open", "desk"})}));
  auto model = makeModel();
  EXPECT_EQ(model->owner(optionCommandD, second)->id, first);
  // The binding passed as the second argument is left out of the search, so a binding never
  // conflicts with its own combination.
  EXPECT_FALSE(model->owner(optionCommandD, first));
  EXPECT_FALSE(model->owner(KeyCombo(2, KeyCombo::command), second));
}

TEST_F(HotkeysModelTest, DeletingAPresetRemovesTheBindingsThatApplyItById) {
  const auto preset = Uuid::random();
  const auto byID = Uuid::random(), byName = Uuid::random();
  // One binding names the preset by its id and the other by a name. Only the id can be matched to
  // the deleted preset, so the second has to survive.
  store(Json::array({binding(byID, controlF5, {"preset", preset.string()}), binding(byName, std::nullopt, {"preset", "Вечер"})}));
  auto model = makeModel();
  model->removeBindings(Uuid::random());
  EXPECT_EQ(stored().size(), 2u);
  // Removes the key so that a write without a match would show.
  defaults.remove("hotkeys");
  model->removeBindings(Uuid::random());
  EXPECT_FALSE(defaults.contains("hotkeys"));  // no match writes nothing
  model->removeBindings(preset);
  ASSERT_EQ(model->bindings().size(), 1u);
  EXPECT_EQ(model->bindings()[0].id, byName);
  // The remaining binding has no combination, so nothing is left to register.
  EXPECT_TRUE(registry.registered.empty());
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(HotkeysModelTest, APressRunsTheBoundCommandUnlessItsWordsNoLongerParse) {
  const auto good = Uuid::random(), bad = Uuid::random();
  store(Json::array({binding(good, optionCommandD, {"open", "desk"}), binding(bad, controlF5, {"fly", "away"})}));
  auto model = makeModel();
  // Pressed first, so that the empty list proves the unparsable words ran nothing; the later press
  // then has to be the only entry.
  registry.press(bad);
  EXPECT_TRUE(performed.empty());
  registry.press(good);
  ASSERT_EQ(performed.size(), 1u);
  EXPECT_EQ(performed[0], AppCommand::open(AppCommand::Surface::desk));
}

}  // namespace
}  // namespace tarnivox
