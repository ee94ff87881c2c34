/*
 * Checks how a brightness level is carried between displays, using fake displays, a fake light
 * sensor and a virtual clock. One fixture holds four displays and the settings store; building the
 * model again over the same store stands for a restart. The cases go from sync targets by
 * luminance, through the stored record, to following the built-in display or a sensor. The ambient
 * cases build on a second fixture, which lets one display follow the sensor and collects its
 * target after each reading.
 */
#include "Features/Brightness/BrightnessSyncModel.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "BrightnessTestDisplays.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeAmbientLightSensor;
using testing::FakeDisplayRepository;

using brightness_test::builtIn;
constexpr DisplayID ddcDisplay = 2;
constexpr DisplayID softwareDisplay = 3;
constexpr DisplayID groupedDisplay = 4;
constexpr double tolerance = 5e-4;

Display makeDisplay(DisplayID id, bool isBuiltIn, std::string systemName = "Monitor") {
  return Display(id, "Display " + std::to_string(id), isBuiltIn, std::nullopt, false, std::move(systemName), false,
                 false);
}

AmbientSensor builtInSensor() { return AmbientSensor(true, 0, 0, std::nullopt, 0, std::nullopt); }

class BrightnessSyncModelTest : public ::testing::Test {
 protected:
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  FakeAmbientLightSensor sensor;
  VirtualClock clock;
  // Tests index this list: online[1] is the ddc display and online[2] the software one. The
  // grouped display is last so that pop_back() takes just that one offline.
  std::vector<Display> online{makeDisplay(builtIn, true), makeDisplay(ddcDisplay, false),
                              makeDisplay(softwareDisplay, false), makeDisplay(groupedDisplay, false)};
  BrightnessBackends backends{{builtIn, BrightnessBackend::hardware},
                              {ddcDisplay, BrightnessBackend::ddc},
                              {softwareDisplay, BrightnessBackend::software},
                              {groupedDisplay, BrightnessBackend::ddc}};
  // Must stay the last data member: its initializer runs makeModel(), which uses the members
  // above, and it is destroyed before them.
  std::unique_ptr<BrightnessSyncModel> model = makeModel();

  std::unique_ptr<BrightnessSyncModel> makeModel() {
    return std::make_unique<BrightnessSyncModel>(repository, defaults, &sensor, [this] { return online; }, clock);
  }
  std::string keyOf(DisplayID display) const { return repository.hardwareKey(display); }
  std::optional<std::string> storedText() const {
    const auto bytes = defaults.data(BrightnessSyncModel::defaultsKey);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
};

// MARK: - Sync targets

TEST_F(BrightnessSyncModelTest, TargetsMatchTheDisplaysByLuminance) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    DisplayID from;
    float level;
    std::map<DisplayID, double> expected;  // every display the answer must hold, and nothing else
  };
  const std::vector<Case> cases{
      {"synced ddc and software displays",
       [&] {
         for (const auto d : {builtIn, ddcDisplay, softwareDisplay}) model->setSynced(true, d);
       },
       builtIn, 0.5f, {{ddcDisplay, 0.3657}, {softwareDisplay, 0.6453}}},
      {"the built-in display at 0",
       [&] {
         for (const auto d : {builtIn, softwareDisplay}) model->setSynced(true, d);
       },
       builtIn, 0.0f, {{softwareDisplay, 0.0617}}},
      {"a ddc follower with offset 0.1, also synced",
       [&] {
         // The offset is added to the level found by luminance: 0.3657 from the first case plus
         // 0.1 gives 0.4657. Being synced as well must not bring back the plain 0.3657.
         model->setFollowOffset(0.1, ddcDisplay);
         model->setSynced(true, builtIn);
         model->setSynced(true, ddcDisplay);
       },
       builtIn, 0.5f, {{ddcDisplay, 0.4657}}},
      {"a pending source",
       [&] {
         backends.insert_or_assign(ddcDisplay, BrightnessBackend::pending);
         for (const auto d : {builtIn, ddcDisplay, softwareDisplay}) model->setSynced(true, d);
       },
       ddcDisplay, 0.5f, {}},
      {"a pending or offline peer",
       [&] {
         backends.insert_or_assign(softwareDisplay, BrightnessBackend::pending);
         online.pop_back();  // the grouped display goes offline
         for (const auto d : {builtIn, ddcDisplay, softwareDisplay, groupedDisplay}) model->setSynced(true, d);
       },
       builtIn, 0.5f, {{ddcDisplay, 0.3657}}},
      {"a display linked only by a group",
       [&] {
         model->groupPeers = [&](const std::string& key) {
           return key == keyOf(ddcDisplay) ? std::set<std::string>{keyOf(groupedDisplay)} : std::set<std::string>{};
         };
         model->setSynced(true, groupedDisplay);  // synced alone: no peer through the set
       },
       ddcDisplay, 0.4f, {{groupedDisplay, 0.4}}},
      {"a follower passes its level to its group",
       [&] {
         // The group gets the follower's level with its offset, 0.3657 + 0.1 = 0.4657, not one
         // worked out from the built-in display's 0.5. Nothing is synced here, so following alone
         // starts the chain.
         model->setFollowOffset(0.1, ddcDisplay);
         model->groupPeers = [&](const std::string& key) {
           return key == keyOf(ddcDisplay) ? std::set<std::string>{keyOf(groupedDisplay)} : std::set<std::string>{};
         };
       },
       builtIn, 0.5f, {{ddcDisplay, 0.4657}, {groupedDisplay, 0.4657}}},
      {"a display that is not synced", [&] { model->setSynced(true, ddcDisplay); }, builtIn, 0.5f, {}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    // Cases change the stored record, the backends and the list of displays, so all three are put
    // back. The store is emptied before makeModel(), or the new model would load the previous
    // case's sync set and offsets.
    defaults.remove(BrightnessSyncModel::defaultsKey);
    backends = {{builtIn, BrightnessBackend::hardware},
                {ddcDisplay, BrightnessBackend::ddc},
                {softwareDisplay, BrightnessBackend::software},
                {groupedDisplay, BrightnessBackend::ddc}};
    online = {makeDisplay(builtIn, true), makeDisplay(ddcDisplay, false), makeDisplay(softwareDisplay, false),
              makeDisplay(groupedDisplay, false)};
    model = makeModel();
    testCase.setUp();
    const auto targets = model->targets(testCase.from, Brightness(testCase.level), backends);
    EXPECT_FALSE(targets.contains(testCase.from));
    // Equal size together with the lookups below proves that the answer holds exactly the expected
    // displays.
    ASSERT_EQ(targets.size(), testCase.expected.size());
    for (const auto& [display, level] : testCase.expected) {
      ASSERT_TRUE(targets.contains(display)) << display;
      EXPECT_NEAR(targets.at(display).value(), level, tolerance) << display;
    }
  }
}

// The ddc display has the fallback maximum of 300, the software one gets 600. Full level on the
// dimmer one needs less than 1 on the brighter; the other way round the ddc display cannot reach
// the luminance and stops at exactly 1.
TEST_F(BrightnessSyncModelTest, MappingsAreLimitedToTheFullRange) {
  for (const auto d : {ddcDisplay, softwareDisplay}) model->setSynced(true, d);
  model->setMaxNits(600, online[2]);  // software display brighter than the ddc one
  const auto fromDim = model->targets(ddcDisplay, Brightness(1), backends);
  EXPECT_LT(fromDim.at(softwareDisplay).value(), 1.0f);
  const auto fromBright = model->targets(softwareDisplay, Brightness(1), backends);
  EXPECT_EQ(fromBright.at(ddcDisplay).value(), 1.0f);
}

// MARK: - Maximum luminance and the stored record

TEST_F(BrightnessSyncModelTest, MaximumNitsHaveDefaultsAndLimits) {
  const Display xreal = makeDisplay(ddcDisplay, false, "xreal One");
  struct Case {
    std::optional<double> nits;
    double expected;
    MaxNitsSource source;
  };
  // The order matters: 600 comes after a manual 700 and has to replace it. As 600 is also what
  // this display has with no setting, it is reported as model, not manual. 5000 and 10 are held to
  // the range 50 to 2000.
  for (const auto& [nits, expected, source] : {Case{5000, 2000, MaxNitsSource::manual},
                                               Case{10, 50, MaxNitsSource::manual},
                                               Case{700, 700, MaxNitsSource::manual},
                                               Case{600, 600, MaxNitsSource::model},
                                               Case{std::nullopt, 600, MaxNitsSource::model}}) {
    model->setMaxNits(nits, xreal);
    const auto answer = model->maxNits(xreal);
    EXPECT_EQ(answer.nits, expected) << nits.value_or(-1);
    EXPECT_EQ(answer.source, source) << nits.value_or(-1);
  }
  // Being built in decides before the name does, hence 500 in spite of "XREAL". An ordinary
  // external monitor falls back to 300.
  EXPECT_EQ(model->maxNits(makeDisplay(builtIn, true, "XREAL")), (LuminanceProfile::Estimate{500, MaxNitsSource::model}));
  EXPECT_EQ(model->maxNits(online[2]), (LuminanceProfile::Estimate{300, MaxNitsSource::fallback}));
}

TEST_F(BrightnessSyncModelTest, NonFiniteMaximumNitsChangeNothing) {
  model->setMaxNits(800, online[1]);
  const auto before = storedText();
  // Limiting alone would turn infinity into 2000, so non-finite input has to be refused outright;
  // the earlier 800 stays in the model and in the store.
  for (const double nits : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()}) {
    model->setMaxNits(nits, online[1]);
    EXPECT_EQ(model->maxNits(online[1]).nits, 800);
    EXPECT_EQ(storedText(), before);
  }
}

TEST_F(BrightnessSyncModelTest, TheRecordPersistsAcrossARestart) {
  model->setMaxNits(5000, online[1]);
  model->setSynced(true, ddcDisplay);
  const auto stored = json::parse(*storedText());
  EXPECT_EQ(stored.at("maxNits").at(keyOf(ddcDisplay)).get<double>(), 2000);
  EXPECT_EQ(stored.at("synced"), Json::array({keyOf(ddcDisplay)}));
  EXPECT_FALSE(stored.contains("follow"));

  model = makeModel();
  EXPECT_EQ(model->maxNits(online[1]), (LuminanceProfile::Estimate{2000, MaxNitsSource::manual}));
  EXPECT_TRUE(model->isSynced(ddcDisplay));
}

TEST_F(BrightnessSyncModelTest, AnUnreadableRecordLoadsEmptyAndStaysUntilTheNextSave) {
  // One bad part drops the whole record: a missing maxNits, a part of the wrong type, a top level
  // that is no object, or text that is no JSON. Even a well-formed synced list beside it is not
  // kept.
  for (const auto* text : {R"({"synced":["0-0-2"],"follow":{"0-0-2":0.1}})", R"({"synced":["0-0-2"],"maxNits":[]})",
                           R"({"synced":"0-0-2","maxNits":{}})", "[1,2]", "not json"}) {
    defaults.setValue(BrightnessSyncModel::defaultsKey, PropertyValue(Bytes(text, text + std::strlen(text))));
    model = makeModel();
    EXPECT_EQ(model->record(), BrightnessSyncModel::Record{}) << text;
    EXPECT_EQ(storedText(), text);
  }
  const char* withoutFollow = R"({"synced":["0-0-2"],"maxNits":{"0-0-2":400}})";
  defaults.setValue(BrightnessSyncModel::defaultsKey, PropertyValue(Bytes(withoutFollow, withoutFollow + std::strlen(withoutFollow))));
  model = makeModel();
  EXPECT_FALSE(model->record().follow.has_value());
  EXPECT_EQ(model->record().maxNits.at("0-0-2"), 400);
}

TEST_F(BrightnessSyncModelTest, StoredMaximaOutsideTheRangeAreLimitedWhenRead) {
  struct Case {
    double stored;
    double read;
  };
  // The limits on setMaxNits() do not cover what is already stored, so they apply again on
  // reading: 49.5 becomes 50 and 1e12 becomes 2000.
  for (const auto& [stored, read] : {Case{0, 50}, Case{-300, 50}, Case{49.5, 50}, Case{1e12, 2000}, Case{700, 700}}) {
    const Json record{{"synced", Json::array({keyOf(builtIn), keyOf(softwareDisplay)})},
                      {"maxNits", {{keyOf(builtIn), stored}, {keyOf(softwareDisplay), stored}}}};
    const std::string text = record.dump();
    defaults.setValue(BrightnessSyncModel::defaultsKey, PropertyValue(Bytes(text.begin(), text.end())));
    model = makeModel();
    EXPECT_EQ(model->maxNits(online[2]), (LuminanceProfile::Estimate{read, MaxNitsSource::manual})) << stored;
    // Displays of one maximum are driven to the same luminance, never to 0 %.
    const auto targets = model->targets(builtIn, Brightness(0.5f), backends);
    ASSERT_TRUE(targets.contains(softwareDisplay)) << stored;
    EXPECT_GT(targets.at(softwareDisplay).value(), 0.1f) << stored;
  }
}

TEST_F(BrightnessSyncModelTest, AFailedEncodingKeepsThePreviousData) {
  model->setSynced(true, ddcDisplay);
  const auto before = storedText();
  repository.hardwareKeys[softwareDisplay] = "\xff\xfe";  // not UTF-8: cannot be written as JSON
  model->setSynced(true, softwareDisplay);
  // The change holds in the model although it could not be saved; the store keeps the last good
  // text.
  EXPECT_TRUE(model->isSynced(softwareDisplay));
  EXPECT_EQ(storedText(), before);
}

// MARK: - Following

TEST_F(BrightnessSyncModelTest, FollowOffsetsAreLimitedAndStartingToFollowEndsThePeersFollowing) {
  model->setFollowOffset(0.8, ddcDisplay);
  EXPECT_EQ(model->followOffset(ddcDisplay), 0.5);
  model->setFollowOffset(-2, ddcDisplay);
  EXPECT_EQ(model->followOffset(ddcDisplay), -0.5);
  model->setFollowOffset(std::numeric_limits<double>::quiet_NaN(), ddcDisplay);
  EXPECT_EQ(model->followOffset(ddcDisplay), -0.5);

  // Two synced followers (as a group can leave them); a third synced display starts following.
  model->setFollowOffset(0.1, softwareDisplay);
  model->setFollowsSensor(true, softwareDisplay);
  for (const auto d : {ddcDisplay, softwareDisplay, groupedDisplay}) model->setSynced(true, d);
  // Starting to follow makes this display the only follower of its set: afterwards the other two
  // have no offset, the software display has no sensor mark, and followLead() of a peer names the
  // grouped display.
  model->setFollowOffset(0.2, groupedDisplay);
  EXPECT_EQ(model->followOffset(ddcDisplay), std::nullopt);
  EXPECT_EQ(model->followOffset(softwareDisplay), std::nullopt);
  EXPECT_FALSE(model->record().ambient->contains(keyOf(softwareDisplay)));
  EXPECT_EQ(model->followLead(ddcDisplay), groupedDisplay);

  // Ending the last following leaves an empty map, not a missing value.
  model->setFollowOffset(std::nullopt, groupedDisplay);
  EXPECT_EQ(model->record().follow, (std::map<std::string, double>{}));
}

TEST_F(BrightnessSyncModelTest, JoiningASetWithAFollowerEndsFollowing) {
  model->setSynced(true, ddcDisplay);
  model->setFollowOffset(0.1, ddcDisplay);
  model->setFollowOffset(0.2, softwareDisplay);
  model->setFollowedSensor("built-in", softwareDisplay);
  // The set already has a follower, so the newcomer gives up its own following. The sensor chosen
  // for it is kept for later, and the first follower keeps its offset even after leaving the set.
  model->setSynced(true, softwareDisplay);
  EXPECT_TRUE(model->isSynced(softwareDisplay));
  EXPECT_EQ(model->followOffset(softwareDisplay), std::nullopt);
  EXPECT_EQ(model->record().ambientSensor->at(keyOf(softwareDisplay)), "built-in");
  model->setSynced(false, ddcDisplay);
  EXPECT_EQ(model->followOffset(ddcDisplay), 0.1);
}

TEST_F(BrightnessSyncModelTest, WhoCanFollowAndWhatTheyFollow) {
  std::vector<bool> reported;
  model->onFollowingChange = [&](bool on) { reported.push_back(on); };
  EXPECT_FALSE(model->canFollow(builtIn, backends));
  EXPECT_TRUE(model->canFollow(ddcDisplay, backends));
  EXPECT_FALSE(model->canFollow(99, backends));
  backends.insert_or_assign(softwareDisplay, BrightnessBackend::pending);
  EXPECT_FALSE(model->canFollow(softwareDisplay, backends));

  model->setFollowing(true, ddcDisplay, backends);
  EXPECT_EQ(model->followOffset(ddcDisplay), 0);
  EXPECT_FALSE(model->followsSensor(ddcDisplay));
  EXPECT_TRUE(model->hasFollowers());

  // A built-in display on the software backend cannot be followed, so following becomes possible
  // again only once a sensor is listed.
  backends.insert_or_assign(builtIn, BrightnessBackend::software);  // no built-in display to follow
  EXPECT_FALSE(model->canFollow(groupedDisplay, backends));
  sensor.sensorList = {builtInSensor()};
  model->refreshSensors();
  EXPECT_TRUE(model->canFollow(groupedDisplay, backends));
  model->setFollowing(true, groupedDisplay, backends);
  EXPECT_TRUE(model->followsSensor(groupedDisplay));
  EXPECT_EQ(model->followedSensor(groupedDisplay)->id, "built-in");

  model->setFollowing(false, ddcDisplay, backends);
  EXPECT_FALSE(model->hasFollowers());  // the one left follows a sensor
  // hasFollowers() counts displays that follow the built-in one, not a sensor, so its answer can
  // change when sensors go, without a call to setFollowing().
  sensor.sensorList.clear();
  model->refreshSensors();
  EXPECT_TRUE(model->hasFollowers());  // without sensors it follows the built-in display
  EXPECT_EQ(reported.back(), true);
}

TEST_F(BrightnessSyncModelTest, AUserChangeMovesTheLeadsOffset) {
  sensor.sensorList = {builtInSensor()};
  sensor.readings["built-in"] = 1000;  // a first reading gives ≈ 0.9089
  model->refreshSensors();
  model->setFollowOffset(0.05, ddcDisplay);
  model->setFollowsSensor(true, ddcDisplay);
  // The first poll is due at once; it supplies the sensor level of about 0.9089 that the offsets
  // below are measured from.
  clock.runDue();
  struct Case {
    DisplayID changed;
    float level;
    double offset;
  };
  // The new offset is the user's level minus the sensor level: 0.7 - 0.9089 = -0.2089, while 0.2 -
  // 0.9089 = -0.7089 is limited to -0.5. The first level is only 0.0006 above the 0.9589 in force,
  // too close to count as a change.
  for (const auto& [changed, level, offset] : {Case{ddcDisplay, 0.9595f, 0.05},  // within 0.002 of 0.9589
                                               Case{ddcDisplay, 0.7f, 0.7 - 0.9089},
                                               Case{ddcDisplay, 0.2f, -0.5}}) {
    model->userChanged(changed, Brightness(level), {}, backends);
    EXPECT_NEAR(*model->followOffset(ddcDisplay), offset, tolerance) << level;
  }
  // A display synced with the sensor follower: its level is carried over by luminance.
  model->setSynced(true, ddcDisplay);
  model->setSynced(true, groupedDisplay);
  // A change on a peer moves the follower's offset too. Both have the same backend and maximum, so
  // 0.8 arrives as 0.8, and 0.8 - 0.9089 = -0.1089.
  model->userChanged(groupedDisplay, Brightness(0.8f), {}, backends);
  EXPECT_NEAR(*model->followOffset(ddcDisplay), 0.8 - 0.9089, tolerance);
}

TEST_F(BrightnessSyncModelTest, AChangeOfTheBuiltInDisplayLeavesItsFollowersOffsetAlone) {
  model->setSynced(true, builtIn);
  model->setSynced(true, ddcDisplay);
  model->setFollowOffset(0.1, ddcDisplay);
  // The offset is measured from the built-in display, so a change of that display must not count
  // as a correction of its follower, even inside one sync set.
  model->userChanged(builtIn, Brightness(0.9f), {{builtIn, Brightness(0.5f)}}, backends);
  EXPECT_EQ(model->followOffset(ddcDisplay), 0.1);
  EXPECT_NEAR(model->followLevel(ddcDisplay, {{builtIn, Brightness(0.5f)}}, backends)->value(), 0.4657, tolerance);
}

// MARK: - Ambient light

class AmbientLightTest : public BrightnessSyncModelTest {
 protected:
  std::vector<std::optional<double>> levels;  // the ddc follower's ambient target after each reading

  void SetUp() override {
    sensor.sensorList = {builtInSensor()};
    model->refreshSensors();
    // Set before following starts, because following starts the polling. With offset 0 the
    // collected levels are the smoothed sensor levels themselves.
    model->onAmbientReading = [this] {
      const auto targets = model->ambientTargets(backends);
      const auto it = targets.find(ddcDisplay);
      levels.push_back(it == targets.end() ? std::nullopt : std::optional<double>(it->second.value()));
    };
    model->setFollowOffset(0, ddcDisplay);
    model->setFollowsSensor(true, ddcDisplay);
  }
  // One poll pass at the next due time with this reading (none: unreadable).
  void read(std::optional<double> lux) {
    if (lux) {
      sensor.readings["built-in"] = *lux;
    } else {
      sensor.readings.erase("built-in");
    }
    // The first poll is due as soon as following starts, so no time has to pass; later ones are
    // one interval apart. An empty list of levels marks the first.
    clock.advance(levels.empty() ? 0s : BrightnessSyncModel::ambientInterval);
  }
};

TEST_F(AmbientLightTest, ReadingsAreSmoothed) {
  for (const double lux : {10.0, 1000.0, 1000.0}) read(lux);
  ASSERT_EQ(levels.size(), 3u);
  // The first reading counts in full, and each later one closes 0.3 of the gap. With 1000 lux
  // giving 0.9089: 0.3155 + 0.3 * 0.5934 = 0.4935, then 0.4935 + 0.3 * 0.4154 = 0.6181.
  const double expected[] = {0.3155, 0.4935, 0.6181};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(levels[i].value_or(-1), expected[i], tolerance) << i;
}

TEST_F(AmbientLightTest, DarknessIsBelievedOnlyFromTheThirdZeroReading) {
  for (const double lux : {100.0, 0.0, 0.0, 0.0}) read(lux);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_NEAR(levels[0].value_or(-1), 0.6071, tolerance);
  // The first two zeros leave the level exactly as it was. The third is accepted and lowers it by
  // more than 0.1 in one step, but not below 0.1.
  EXPECT_EQ(levels[1], levels[0]);
  EXPECT_EQ(levels[2], levels[0]);
  ASSERT_TRUE(levels[3]);
  EXPECT_LT(*levels[3], *levels[0] - 0.1);
  EXPECT_GE(*levels[3], 0.1);
}

TEST_F(AmbientLightTest, AClosedLidKeepsTheLevel) {
  read(100);
  // Readings of a covered sensor do not count, so 1000 lux changes nothing, yet the callback still
  // comes and adds an entry.
  sensor.covered = true;
  read(1000);
  read(1000);
  EXPECT_EQ(levels[2], levels[0]);
  sensor.covered = false;
  read(1000);
  EXPECT_GT(levels[3].value_or(0), *levels[0]);
}

TEST_F(AmbientLightTest, AFailedReadingKeepsTheLevelAndListsTheSensorsAgain) {
  read(100);
  // Added without refreshSensors(), so the model can know of it only if the failed reading makes
  // it list the sensors again.
  sensor.sensorList.push_back(AmbientSensor(false, 1, 2, "S", 0, "Lamp"));
  read(std::nullopt);
  EXPECT_EQ(levels[1], levels[0]);
  EXPECT_EQ(model->sensors().size(), 2u);
}

TEST_F(AmbientLightTest, PollingRunsOnlyWhileSomethingFollowsASensor) {
  read(100);
  EXPECT_TRUE(model->isPollingAmbientLight());
  model->setFollowsSensor(false, ddcDisplay);
  EXPECT_FALSE(model->isPollingAmbientLight());
  clock.advance(10s);
  EXPECT_EQ(levels.size(), 1u);

  model->setFollowsSensor(true, ddcDisplay);  // a fresh poll: no smoothing history
  sensor.readings["built-in"] = 10;
  clock.runDue();
  // Smoothing from the earlier 100 lux would give 0.6071 - 0.3 * 0.2916 = 0.5196, so 0.3155 proves
  // that 10 lux was taken as a first reading.
  EXPECT_NEAR(levels.back().value_or(-1), 0.3155, tolerance);

  // Polling also stops when no sensor is left, although the display is still set to follow one.
  sensor.sensorList.clear();
  model->refreshSensors();
  EXPECT_FALSE(model->isPollingAmbientLight());
}

TEST_F(AmbientLightTest, TargetsNeedABackendAndReachSyncPeers) {
  model->setSynced(true, ddcDisplay);
  model->setSynced(true, groupedDisplay);
  read(1000);
  auto targets = model->ambientTargets(backends);
  EXPECT_NEAR(targets.at(ddcDisplay).value(), 0.9089, tolerance);
  EXPECT_NEAR(targets.at(groupedDisplay).value(), 0.9089, tolerance);  // same backend and maximum
  // The peer gets its target through the follower, so it loses it too once the follower's backend
  // is pending.
  backends.insert_or_assign(ddcDisplay, BrightnessBackend::pending);
  targets = model->ambientTargets(backends);
  EXPECT_TRUE(targets.empty());
}

TEST_F(AmbientLightTest, SensorsAreNamedAfterTheirDisplay) {
  const auto listed = model->sensors().at(0);
  EXPECT_EQ(listed.displayKey, keyOf(builtIn));
  // A sensor tied to a display takes that display's name. Others use their own, and without one
  // the answer is nullopt.
  EXPECT_EQ(model->name(listed), "Display 1");
  EXPECT_EQ(model->sensor(builtIn)->id, "built-in");
  EXPECT_EQ(model->name(AmbientSensor(false, 1, 2, "S", 0, "Lamp")), "Lamp");
  EXPECT_EQ(model->name(AmbientSensor(false, 1, 2, "S", 0, std::nullopt)), std::nullopt);
}

}  // namespace
}  // namespace tarnivox
