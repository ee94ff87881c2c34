// The rotation model: what it offers, rotations by picker and by command, going back before
// keeping, a display that leaves during the countdown, and failures.
#include "Features/RotateDisplay/RotationModel.hpp"

#include <chrono>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Counts requests before passing them on, so a refused rotation is counted too, and a test can
// tell that the model asked for nothing at all.
class RecordingRotation : public testing::FakeRotationService {
 public:
  int calls = 0;
  void setRotation(std::int64_t degrees, DisplayID display) override {
    ++calls;
    FakeRotationService::setRotation(degrees, display);
  }
};

class RotationModelTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so the service and the clock must stay above
  // the model that is given them.
  RecordingRotation service;
  VirtualClock clock;
  RotationModel model{service, clock};
  int applied = 0;

  void SetUp() override {
    // Display 1 is present but cannot rotate, which gives the tests a display that is refused.
    service.rotatable = {2, 3};
    model.onApplied = [this] { ++applied; };
    model.displaysChanged({1, 2, 3});
  }
};

TEST_F(RotationModelTest, OnlyRotatableDisplaysAreOfferedAndTheRotationInUseChangesNothing) {
  EXPECT_FALSE(model.isSupported(1));
  EXPECT_TRUE(model.isSupported(2));
  // The last argument tells a command (true), which is kept at once, from a choice in the picker
  // (false), which waits to be kept. Display 2 already stands at 0, so the service is not asked.
  model.rotate(2, 0, false);
  EXPECT_EQ(service.calls, 0);
  EXPECT_FALSE(model.pending());
}

TEST_F(RotationModelTest, GoingBackBeforeKeepingLeavesNothingPendingAndKeepStays) {
  model.rotate(2, 90, false);
  // Returning to the rotation the display had before leaves nothing to confirm, so the prompt ends
  // without keep().
  model.rotate(2, 0, false);
  EXPECT_FALSE(model.pending());
  model.rotate(2, 270, false);
  clock.advance(7s);
  model.keep();
  // Twenty seconds would outlast the countdown, so 270 still standing shows that keep() stopped
  // it. The three applied changes are 90, 0 and 270; keeping adds none.
  clock.advance(20s);
  EXPECT_EQ(service.rotation(2), 270);
  EXPECT_EQ(applied, 3);
}

// A rotation waiting for the user is held for the session only until the user keeps it; one not
// kept goes back the same way, and a rotation by command is kept at once.
TEST_F(RotationModelTest, ARotationIsHeldForTheSessionUntilTheUserKeepsIt) {
  model.rotate(2, 90, false);
  EXPECT_EQ(service.temporary, (std::set<DisplayID>{2}));
  EXPECT_TRUE(service.kept.empty()) << "nothing kept before the user says so";
  clock.advance(7s);
  model.keep();
  EXPECT_EQ(service.kept, (std::vector<DisplayID>{2}));
  EXPECT_TRUE(service.temporary.empty());
  model.keep();
  EXPECT_EQ(service.kept.size(), 1u) << "nothing waits to be kept any more";

  model.rotate(3, 180, false);
  // Nobody keeps this one, so the countdown runs out and the model turns display 3 back to 0.
  clock.advance(20s);
  EXPECT_EQ(service.rotation(3), 0);
  EXPECT_EQ(service.temporary, (std::set<DisplayID>{3})) << "going back keeps nothing either";
  EXPECT_EQ(service.kept.size(), 1u);

  model.rotate(3, 270, true);
  // A command's rotation is permanent as it is set: the temporary mark goes, yet no separate keep
  // is recorded and the count stays at 1.
  EXPECT_TRUE(service.temporary.empty());
  EXPECT_EQ(service.kept.size(), 1u);
}

TEST_F(RotationModelTest, ACommandDropsAnotherDisplaysPendingRotationWithoutRevertingIt) {
  model.rotate(2, 90, false);
  // The command on display 3 ends the prompt for display 2. Had its countdown lived on, display 2
  // would be back at 0 after 20 s.
  model.rotate(3, 180, true);
  EXPECT_FALSE(model.pending());
  clock.advance(20s);
  EXPECT_EQ(service.rotation(2), 90);
  EXPECT_EQ(service.rotation(3), 180);
}

TEST_F(RotationModelTest, ADisplayLeavingEndsThePromptAndKeepsItsRotation) {
  model.rotate(2, 90, false);
  model.displaysChanged({1, 3});
  EXPECT_FALSE(model.pending());
  clock.advance(20s);
  // The one call is the rotation to 90; a countdown still running would have made a second to turn
  // back a display that is gone.
  EXPECT_EQ(service.calls, 1);
}

TEST_F(RotationModelTest, ARefusedRotationShowsTheTextUntilTheNextRotation) {
  // The service refuses display 1, so the model keeps 0 as its rotation and does not run
  // onApplied.
  model.rotate(1, 90, true);
  EXPECT_EQ(model.errors().at(1).toStdString(), RotationModel::failedText);
  EXPECT_EQ(model.rotation(1), 0);
  EXPECT_EQ(applied, 0);
  // Once the service accepts the display, the next rotation clears the old text as well as turning
  // it.
  service.rotatable.insert(1);
  model.rotate(1, 90, true);
  EXPECT_TRUE(model.errors().empty());
  EXPECT_EQ(model.rotation(1), 90);
}

}  // namespace
}  // namespace tarnivox
