/*
 * Drives the display list model through a fake repository and an in-memory settings store, and
 * checks what it lists, remembers and stores. A typical test fills repository.displayList, starts
 * an observer, then calls fireChange so that the model reads the list again. Results are read from
 * three sides: the model's getters, the settings under its keys, and the lists passed to its
 * onChange hook. Stored maps are read when the model is constructed, so a test that needs earlier
 * data puts it into the settings first. Displays come and go by id, while names and identities are
 * kept by hardware key.
 */
#include "Features/DisplayList/DisplayListModel.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Support/Doubles/FakeDisplayRepository.hpp"

namespace tarnivox {
namespace {

using testing::FakeDisplayRepository;

// Keeps the shown name apart from the name the system reports, since the model records them in
// different places. The fallback flag marks a shown name that merely stands in for a missing one.
// The last constructor argument, false here, is the sleep state.
Display named(DisplayID id, std::string name, std::optional<std::string> systemName, bool fallback = false,
              bool builtIn = false) {
  return Display(id, std::move(name), builtIn, std::nullopt, fallback, std::move(systemName), false, false);
}

// Copies the text byte for byte without parsing it, so that broken JSON can be put into the
// settings as well.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class DisplayListModelTest : public ::testing::Test {
 protected:
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  // Holds a copy of the list from each hook run, so the size counts the runs and an entry shows
  // the list as it was then.
  std::vector<std::vector<Display>> hookRuns;
  std::vector<QCoro::Task<void>> observers;
  // An observer started with observing.replace() is ended by observing.cancel().
  TaskSlot observing;

  void SetUp() override {
    // Ids 1 to 3 have keys before a model exists. A test that shows another id adds its key first,
    // because names and identities are filed under it.
    repository.hardwareKeys = {{1, "1552-41006-1"}, {2, "7789-2-0"}, {3, "4268-9-33"}};
  }
  void TearDown() override {
    // Lets every observer see its cancellation, so that none is left suspended.
    observing.cancel();
    // Models are locals of the test bodies and are destroyed by now. This change resumes observers
    // that are still waiting, and they must finish instead of going on with a model that is gone.
    repository.fireChange();
    for (const auto& task : observers) EXPECT_TRUE(task.isReady());
  }

  // The hook is set before observing starts because its first run takes place inside the observe
  // call; set afterwards, it would miss that run.
  void observe(DisplayListModel& model) {
    model.onChange = [this](const std::vector<Display>& displays) { hookRuns.push_back(displays); };
    observers.push_back(model.observe(observing.replace()));
  }

  // Gives nullopt when the key is missing or holds something other than a dictionary, and an empty
  // map for an empty dictionary. Tests can so tell "never written" from "written empty". The
  // values are expected to be strings.
  std::optional<DisplayNames> storedNames(std::string_view key) const {
    const auto value = defaults.value(key);
    if (!value || !value->is<PropertyDictionary>()) return std::nullopt;
    DisplayNames names;
    for (const auto& [k, v] : *value->get<PropertyDictionary>()) names[k] = *v.get<std::string>();
    return names;
  }
};

TEST_F(DisplayListModelTest, FirstStartRecordsEveryDisplayAndRunsTheHookOnce) {
  repository.displayList = {named(1, "Встроенный экран", std::nullopt, true, true), named(2, "LG HDR 4K", "LG HDR 4K")};
  DisplayListModel model(repository, defaults);
  // Construction neither reads the repository nor writes the known names; both wait for the
  // observer.
  EXPECT_TRUE(model.displays().empty());
  EXPECT_FALSE(defaults.contains(DisplayListModel::knownNamesKey));

  observe(model);
  EXPECT_EQ(model.displays(), repository.displayList);
  const DisplayNames names{{"1552-41006-1", "Встроенный экран"}, {"7789-2-0", "LG HDR 4K"}};
  EXPECT_EQ(model.knownNames(), names);
  EXPECT_EQ(storedNames(DisplayListModel::knownNamesKey), names);
  // The built-in display has no system name here, so its identity takes the shown name even though
  // that is a fallback: with nothing recorded under the key, a fallback is better than no name.
  const DisplayIdentities identities{{"1552-41006-1", DisplayIdentity("1552-41006-1", "Встроенный экран", true)},
                                     {"7789-2-0", DisplayIdentity("7789-2-0", "LG HDR 4K", false)}};
  EXPECT_EQ(model.knownIdentities(), identities);
  const auto stored = defaults.jsonData(DisplayListModel::knownIdentitiesKey);
  ASSERT_TRUE(stored);
  // Parsed values are compared, not text, so spacing and line breaks in the stored JSON do not
  // matter.
  EXPECT_EQ(*stored, Json::parse(R"({"1552-41006-1": {"hardwareKey": "1552-41006-1", "name": "Встроенный экран",
                                                      "isBuiltIn": true},
                                     "7789-2-0": {"hardwareKey": "7789-2-0", "name": "LG HDR 4K", "isBuiltIn": false}})"));
  ASSERT_EQ(hookRuns.size(), 1u);
  EXPECT_EQ(hookRuns[0], repository.displayList);
  // The observer is still registered after its first run and waits for the next change.
  EXPECT_EQ(repository.listenerCount(), 1u);
}

// The first hook run may itself change the displays (a display a crash left off is turned on
// again): that change is reported while the hook runs and must bring a second run.
TEST_F(DisplayListModelTest, AChangeReportedDuringTheFirstHookRunRunsTheHookAgain) {
  repository.displayList = {named(1, "Встроенный экран", std::nullopt, true, true)};
  DisplayListModel model(repository, defaults);
  // The hook is set by hand because it has to change the repository from inside its own run. The
  // size check limits this to the first run; without it each run would report another change and
  // bring yet another run.
  model.onChange = [this](const std::vector<Display>& displays) {
    hookRuns.push_back(displays);
    if (hookRuns.size() == 1) {
      repository.displayList.push_back(named(2, "LG HDR 4K", "LG HDR 4K"));
      repository.fireChange();
    }
  };
  observers.push_back(model.observe(observing.replace()));
  // No change is fired after observe returns, so the second run has to come from the one reported
  // inside the first.
  ASSERT_EQ(hookRuns.size(), 2u);
  EXPECT_EQ(hookRuns[1], repository.displayList);
}

// Ids 2 and 5 share one hardware key, so the four steps show one display under changing ids and
// names. A fallback is recorded only while the key has no name: "Экран 2" is taken, "Экран 5" is
// not. The system's name then replaces the fallback, and a later fallback cannot push it out.
TEST_F(DisplayListModelTest, AFallbackNameIsKeptUntilTheSystemNamesTheDisplay) {
  DisplayListModel model(repository, defaults);
  struct Step {
    Display shown;
    std::string knownName;
    std::string identityName;
  };
  for (const auto& [shown, knownName, identityName] : {
           Step{named(2, "Экран 2", std::nullopt, true), "Экран 2", "Экран 2"},
           // the id changed between connections: the fallback for the same key is not taken
           Step{named(5, "Экран 5", std::nullopt, true), "Экран 2", "Экран 2"},
           Step{named(5, "DELL U2720Q", "DELL U2720Q"), "DELL U2720Q", "DELL U2720Q"},
           Step{named(5, "Экран 5", std::nullopt, true), "DELL U2720Q", "DELL U2720Q"},
       }) {
    // Gives id 5 the key that id 2 already has. It must be in place before the refresh below looks
    // the key up.
    repository.hardwareKeys[5] = "7789-2-0";
    repository.displayList = {shown};
    // The first pass starts the observer, whose initial run reads the list; later passes report a
    // change to that same observer. Four steps therefore make four hook runs.
    if (observers.empty())
      observe(model);
    else
      repository.fireChange();
    EXPECT_EQ(model.knownNames().at("7789-2-0"), knownName) << shown.name();
    EXPECT_EQ(model.knownIdentities().at("7789-2-0").name, identityName) << shown.name();
  }
  EXPECT_EQ(hookRuns.size(), 4u);
}

// The known name follows what is shown, while the identity prefers the system's name and uses the
// shown one only when the system has none.
TEST_F(DisplayListModelTest, AUserGivenNameIsKnownTheIdentityKeepsTheSystemsName) {
  DisplayListModel model(repository, defaults);
  // Named by the user while the system has no name for it: no fallback, so both are replaced.
  repository.displayList = {named(2, "Стол", std::nullopt, false)};
  observe(model);
  EXPECT_EQ(model.knownNames().at("7789-2-0"), "Стол");
  EXPECT_EQ(model.knownIdentities().at("7789-2-0"), DisplayIdentity("7789-2-0", "Стол", false));

  repository.displayList = {named(2, "Стол", "LG HDR 4K", false)};
  repository.fireChange();
  // The system has now named the display, yet the shown name is still the user's. Only the
  // identity moves to the system's name.
  EXPECT_EQ(model.knownNames().at("7789-2-0"), "Стол");
  EXPECT_EQ(model.knownIdentities().at("7789-2-0"), DisplayIdentity("7789-2-0", "LG HDR 4K", false));
  // Asking for the identity of a listed display follows the same rule as the recorded one: system
  // name first.
  EXPECT_EQ(model.identity(repository.displayList[0]), DisplayIdentity("7789-2-0", "LG HDR 4K", false));
}

TEST_F(DisplayListModelTest, RenameTrimsStoresAndRefreshesWithoutTheHook) {
  repository.displayList = {named(2, "LG", "LG")};
  DisplayListModel model(repository, defaults);
  observe(model);
  QSignalSpy customChanged(&model, &DisplayListModel::customNamesChanged);
  struct Case {
    std::optional<std::string> given;
    std::optional<std::string> kept;
  };
  // Spaces, tabs and line breaks around a name are cut off. A name with nothing left, an empty one
  // and nullopt all remove the custom name, so the map ends up empty instead of holding an empty
  // string.
  for (const auto& [given, kept] : {Case{"  Стол \n", "Стол"}, Case{"Стол", "Стол"}, Case{" \t\n", std::nullopt},
                                    Case{"Угол", "Угол"}, Case{"", std::nullopt}, Case{std::nullopt, std::nullopt}}) {
    // Exactly one signal is expected per rename, also when nothing differs: the second case gives
    // "Стол" again, and the last one clears a map that is already empty.
    const auto before = customChanged.count();
    // Removing the stored map proves that each rename writes it. Without this, a rename that
    // skipped writing an unchanged map would still find the right value from the case before.
    defaults.remove(DisplayListModel::customNamesKey);
    // The repository reports the display under its new name, as the composition root's name
    // source makes it do: the refresh must pick it up.
    repository.displayList = {named(2, kept.value_or("LG"), "LG")};
    // No change is fired afterwards, so the new name in displays() and knownNames() comes from the
    // refresh that rename does itself.
    model.rename(2, given);
    const auto expected = kept ? DisplayNames{{"7789-2-0", *kept}} : DisplayNames{};
    EXPECT_EQ(model.customNames(), expected) << given.value_or("nil");
    EXPECT_EQ(storedNames(DisplayListModel::customNamesKey), expected) << given.value_or("nil");
    EXPECT_EQ(customChanged.count(), before + 1) << given.value_or("nil");
    EXPECT_EQ(model.displays(), repository.displayList);
    EXPECT_EQ(model.knownNames().at("7789-2-0"), kept.value_or("LG"));
  }
  // The single run is the one from observe; the six renames add none.
  EXPECT_EQ(hookRuns.size(), 1u);
}

TEST_F(DisplayListModelTest, ARefreshThatFindsNothingNewWritesNothingAndNotifiesNoOneButRunsTheHook) {
  repository.displayList = {named(1, "Built-in", "Built-in", false, true), named(2, "LG", "LG")};
  DisplayListModel model(repository, defaults);
  observe(model);
  // The spies are attached after the first run, so they count only what happens once the names are
  // already recorded.
  QSignalSpy written(&defaults, &SettingsStore::valueChanged);
  QSignalSpy displaysChanged(&model, &DisplayListModel::displaysChanged);
  QSignalSpy namesChanged(&model, &DisplayListModel::knownNamesChanged);
  QSignalSpy identitiesChanged(&model, &DisplayListModel::knownIdentitiesChanged);
  repository.fireChange();
  EXPECT_EQ(written.count(), 0);
  EXPECT_EQ(displaysChanged.count() + namesChanged.count() + identitiesChanged.count(), 0);
  // The hook answers to the report of a change, not to a difference in the list, so it runs again
  // although no signal was sent.
  EXPECT_EQ(hookRuns.size(), 2u);

  // A display falling asleep is a change of the list, not of the names.
  repository.displayList[1] = Display(2, "LG", false, std::nullopt, false, "LG", false, true);
  repository.fireChange();
  // The two lists differ only in the sleep state of display 2. That is enough for displaysChanged,
  // while names and identities stay equal and nothing is written.
  EXPECT_EQ(displaysChanged.count(), 1);
  EXPECT_EQ(written.count(), 0);
}

// A refresh replaces the list of displays but leaves the known names and identities of absent ones
// in place.
TEST_F(DisplayListModelTest, ADisplayThatWentOfflineIsStillKnown) {
  repository.displayList = {named(1, "Built-in", "Built-in", false, true), named(2, "LG", "LG")};
  DisplayListModel model(repository, defaults);
  observe(model);
  repository.displayList.pop_back();
  repository.fireChange();
  EXPECT_EQ(model.displays().size(), 1u);
  EXPECT_EQ(model.knownNames().at("7789-2-0"), "LG");
  EXPECT_TRUE(model.knownIdentities().contains("7789-2-0"));
  EXPECT_EQ(hookRuns.back(), repository.displayList);
}

// A HiDPI backing ("Office 24 HiDPI", vendor 45917, model 18500) is listed while it runs but is
// never remembered: no display menu offers it once it is gone. One an earlier version recorded is
// dropped at start, from memory and from the stored maps.
TEST_F(DisplayListModelTest, AHiDPIBackingIsListedButNeverRemembered) {
  const std::string backingKey = "45917-18500-3054195461";
  // Both keys begin with vendor 45917 and differ in the model, 22099 against 18500, so the vendor
  // alone must not decide what is left out.
  const std::string virtualScreenKey = "45917-22099-7";  // the user's own virtual screen stays known
  // The old records are stored before the model is constructed, because that is when they are read
  // and cleaned.
  defaults.setValue(DisplayListModel::knownNamesKey,
                    PropertyValue(PropertyDictionary{{"7789-2-0", "Office 24"}, {backingKey, "Office 24 HiDPI"}}));
  defaults.setJsonData(DisplayListModel::knownIdentitiesKey,
                       {{"7789-2-0", DisplayIdentity("7789-2-0", "Office 24", false).toJson()},
                        {backingKey, DisplayIdentity(backingKey, "Office 24 HiDPI", false).toJson()}});
  DisplayListModel model(repository, defaults);
  EXPECT_EQ(model.knownNames(), (DisplayNames{{"7789-2-0", "Office 24"}}));
  // Nothing has been observed yet, so the cleaned map was written back by the constructor. The
  // entry beside the dropped one is kept.
  EXPECT_EQ(storedNames(DisplayListModel::knownNamesKey), (DisplayNames{{"7789-2-0", "Office 24"}}));
  EXPECT_FALSE(model.knownIdentities().contains(backingKey));
  EXPECT_FALSE(defaults.jsonData(DisplayListModel::knownIdentitiesKey)->contains(backingKey));

  repository.hardwareKeys[7] = backingKey;
  repository.hardwareKeys[8] = virtualScreenKey;
  repository.displayList = {named(2, "Office 24", "Office 24"), named(7, "Office 24 HiDPI", "Office 24 HiDPI"),
                            named(8, "Стол", "Стол")};
  observe(model);
  // The backing counts in the list and in what the hook receives; the checks below show that it is
  // left out of the remembered maps, in memory and in the settings.
  EXPECT_EQ(model.displays().size(), 3u);
  EXPECT_EQ(hookRuns.back().size(), 3u);
  EXPECT_FALSE(model.knownNames().contains(backingKey));
  EXPECT_FALSE(model.knownIdentities().contains(backingKey));
  EXPECT_EQ(model.knownNames().at(virtualScreenKey), "Стол");
  EXPECT_FALSE(storedNames(DisplayListModel::knownNamesKey)->contains(backingKey));
  EXPECT_FALSE(defaults.jsonData(DisplayListModel::knownIdentitiesKey)->contains(backingKey));
}

TEST_F(DisplayListModelTest, WithoutAHookTheListStaysCurrent) {
  DisplayListModel model(repository, defaults);
  // Starts observing directly, since the fixture's observe() would set a hook. With onChange
  // empty, a change must still refresh the list and the names.
  observers.push_back(model.observe(observing.replace()));
  repository.displayList = {named(3, "Sidecar", "Sidecar")};
  repository.fireChange();
  EXPECT_EQ(model.displays(), repository.displayList);
  EXPECT_EQ(model.knownNames().at("4268-9-33"), "Sidecar");
}

TEST_F(DisplayListModelTest, ObservingEndsWhenCancelledOrWhenTheModelIsGone) {
  auto model = std::make_unique<DisplayListModel>(repository, defaults);
  TaskSlot slot;
  auto task = model->observe(slot.replace());
  slot.cancel();
  // The observer is suspended until a change arrives, so one is fired to let it notice the
  // cancellation.
  repository.fireChange();
  EXPECT_TRUE(task.isReady());

  int runs = 0;
  model->onChange = [&](const std::vector<Display>&) { ++runs; };
  // Started without a slot, so there is nothing to cancel and only the end of the model can stop
  // it.
  observers.push_back(model->observe());
  model.reset();
  repository.fireChange();
  // The one run comes from the start of observing. The change fired after reset() adds none, and
  // the observer has given up its listener.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(repository.listenerCount(), 0u);
}

// Names are kept as a dictionary and identities as JSON bytes. A value of the wrong kind or form
// gives an empty map, while a bad entry costs only itself: in the last case "4-5-6" has a number
// as its name and an identity with fields missing, so just "1-2-3" is read from either map.
TEST_F(DisplayListModelTest, StoredMapsAreReadEntryByEntryAndBadFormsGiveEmptyMaps) {
  struct Case {
    const char* what;
    std::optional<PropertyValue> names;
    std::optional<PropertyValue> identities;
    DisplayNames expectedNames;
    std::size_t expectedIdentities;
  };
  // One complete identity, used both inside an array, where it must not be read, and inside an
  // object, where it must.
  const std::string good = R"({"hardwareKey": "1-2-3", "name": "LG", "isBuiltIn": false})";
  for (const auto& c : {
           Case{"missing", std::nullopt, std::nullopt, {}, 0},
           Case{"other kinds", PropertyValue("LG"), PropertyValue(PropertyDictionary{}), {}, 0},
           Case{"not JSON", PropertyValue(PropertyDictionary{{"1-2-3", "LG"}}), PropertyValue(bytesOf("{\"1-2-3\":")),
                {{"1-2-3", "LG"}}, 0},
           Case{"JSON that is no object", std::nullopt, PropertyValue(bytesOf("[" + good + "]")), {}, 0},
           Case{"one bad entry among good ones",
                PropertyValue(PropertyDictionary{{"1-2-3", "LG"}, {"4-5-6", PropertyValue(std::int64_t{4})}}),
                PropertyValue(bytesOf(R"({"1-2-3": )" + good + R"(, "4-5-6": {"hardwareKey": "4-5-6"}})")),
                {{"1-2-3", "LG"}}, 1},
       }) {
    // A new store for each case keeps values of the previous one from showing through where a case
    // stores nothing.
    MemorySettingsStore store;
    if (c.names) store.setValue(DisplayListModel::knownNamesKey, *c.names);
    if (c.names) store.setValue(DisplayListModel::customNamesKey, *c.names);
    if (c.identities) store.setValue(DisplayListModel::knownIdentitiesKey, *c.identities);
    DisplayListModel model(repository, store);
    EXPECT_EQ(model.knownNames(), c.expectedNames) << c.what;
    EXPECT_EQ(model.customNames(), c.expectedNames) << c.what;
    EXPECT_EQ(model.knownIdentities().size(), c.expectedIdentities) << c.what;
  }
}

// The byte 0xff cannot occur in UTF-8, so a name holding it cannot be written as JSON. The failed
// write must leave the old stored map whole, and the model goes on with the full map in memory.
TEST_F(DisplayListModelTest, IdentitiesThatCannotBeEncodedLeaveTheStoredDataAndStayInMemory) {
  const Json stored = {{"1552-41006-1", DisplayIdentity("1552-41006-1", "Встроенный экран", true).toJson()}};
  defaults.setJsonData(DisplayListModel::knownIdentitiesKey, stored);
  // Only the system name has the bad byte. It goes into the identity, while the shown name stays
  // valid.
  repository.displayList = {named(2, "LG", std::string("L\xffG"))};
  DisplayListModel model(repository, defaults);
  observe(model);
  EXPECT_EQ(defaults.jsonData(DisplayListModel::knownIdentitiesKey), stored);
  EXPECT_EQ(model.knownIdentities().at("7789-2-0").name, "L\xffG");
  EXPECT_TRUE(model.knownIdentities().contains("1552-41006-1"));
}

TEST_F(DisplayListModelTest, KeysAndModesComeFromTheRepository) {
  DisplayMode mode;
  mode.id = 4;
  mode.width = 1512;
  repository.modeLists[2] = {mode};
  DisplayListModel model(repository, defaults);
  EXPECT_EQ(model.hardwareKey(2), "7789-2-0");
  EXPECT_EQ(model.modes(2), std::vector<DisplayMode>{mode});
  // A display the repository has no modes for gives an empty list, not an error.
  EXPECT_TRUE(model.modes(9).empty());
}

}  // namespace
}  // namespace tarnivox
