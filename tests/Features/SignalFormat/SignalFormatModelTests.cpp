// The signal-format model: which modes it offers, the confirmation of a colour-mode change
// (restart, going back, another display, failures, a display back under another id) and
// underscan.
#include "Features/SignalFormat/SignalFormatModel.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The four numbers are the bits, the range (1 for full), the dynamic range (0 for SDR) and the
// encoding (0 for RGB, 2 for YCbCr 4:2:2).
const DisplayColorMode rgb10{10, 1, 0, 0};
const DisplayColorMode rgb8{8, 1, 0, 0};
const DisplayColorMode ycc422{10, 0, 0, 2};

class RecordingSignalFormat : public testing::FakeSignalFormatService {
 public:
  std::vector<std::pair<DisplayColorMode, DisplayID>> sets;
  // The call is recorded before it is passed on, so sets also holds an attempt that the base class
  // then fails.
  void setColorMode(const DisplayColorMode& mode, DisplayID display) override {
    sets.emplace_back(mode, display);
    FakeSignalFormatService::setColorMode(mode, display);
  }
};

class SignalFormatModelTest : public ::testing::Test {
 protected:
  RecordingSignalFormat service;
  VirtualClock clock;
  SignalFormatModel model{service, clock};
  int applied = 0;

  void SetUp() override {
    model.onApplied = [this] { ++applied; };
    // The modes are offered in the order ycc422, rgb8, rgb10, so the sorted order the tests expect
    // has to come from the model. Both displays start in rgb10.
    for (const DisplayID id : {1u, 2u}) {
      service.offered[id] = {ycc422, rgb8, rgb10};
      service.current[id] = rgb10;
    }
    // The second argument gives each display a key that can outlast its id. A pending change
    // carries that key, which lets the model find the display again under another id.
    model.displaysChanged({1, 2}, [](DisplayID id) { return "key-" + std::to_string(id); });
  }
};

// Display 3 offers a single mode, so there is nothing to choose and its list is empty, though its
// current mode is still known. Display 4 offers two but reports no current mode, and so gets no
// list either.
TEST_F(SignalFormatModelTest, OffersSortedListsOfTwoOrMoreAndNothingWithoutACurrentMode) {
  service.offered[3] = {rgb8};
  service.current[3] = rgb8;
  service.offered[4] = {rgb8, rgb10};  // no current mode reported
  model.displaysChanged({1, 3, 4}, [](DisplayID) { return std::string(); });
  EXPECT_EQ(model.colorModes(1), (std::vector{rgb10, rgb8, ycc422}));
  EXPECT_EQ(model.recommended(1), rgb10);
  EXPECT_EQ(model.colorMode(3), rgb8);
  EXPECT_TRUE(model.colorModes(3).empty());
  EXPECT_FALSE(model.recommended(3));
  EXPECT_FALSE(model.colorMode(4));
  EXPECT_TRUE(model.colorModes(4).empty());
}

TEST_F(SignalFormatModelTest, SelectingTheModeInUseOrForAnUnknownDisplayChangesNothing) {
  model.select(rgb10, 1);
  model.select(rgb8, 9);
  EXPECT_TRUE(service.sets.empty());
  EXPECT_FALSE(model.pending());
  EXPECT_EQ(applied, 0);
  // With nothing pending, keep and revert must both be harmless: no call to the service and no
  // onApplied.
  model.keep();
  model.revert();
  EXPECT_TRUE(service.sets.empty());
  EXPECT_EQ(applied, 0);
}

TEST_F(SignalFormatModelTest, ASecondChangeRestartsTheCountdownAndGoingBackLeavesNothingPending) {
  model.select(rgb8, 1);
  clock.advance(10s);
  // Ten seconds of the first countdown are gone, yet the pending change shows 15 again. It still
  // holds rgb10, the mode before the first change, and not rgb8, so reverting skips the step
  // between.
  model.select(ycc422, 1);
  EXPECT_EQ(model.pending(), (SignalFormatModel::Pending{1, "key-1", rgb10, 15}));
  clock.advance(14s);
  EXPECT_EQ(model.colorMode(1), ycc422);
  // The fifteenth second after the second change reverts it. onApplied has now run three times:
  // for the two selects and for the revert.
  clock.advance(1s);
  EXPECT_EQ(model.colorMode(1), rgb10);  // back to the mode before the first change
  EXPECT_EQ(applied, 3);

  model.select(rgb8, 1);
  // Choosing the earlier mode by hand is a change of its own, so applied goes from 3 to 5, but it
  // leaves nothing to confirm.
  model.select(rgb10, 1);
  EXPECT_FALSE(model.pending());
  EXPECT_EQ(applied, 5);
  clock.advance(30s);
  EXPECT_EQ(model.colorMode(1), rgb10);
}

TEST_F(SignalFormatModelTest, AFailedChangeKeepsTheModeAndShowsTheTextUntilTheNextAttempt) {
  model.select(rgb8, 2);  // pending on 2, dropped by the next select
  service.failWithCode = -3;
  // The attempt on display 1 fails, but it has already dropped the change pending on display 2.
  // That is why display 2 keeps rgb8 when 20 s, more than the whole countdown, have passed.
  model.select(ycc422, 1);
  EXPECT_EQ(model.colorMode(1), rgb10);
  EXPECT_EQ(model.errors().at(1).toStdString(), SignalFormatModel::failedText);
  EXPECT_FALSE(model.pending());
  service.failWithCode.reset();
  clock.advance(20s);
  EXPECT_EQ(model.colorMode(2), rgb8);  // never reverted
  // A select that succeeds removes the text of the failure before it.
  model.select(rgb8, 1);
  EXPECT_TRUE(model.errors().empty());
}

TEST_F(SignalFormatModelTest, APendingChangeFollowsItsDisplayBackUnderANewId) {
  model.select(rgb8, 1);
  clock.advance(5s);
  service.offered[7] = service.offered[1];
  service.current[7] = rgb8;
  // Display 1 is gone and display 7 answers with the same key, already in the changed mode. The
  // pending change moves to id 7, so a later revert addresses a display that exists.
  model.displaysChanged({2, 7}, [](DisplayID id) { return id == 7 ? std::string("key-1") : "key-" + std::to_string(id); });
  EXPECT_EQ(model.pending()->display, 7u);
  // 5 s before the new id and 10 s after it make the full 15, so the countdown ran on and was not
  // restarted. The revert goes to display 7.
  clock.advance(10s);
  ASSERT_FALSE(service.sets.empty());
  EXPECT_EQ(service.sets.back(), std::make_pair(rgb10, DisplayID{7}));
  EXPECT_EQ(model.colorMode(7), rgb10);
}

TEST_F(SignalFormatModelTest, UnderscanStoresExactlyTheValueSetAndNothingOnFailure) {
  service.underscans[2] = Underscan{1, {0, 1}};
  model.displaysChanged({1, 2}, [](DisplayID) { return std::string(); });
  // Display 1 reports no underscan, so setting one must not create an entry for it.
  model.setUnderscan(0.5, 1);  // no underscan
  EXPECT_FALSE(model.underscan(1));
  model.setUnderscan(0.95, 2);
  EXPECT_EQ(model.underscan(2), (Underscan{0.95, {0, 1}}));
  service.failWithCode = -1;
  // The service fails this time, so the model has to go on showing 0.95, the last value that was
  // really set.
  model.setUnderscan(0.5, 2);
  EXPECT_EQ(model.underscan(2), (Underscan{0.95, {0, 1}}));
}

}  // namespace
}  // namespace tarnivox
