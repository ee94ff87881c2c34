// The HDR model: switching, what is remembered of HDR switched on here, quitting, and the
// recovery of what a previous run left on, also for a display that was not online at first.
#include "Features/ForceHDR/HDRModel.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using Call = std::pair<bool, DisplayID>;
using Forced = HDRModel::Forced;

class RecordingHDR : public testing::FakeConnectionService {
 public:
  std::vector<Call> calls;
  void setHDR(bool enabled, DisplayID display) override {
    calls.emplace_back(enabled, display);
    FakeConnectionService::setHDR(enabled, display);
  }
};

std::string keyOf(DisplayID id) { return "key-" + std::to_string(id); }

class HDRModelTest : public ::testing::Test {
 protected:
  RecordingHDR service;
  MemorySettingsStore defaults;

  void SetUp() override { service.hdrCapable = {1, 2, 3}; }
  std::optional<Json> stored() const { return defaults.jsonData(HDRModel::savedKey); }
  void store(const std::string& text) { defaults.setJsonData(HDRModel::savedKey, Json::parse(text)); }
};

TEST_F(HDRModelTest, SwitchingOnFromOffIsRememberedAndTurnedOffAtQuit) {
  service.hdrOn = {2};
  HDRModel model(service, defaults);
  model.displaysChanged({1, 2}, keyOf);
  model.set(true, 2);  // already on: not ours to switch off
  model.set(true, 1);
  EXPECT_EQ(model.forced(), (std::vector<Forced>{{1, "key-1"}}));
  EXPECT_EQ(stored(), Json::parse(R"([{"id": 1, "hardwareKey": "key-1"}])"));
  model.turnOffForced();
  EXPECT_EQ(service.hdrOn, std::set<DisplayID>{2});
  EXPECT_FALSE(stored());
}

TEST_F(HDRModelTest, ADisplayWithoutAKnownHardwareKeyIsRememberedWithAnEmptyOne) {
  HDRModel model(service, defaults);
  model.set(true, 3);
  EXPECT_EQ(model.forced(), (std::vector<Forced>{{3, ""}}));
}

TEST_F(HDRModelTest, HDRSwitchedOffElsewhereIsForgottenAndAnOfflineDisplaysRecordStays) {
  HDRModel model(service, defaults);
  model.displaysChanged({1, 2}, keyOf);
  model.set(true, 1);
  model.set(true, 2);
  service.hdrOn.erase(1);
  model.displaysChanged({1}, keyOf);  // 2 left
  EXPECT_EQ(model.forced(), (std::vector<Forced>{{2, "key-2"}}));
  // Quitting while 2 is away fails and keeps the record for the next run.
  service.hdrCapable.erase(2);
  model.turnOffForced();
  EXPECT_EQ(stored(), Json::parse(R"([{"id": 2, "hardwareKey": "key-2"}])"));
}

TEST_F(HDRModelTest, AFailedSwitchShowsItsTextUntilTheNextAttempt) {
  HDRModel model(service, defaults);
  model.displaysChanged({1}, keyOf);
  service.failWithCode = 7;
  model.set(true, 1);
  EXPECT_EQ(model.errors().at(1).toStdString(), HDRModel::failedText);
  EXPECT_TRUE(model.forced().empty());
  service.failWithCode.reset();
  model.set(true, 1);
  EXPECT_TRUE(model.errors().empty());
  EXPECT_TRUE(model.isOn(1));
}

TEST_F(HDRModelTest, RecoveryTurnsOffWhatAPreviousRunLeftOnAndDropsTheRest) {
  service.hdrOn = {1, 3};
  // 1 left on; 2 came back as display 3; 9 now has HDR off.
  store(R"([{"id": 1, "hardwareKey": "key-1"}, {"id": 2, "hardwareKey": "key-3"}, {"id": 9, "hardwareKey": "key-9"}])");
  ScopedLogCapture log;
  HDRModel model(service, defaults);
  service.hdrCapable.insert(9);
  model.displaysChanged({1, 3, 9}, keyOf);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 1}, {false, 3}}));
  EXPECT_TRUE(service.hdrOn.empty());
  EXPECT_FALSE(stored());
  EXPECT_EQ(log.messages("HDR"), (std::vector<std::string>{"Turning off HDR on display 1, left on by a previous run",
                                                           "Turning off HDR on display 3, left on by a previous run"}));
}

TEST_F(HDRModelTest, RecoveryWaitsForADisplayThatIsNotOnlineAtTheFirstChange) {
  store(R"([{"id": 2, "hardwareKey": "key-2"}])");
  HDRModel model(service, defaults);
  model.displaysChanged({}, keyOf);
  model.displaysChanged({1}, keyOf);
  EXPECT_TRUE(service.calls.empty());
  EXPECT_TRUE(stored());
  // The display a crash left dark comes back, still in HDR.
  service.hdrOn = {2};
  model.displaysChanged({1, 2}, keyOf);
  EXPECT_EQ(service.calls, (std::vector<Call>{{false, 2}}));
  EXPECT_FALSE(stored());
  // Handled once: HDR switched on by the user afterwards is the user's.
  service.hdrOn = {2};
  model.displaysChanged({1, 2}, keyOf);
  EXPECT_EQ(service.calls.size(), 1u);
}

TEST_F(HDRModelTest, ARecordIsRepointedOnlyToADisplayNoOtherRecordHolds) {
  HDRModel model(service, defaults);
  const auto sameKey = [](DisplayID) { return std::string("twin"); };
  model.displaysChanged({1, 2}, sameKey);
  model.set(true, 1);
  model.set(true, 2);
  // Both come back under new ids 2 and 3: the record of 1 cannot take 2, which 2's record holds.
  service.hdrOn.insert(3);
  model.displaysChanged({2, 3}, sameKey);
  EXPECT_EQ(model.forced(), (std::vector<Forced>{{3, "twin"}, {2, "twin"}}));
}

}  // namespace
}  // namespace tarnivox
