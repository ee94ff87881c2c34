// Configuration protection over the desk: drift put back three times at most, one settle per
// burst, the application's own changes adopted, rotations and profiles of returning displays.
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Support/TempDir.hpp"
#include "TopologyDesk.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Lets displays drift on a simulated desk under a manual clock and checks what the protection
// model puts back, adopts or gives up on. A reported change starts a one-second wait, and the
// settle after it compares the desk with the saved configuration. Changes inside the three-second
// adopt window count as the application's own and replace the saved values; later ones count as
// drift and are corrected through the repository, arrangement, rotation or profile objects. Tests
// must therefore switch protection on, let the window pass, edit the desk and then report the
// change, in that order.
class ProtectionModelTest : public testing::TopologyDesk {
 protected:
  ProtectionModel model{repository, arrangement, &rotation, &profiles, defaults, clock, 1s, 3s};

  // One display change reported by the system, and the settle a second later.
  void changeAndSettle() {
    model.displaysChanged();
    clock.advance(1s);
  }
  // Protection is switched on outside the adopt window that switching opens.
  void protectMode() {
    model.setModeProtected(true, monitor);
    // Four seconds outlast the three-second window given to the constructor. Without the wait, the
    // first drift of a test would be adopted as the new mode instead of corrected.
    clock.advance(4s);
  }
};

TEST_F(ProtectionModelTest, AModeTheSystemKeepsUndoingIsPutBackThreeTimesThenGivenUpOnce) {
  protectMode();
  // Rounds one to three are corrected, the fourth finds the limit reached and logs that it gives
  // up, and the fifth stays silent. That makes three corrections and one message out of five
  // drifts.
  for (int change = 0; change < 5; ++change) {
    edit(monitor, [](Desk::Display& display) { display.currentMode = 11; });  // the system's own switch
    changeAndSettle();
  }
  // The journal line names display 2 and mode 10, the mode that was current when protection was
  // switched on.
  EXPECT_EQ(journalCount("configure mode 2 10"), 3u);
  EXPECT_EQ(logCount("Protection", "Protection: restoring mode 1920×1080 @ 60.000000 Hz on display 2"), 3u);
  EXPECT_EQ(logCount("Protection", std::string("Protection: ") + monitorKey +
                                       " still drifts after 3 corrections; giving up"),
            1u);
}

TEST_F(ProtectionModelTest, ACuredDriftStartsCountingAgain) {
  protectMode();
  for (int round = 0; round < 2; ++round) {
    for (int change = 0; change < 3; ++change) {
      edit(monitor, [](Desk::Display& display) { display.currentMode = 11; });
      changeAndSettle();
    }
    // Reports a change without editing the desk, so the settle finds mode 10 in place. Without
    // this quiet settle the second round would hit the limit and the total would stay at 3 instead
    // of reaching 6.
    changeAndSettle();  // the correction held: no drift, the counter is cleared
  }
  EXPECT_EQ(journalCount("configure mode 2 10"), 6u);
}

TEST_F(ProtectionModelTest, ABurstOfChangesGivesOneSettleASecondAfterTheLast) {
  protectMode();
  edit(monitor, [](Desk::Display& display) { display.currentMode = 11; });
  // Changes come at 0, 0.4 and 0.8 s, and each restarts the one-second wait. The loop ends at 1.2
  // s, the next check stands at 1.7 s, and the settle falls at 1.8 s.
  for (int change = 0; change < 3; ++change) {
    model.displaysChanged();
    clock.advance(400ms);
  }
  clock.advance(500ms);  // 0.9 s after the last change
  EXPECT_EQ(journalCount("configure mode 2 10"), 0u);
  clock.advance(100ms);
  EXPECT_EQ(journalCount("configure mode 2 10"), 1u);
  // Long enough for a timer left over from the first two changes to fire, which would show as a
  // second correction.
  clock.advance(5s);
  EXPECT_EQ(journalCount("configure mode 2 10"), 1u);
}

TEST_F(ProtectionModelTest, AChangeOfTheApplicationWithinTheAdoptWindowIsTakenOver) {
  protectMode();
  repository.apply(repository.modes(monitor)[1], monitor);  // the application switches
  // Tells the model that the switch was the application's. The settle follows after one second,
  // within the three-second window, so the 2560-wide mode becomes the saved one and mode 10 is not
  // forced back.
  model.snapshot();
  changeAndSettle();
  EXPECT_EQ(journalCount("configure mode 2 10"), 0u);
  EXPECT_EQ(model.saved().modes.at(monitorKey).width, 2560);
}

TEST_F(ProtectionModelTest, AReturningDisplayGetsItsRotationBackButOneTurnedWhileOnlineIsAdopted) {
  protectMode();
  // The settle while the monitor is away matters: only then does the model know it as a returning
  // display, whose rotation is restored and not adopted.
  setOnline(monitor, false);
  changeAndSettle();
  setOnline(monitor, true);
  edit(monitor, [](Desk::Display& display) { display.rotation = 90; });
  changeAndSettle();
  // Only the mode switch is on for this monitor, yet its rotation is put back as well.
  EXPECT_EQ(deskDisplay(monitor).rotation, 0);
  EXPECT_EQ(logCount("Protection", "Protection: restoring rotation 0° on display 2"), 1u);

  edit(monitor, [](Desk::Display& display) { display.rotation = 90; });  // turned while online
  changeAndSettle();
  EXPECT_EQ(deskDisplay(monitor).rotation, 90);
  // The same 90 degrees that were undone on return are now kept, in memory and in the stored
  // snapshot, because the display was online at the settle before.
  EXPECT_EQ(model.saved().rotations.at(monitorKey), 90);
  EXPECT_EQ(stored(ProtectionModel::defaultsKey)["snapshot"]["rotations"][monitorKey], 90);
}

TEST_F(ProtectionModelTest, AReturningDisplayGetsItsProfileBackAndTheDimmingIsRedone) {
  testing::TempDir folder;
  // Builds the smallest usable ICC profile: a 128-byte header and a tag count of zero, 132 bytes
  // in all. The size stands big-endian in the first four bytes, so only byte 3 is set, and the
  // signature "acsp" belongs at offset 36.
  QByteArray bytes(132, '\0');
  bytes[3] = static_cast<char>(132);
  bytes.replace(36, 4, "acsp");
  QFile file(folder.path("Studio.icc"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  // Closing writes the buffered bytes out before the profile is read by its path.
  file.close();
  const auto url = FileURL::fromPath(folder.path("Studio.icc").toStdString());
  ASSERT_TRUE(profiles.setProfile(url, monitor));
  int redone = 0;
  model.onProfileRestored = [&] { ++redone; };
  // The custom profile has to be set before this call, so that it is part of the configuration
  // being saved.
  protectMode();

  setOnline(monitor, false);
  changeAndSettle();
  setOnline(monitor, true);
  // The monitor comes back without its custom profile, which the model must notice at the settle.
  ASSERT_TRUE(profiles.setProfile(std::nullopt, monitor));
  changeAndSettle();
  EXPECT_EQ(profiles.customProfile(monitor), url);
  // Restoring a profile calls the hook once, so that whatever depends on the colour tables can be
  // applied again.
  EXPECT_EQ(redone, 1);
  EXPECT_EQ(logCount("Protection", "Protection: restoring colour profile Studio.icc on display 2"), 1u);
}

// Decision: the arrangement's counter key is U+0000 and "arrangement"; the log carries the key
// only up to the U+0000, so the give-up line names no display and holds no NUL byte.
TEST_F(ProtectionModelTest, AnArrangementTheSystemKeepsMovingIsGivenUpWithoutANulInTheLog) {
  // The arrangement is corrected as a whole: one protected monitor is enough for the positions of
  // both displays to be restored, as the logged count of 2 shows.
  model.setArrangementProtected(true, monitor);
  clock.advance(4s);
  for (int change = 0; change < 5; ++change) {
    edit(monitor, [](Desk::Display& display) { display.origin = {1512, 300}; });
    changeAndSettle();
  }
  EXPECT_EQ(logCount("Protection", "Protection: restoring the arrangement of 2 displays"), 3u);
  // The two spaces are deliberate: the part of the key before U+0000 is empty, so nothing stands
  // between them.
  EXPECT_EQ(logCount("Protection", "Protection:  still drifts after 3 corrections; giving up"), 1u);
  // The search is for the character '\0'. A string literal "\0" would act as an empty text and be
  // found at position 0 of each message.
  for (const auto& message : log.messages("Protection"))
    EXPECT_EQ(message.find('\0'), std::string::npos) << message;
}

TEST_F(ProtectionModelTest, AMovedProtectedDisplayGoesBackUnlessADisplayMirrors) {
  model.setArrangementProtected(true, monitor);
  clock.advance(4s);
  edit(monitor, [](Desk::Display& display) { display.origin = {1512, 300}; });
  changeAndSettle();
  EXPECT_EQ(frame(monitor).origin, (Point{1512, 0}));

  // The same displacement as before, now with the monitor mirroring the panel. No correction
  // follows, so the count below stays at the 1 from the first half.
  edit(monitor, [](Desk::Display& display) {
    display.origin = {1512, 300};
    display.mirrorOf = builtIn;
  });
  changeAndSettle();
  EXPECT_EQ(logCount("Protection", "Protection: restoring the arrangement of 2 displays"), 1u);
}

TEST_F(ProtectionModelTest, SwitchingCapturesAtOnceAndBothSwitchesOffRemoveTheEntry) {
  QSignalSpy flagsChanged(&model, &ProtectionModel::flagsChanged);
  model.setModeProtected(true, monitor);
  EXPECT_TRUE(model.isModeProtected(monitor));
  EXPECT_FALSE(model.isArrangementProtected(monitor));
  // No clock advance and no settle come first: switching itself saves the current mode.
  EXPECT_EQ(model.saved().modes.at(monitorKey).refreshRate, 60);
  EXPECT_EQ(stored(ProtectionModel::defaultsKey)["flags"][monitorKey],
            (Json{{"mode", true}, {"arrangement", false}}));
  model.setModeProtected(false, monitor);
  EXPECT_FALSE(model.saved().modes.contains(monitorKey));
  // With both switches off the whole entry is removed, not stored as two false values, and the
  // saved mode goes with it.
  EXPECT_FALSE(stored(ProtectionModel::defaultsKey)["flags"].contains(monitorKey));
  EXPECT_GE(flagsChanged.count(), 2);
}

TEST_F(ProtectionModelTest, WithoutProtectedDisplaysADisplayChangeSchedulesNothing) {
  // Compared with the count taken beforehand instead of with zero, so timers that others have
  // pending do not matter.
  const auto pending = clock.pendingCount();
  model.displaysChanged();
  EXPECT_EQ(clock.pendingCount(), pending);
}

TEST_F(ProtectionModelTest, AStoredRecordWithoutItsSnapshotIsIgnoredWhole) {
  // The first text has no snapshot. The second has one with only an empty mode table, and writes a
  // switch as the number 1 instead of a boolean. In both the readable arrangement flag is dropped
  // too: a record is taken whole or not at all.
  for (const auto& text : {std::string(R"({"flags": {"4268-41248-808": {"mode": true, "arrangement": true}}})"),
                           std::string(R"({"flags": {"4268-41248-808": {"mode": 1, "arrangement": true}},
                                           "snapshot": {"modes": {}}})")}) {
    SCOPED_TRACE(text);
    store(ProtectionModel::defaultsKey, text);
    ProtectionModel reread(repository, arrangement, &rotation, &profiles, defaults, clock, 1s, 3s);
    EXPECT_TRUE(reread.flags().empty());
    EXPECT_FALSE(reread.isModeProtected(monitor));
  }
}

TEST_F(ProtectionModelTest, TheFirstSettleAfterLaunchCorrectsAgainstTheStoredConfiguration) {
  protectMode();
  edit(monitor, [](Desk::Display& display) {
    display.currentMode = 12;
    display.rotation = 180;
  });
  // A second model on the same settings plays the next launch, with the desk changed before it
  // exists. It has no earlier settle to compare with, so the rotation is restored as for a
  // returning display, and mode 12 goes back to 10.
  ProtectionModel relaunched(repository, arrangement, &rotation, &profiles, defaults, clock, 1s, 3s);
  relaunched.displaysChanged();
  clock.advance(1s);
  EXPECT_EQ(deskDisplay(monitor).currentMode, 10);
  EXPECT_EQ(deskDisplay(monitor).rotation, 0);
}

}  // namespace
}  // namespace tarnivox
