// The connection model: turning displays off and on, the last display kept on, the main
// display's countdown, displays coming back by themselves, recovery after a crash, keeping one
// display only, built-in auto-off and the stored list.
#include "Features/ConnectDisplay/ConnectionModel.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using Call = std::pair<bool, DisplayID>;

// The fake, with every switch it was asked for.
class RecordingConnection : public testing::FakeConnectionService {
 public:
  // Holds requests, not results: a switch that the fake goes on to refuse is listed too. Tests
  // compare the whole vector, so an extra or repeated switch fails them as surely as a missing
  // one.
  std::vector<Call> calls;
  void setEnabled(bool enabled, DisplayID display) override {
    // Recorded before it is passed on, so the entry is there even if the fake's own setEnabled()
    // fails.
    calls.emplace_back(enabled, display);
    FakeConnectionService::setEnabled(enabled, display);
  }
};

// The hardware key follows from the id, so id 4 gives "key-4". A test that wants the same hardware
// under another id has to build the placement first and change the id afterwards.
DisplayPlacement placement(DisplayID id, bool builtIn = false, std::optional<DisplayID> mirrorOf = std::nullopt) {
  DisplayPlacement p;
  p.id = id;
  p.hardwareKey = "key-" + std::to_string(id);
  p.name = "Display " + std::to_string(id);
  p.isBuiltIn = builtIn;
  p.mirrorOf = mirrorOf;
  return p;
}

// Each test builds its own model as a local variable, so it can fill the store or set the clock
// before the model's constructor runs. The service, store and clock belong to the fixture and
// outlive that model.
class ConnectionModelTest : public ::testing::Test {
 protected:
  RecordingConnection service;
  MemorySettingsStore defaults;
  VirtualClock clock;

  // The displays of `ids` still online, as the system reports them after the model's switches.
  std::vector<DisplayPlacement> online(const std::vector<DisplayPlacement>& all) const {
    // Filters by the fake's set of displays that are off. The result reaches the model only when
    // the test hands it to displaysChanged().
    std::vector<DisplayPlacement> out;
    for (const auto& p : all)
      if (!service.disabled.contains(p.id)) out.push_back(p);
    return out;
  }
  // Empty once the model has dropped its last record: the tests below expect the key to be gone
  // then, not to hold an empty array.
  std::optional<Json> stored() const { return defaults.jsonData(ConnectionModel::savedKey); }
};

// The model must count its own switches. After display 2 goes off there is no new
// displaysChanged(), yet display 1 is already refused as the last one on.
TEST_F(ConnectionModelTest, TheLastOnlineDisplayIsNeverTurnedOff) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({placement(1), placement(2)});
  EXPECT_TRUE(model.canDisconnect(2));
  model.disconnect(2, "Display 2", "key-2", true);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 2}}));
  ASSERT_EQ(model.disconnected().size(), 1u);
  EXPECT_EQ(model.disconnected()[0].hardwareKey, "key-2");
  EXPECT_FALSE(model.pending());  // not the main display

  EXPECT_FALSE(model.canDisconnect(1));
  // The refusal is silent: no request reaches the service and no error text is set for the
  // display.
  model.disconnect(1, "Display 1", "key-1", true);
  EXPECT_EQ(service.calls.size(), 1u);
  EXPECT_TRUE(model.errors().empty());

  service.supported = false;
  EXPECT_FALSE(model.canDisconnect(1));
}

// The countdown starts at 15 s, so 5 s later 10 are left. keep() ends it, and the next 30 s run
// well past the moment when display 1 would have come back. The single {false, 1} call shows that
// no reconnect was sent.
TEST_F(ConnectionModelTest, KeepingTheMainDisplayOffLeavesItOffAfterTheCountdownWouldHaveEnded) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({placement(1), placement(2)});
  model.disconnect(1, "Display 1", "key-1", true);
  ASSERT_EQ(model.pending(), (ConnectionModel::Pending{1, 15}));
  clock.advance(5s);
  EXPECT_EQ(model.pending()->secondsLeft, 10);
  model.keep();
  clock.advance(30s);
  EXPECT_FALSE(model.pending());
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}}));
  EXPECT_TRUE(service.disabled.contains(1));
}

// Three displays are needed so that two can go off in turn and one still stays on.
TEST_F(ConnectionModelTest, AnotherMainDisplayOffDropsTheRunningCountdownWithoutReconnecting) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({placement(1), placement(2), placement(3)});
  model.disconnect(1, "Display 1", "key-1", true);
  clock.advance(3s);
  // The countdown belongs to whichever display the service calls main at the time of the switch,
  // so without this line turning display 2 off would start none.
  service.main = 2;  // the system made another display main
  model.disconnect(2, "Display 2", "key-2", true);
  // Display 1 had 12 s left. Its countdown is replaced by a full 15 s for display 2 instead of
  // being continued.
  EXPECT_EQ(model.pending(), (ConnectionModel::Pending{2, 15}));
  // These 15 s pass both ends, the dropped one after 12 s and the new one. Only display 2 is
  // turned on again, while display 1 stays off and keeps its record.
  clock.advance(15s);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}, {false, 2}, {true, 2}}));
  ASSERT_EQ(model.disconnected().size(), 1u);
  EXPECT_EQ(model.disconnected()[0].id, 1u);
}

// Records are matched by hardware key as well as by id. Display 1 returns as id 7 with "key-1", so
// its record, the stored list and the countdown all go.
TEST_F(ConnectionModelTest, ADisplayBackUnderANewIdLosesItsRecordAndItsCountdown) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({placement(1), placement(2)});
  model.disconnect(1, "Display 1", "key-1", true);
  ASSERT_TRUE(model.pending());
  auto back = placement(1);
  back.id = 7;  // same hardware key
  model.displaysChanged({placement(2), back});
  EXPECT_TRUE(model.disconnected().empty());
  EXPECT_FALSE(model.pending());
  EXPECT_FALSE(stored());
  // Longer than the 15 s countdown: if it were still running, a {true, 1} request for the old id
  // would show up here.
  clock.advance(20s);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}}));
}

TEST_F(ConnectionModelTest, RecoveryTurnsOnWhatACrashLeftDarkAndDropsWhatCameBack) {
  // 2 is dark; 3 came back by itself; 9 came back as display 4 (same hardware key).
  defaults.setJsonData(ConnectionModel::savedKey, Json::parse(R"([
    {"id": 2, "name": "X", "hardwareKey": "key-2", "since": 0},
    {"since": 10.5, "hardwareKey": "key-3", "name": "Y", "id": 3},
    {"id": 9, "name": "Z", "hardwareKey": "key-4", "since": 20}])"));
  ScopedLogCapture log;
  ConnectionModel model(service, defaults, clock);
  // The stored list is read by the constructor, whatever the order of the fields in a record.
  // Nothing is switched yet, because recovery needs the first list of online displays to tell what
  // is still dark.
  ASSERT_EQ(model.disconnected().size(), 3u);
  service.disabled = {2};
  model.displaysChanged({placement(1), placement(3), placement(4)});
  // Only display 2 is missing from the online list by both id and hardware key. Display 3 is found
  // by its id and record 9 by "key-4", so those two are dropped without a request.
  EXPECT_EQ(service.calls, (std::vector<Call>{{true, 2}}));
  EXPECT_TRUE(model.disconnected().empty());
  EXPECT_FALSE(stored());
  // The time of the switch is masked in the log, while the id and the name are written out.
  EXPECT_EQ(log.messages("Connection"),
            std::vector<std::string>{"Reconnecting display 2 (X), left off by a previous run since <private>"});
  // Only once per run.
  model.displaysChanged({placement(1), placement(2), placement(3), placement(4)});
  EXPECT_EQ(service.calls.size(), 1u);
}

// bringBackOthers() must undo what keepOnly() did and no more. Display 4 was turned off earlier,
// so it has to stay off when 1 and 3 return.
TEST_F(ConnectionModelTest, KeepOnlyTurnsTheOthersOffAndBringBackOthersExactlyThoseOn) {
  ConnectionModel model(service, defaults, clock);
  const std::vector all{placement(1), placement(2), placement(3), placement(4)};
  model.displaysChanged(all);
  model.disconnect(4, "Display 4", "key-4", true);  // off on its own, before
  // Tells the model that display 4 has left, so keepOnly() finds just 1, 2 and 3 online.
  model.displaysChanged(online(all));
  model.keepOnly(2);
  EXPECT_EQ(service.disabled, (std::set<DisplayID>{1, 3, 4}));
  EXPECT_EQ(model.pending(), (ConnectionModel::Pending{1, 15}));  // 1 is main
  EXPECT_TRUE(model.canBringBackOthers());
  EXPECT_FALSE(model.canDisconnect(2));

  model.bringBackOthers();
  EXPECT_EQ(service.disabled, std::set<DisplayID>{4});
  // Display 1 was the one counting down. Now that it is back on, nothing is left to count.
  EXPECT_FALSE(model.pending());
  EXPECT_FALSE(model.canBringBackOthers());
  ASSERT_EQ(model.disconnected().size(), 1u);
  EXPECT_EQ(model.disconnected()[0].id, 4u);
}

// The two failures differ in what they leave. A failed disconnect makes no record, since the
// display is still on. A failed reconnect keeps the record and the stored list, so the display can
// be tried again.
TEST_F(ConnectionModelTest, FailuresShowTheirTextAndKeepTheRecordOfADisplayThatStaysOff) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({placement(1), placement(2), placement(3)});
  service.failWithCode = -5;
  model.disconnect(2, "Display 2", "key-2", true);
  EXPECT_EQ(model.errors().at(2).toStdString(), ConnectionModel::disconnectFailedText);
  EXPECT_TRUE(model.disconnected().empty());

  service.failWithCode.reset();
  model.disconnect(2, "Display 2", "key-2", true);
  // A later success clears the error text that the earlier failure left for the same display.
  EXPECT_TRUE(model.errors().empty());
  service.failWithCode = -5;
  model.reconnect(2);
  EXPECT_EQ(model.errors().at(2).toStdString(), ConnectionModel::reconnectFailedText);
  EXPECT_EQ(model.disconnected().size(), 1u);
  EXPECT_TRUE(stored());

  service.failWithCode.reset();
  model.reconnectAll();
  EXPECT_TRUE(model.errors().empty());
  EXPECT_TRUE(model.disconnected().empty());
  EXPECT_FALSE(stored());
}

TEST_F(ConnectionModelTest, TheListIsStoredCompactInFieldOrderAndAnUnreadableOneStaysUntilTheNextSave) {
  // The stored "since" counts from 978307200 s after 1970, so a clock set 100.5 s past that point
  // is written as 100.5.
  clock.setNow(dateFromSecondsSince1970(978307200 + 100.5));
  {
    ConnectionModel model(service, defaults, clock);
    model.displaysChanged({placement(1), placement(2)});
    model.disconnect(2, "Dell", "key-2", false);
    // The raw bytes are compared, not parsed JSON, because parsing would hide both the spacing and
    // the order of the fields.
    const auto bytes = defaults.data(ConnectionModel::savedKey);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
              R"([{"id":2,"name":"Dell","hardwareKey":"key-2","since":100.5}])");
  }
  // This record has no hardwareKey, which makes the list unreadable to the model. It starts with
  // no records but leaves the stored value alone.
  defaults.setJsonData(ConnectionModel::savedKey, Json::parse(R"([{"id": 2, "name": "X", "since": 0}])"));
  // Forgets the switch made by the first model, so that the check at the end sees only what the
  // second one does.
  service.calls.clear();
  ConnectionModel model(service, defaults, clock);
  EXPECT_TRUE(model.disconnected().empty());
  // Display 2 is still off in the fake and missing from this list, yet no reconnect follows
  // because no record of it was loaded. With nothing recorded there is also no save, so the old
  // value survives.
  model.displaysChanged({placement(1), placement(3)});
  EXPECT_TRUE(stored());
  EXPECT_TRUE(service.calls.empty());
}

// Built-in auto-off with the experimental switch on.
class AutoOffTest : public ConnectionModelTest {
 protected:
  // Runs before the test body, so the model built there finds both switches already stored.
  void SetUp() override {
    defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
    defaults.setValue(ConnectionModel::autoOffKey, PropertyValue(true));
  }
  const DisplayPlacement builtIn = placement(1, true);
  const DisplayPlacement external = placement(2);
};

// The built-in display is also the main one here, and turning it off by hand would start a
// countdown. Auto-off starts none, as the external display is there to be used.
TEST_F(AutoOffTest, TheBuiltInGoesOffBesideAnExternalDisplayWithoutCountdownAndComesBackFiveSecondsAfterIt) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({builtIn, external});
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}}));  // 1 is the main display
  EXPECT_FALSE(model.pending());
  model.displaysChanged({external});
  // The built-in display is no longer in the online list, so the answer has to come from the
  // model's own record of it.
  EXPECT_TRUE(model.hasBuiltIn());  // held off here

  model.displaysChanged({});  // the external display was unplugged
  // The grace lasts 5 s from the list without an external display: after 4.9 s the built-in is
  // still off, and 100 ms later it is turned on.
  clock.advance(4900ms);
  EXPECT_TRUE(service.disabled.contains(1));
  clock.advance(100ms);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}, {true, 1}}));
  EXPECT_TRUE(model.disconnected().empty());
}

// The external display is back after 3 s of the 5 s grace, which cancels the wait. The 10 s that
// follow would have brought the built-in back if it were still pending.
TEST_F(AutoOffTest, ReplugginWithinTheGraceKeepsTheBuiltInOff) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({builtIn, external});
  model.displaysChanged({});
  clock.advance(3s);
  model.displaysChanged({external});
  clock.advance(10s);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}}));
}

TEST_F(AutoOffTest, TurningTheSwitchOffBringsTheBuiltInBackAtOnceAndIsStored) {
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({builtIn, external});
  model.displaysChanged({external});
  // The external display is still connected and no time passes, so the switch alone causes the
  // reconnect.
  model.setAutoOffBuiltIn(false);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}, {true, 1}}));
  // SetUp() stored true and the fallback is true as well, so false can only come from the model
  // having written it.
  EXPECT_FALSE(defaults.boolValue(ConnectionModel::autoOffKey, true));
}

// The auto-off setting is still true from SetUp(), so the experimental switch by itself is enough
// to hold it back.
TEST_F(AutoOffTest, WithTheExperimentalSwitchOffNothingIsTurnedOff) {
  defaults.setValue(Experimental::defaultsKey, PropertyValue(false));
  ConnectionModel model(service, defaults, clock);
  model.displaysChanged({builtIn, external});
  EXPECT_TRUE(service.calls.empty());
}

}  // namespace
}  // namespace tarnivox
