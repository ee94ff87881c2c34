/*
 * Checks how Night Shift, True Tone and grayscale are read and switched through
 * CoreBrightnessSystemColor on a simulated desk. A test first marks frameworks, classes, selectors
 * or functions as missing, then builds the object, which logs what it has to hide; values changed
 * on the desk later are seen by the next read. Setters return whether the change took effect, and
 * the tests compare that with the desk's state, its journal of calls and the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Platform/SystemColor/CoreBrightnessSystemColor.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using Messages = std::vector<std::string>;

class SystemColorTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  ScopedLogCapture log;

  // Edits the desk's own state, bypassing the object under test, as if the system had changed it.
  void editNightShift(const std::function<void(CoreBrightnessDesk::NightShift&)>& edit) {
    desk.modify([&](Desk& d, auto&) { edit(d.coreBrightness.nightShift); });
  }
  Messages messages() const { return log.messages("SystemColor"); }
};

TEST_F(SystemColorTest, EverythingPresentIsReadAndSwitched) {
  CoreBrightnessSystemColor color(desk);
  EXPECT_TRUE(messages().empty());
  ASSERT_TRUE(color.nightShift());
  EXPECT_TRUE(color.setNightShift(true));
  EXPECT_TRUE(color.nightShift()->isOn);
  EXPECT_TRUE(color.setNightShiftStrength(0.25));
  EXPECT_DOUBLE_EQ(color.nightShift()->strength, 0.25);
  // The getter returns an optional, so comparing with false means "present and off". EXPECT_FALSE
  // on the same getter, as in later tests, means "absent".
  EXPECT_EQ(color.trueTone(), false);
  EXPECT_TRUE(color.setTrueTone(true));
  EXPECT_EQ(color.trueTone(), true);
  EXPECT_EQ(color.grayscale(), false);
  EXPECT_TRUE(color.setGrayscale(true));
  EXPECT_EQ(color.grayscale(), true);
  EXPECT_TRUE(messages().empty());
}

TEST_F(SystemColorTest, StatusRecordSchedules) {
  struct Case {
    std::uint32_t mode;
    NightShiftState::Schedule expected;
  };
  // Times are minutes after midnight: 22:00 is 22 × 60 = 1320 and 7:00 is 420, so the custom span
  // runs over midnight. The unlisted mode 3 reads as no schedule, just like 0, and the state still
  // counts as on.
  const std::vector<Case> cases{
      {2, NightShiftState::Schedule::custom(1320, 420)},
      {1, NightShiftState::Schedule::sunsetToSunrise()},
      {0, NightShiftState::Schedule::off()},
      {3, NightShiftState::Schedule::off()},
  };
  CoreBrightnessSystemColor color(desk);
  for (const auto& testCase : cases) {
    const auto mode = testCase.mode;
    editNightShift([&](auto& night) {
      night.enabled = true;
      night.mode = mode;
      night.startHour = 22;
      night.startMinute = 0;
      night.endHour = 7;
      night.endMinute = 0;
      // 0.75 is exact in a float, so the comparison with the double 0.75 below can be an equality.
      night.strength = 0.75f;
    });
    EXPECT_EQ(color.nightShift(), (NightShiftState{true, 0.75, testCase.expected})) << mode;
  }
}

TEST_F(SystemColorTest, UnreadableStatusOrStrengthGivesNoNightShift) {
  CoreBrightnessSystemColor color(desk);
  editNightShift([](auto& night) { night.unreadable = true; });
  EXPECT_FALSE(color.nightShift());
  // The first fault is cleared so that the unreadable strength alone has to make Night Shift
  // absent.
  editNightShift([](auto& night) {
    night.unreadable = false;
    night.strengthUnreadable = true;
  });
  EXPECT_FALSE(color.nightShift());
}

TEST_F(SystemColorTest, StrengthIsClampedBeforeItIsSent) {
  CoreBrightnessSystemColor color(desk);
  desk.clearJournal();
  // 1.4 is sent as 1 and -0.2 as 0. The journal check shows that the limited value is what went
  // out, rather than something the desk corrected.
  EXPECT_TRUE(color.setNightShiftStrength(1.4));
  EXPECT_EQ(desk.read([](const Desk& d) { return d.coreBrightness.nightShift.strength; }), 1.0f);
  EXPECT_TRUE(color.setNightShiftStrength(-0.2));
  EXPECT_EQ(desk.read([](const Desk& d) { return d.coreBrightness.nightShift.strength; }), 0.0f);
  EXPECT_EQ(desk.journal(), (Messages{"Night Shift strength 1.000000 commit", "Night Shift strength 0.000000 commit"}));
}

TEST_F(SystemColorTest, NotANumberIsNotSentAndCountsAsRefused) {
  CoreBrightnessSystemColor color(desk);
  desk.clearJournal();
  // NaN compares false with both bounds, so limiting the range does not catch it. It must be
  // turned away before the call, which the empty journal confirms.
  EXPECT_FALSE(color.setNightShiftStrength(std::nan("")));
  EXPECT_TRUE(desk.journal().empty());
  EXPECT_EQ(messages(), (Messages{"Night Shift strength change failed"}));
}

TEST_F(SystemColorTest, WithoutTheBrightnessFrameworkNightShiftAndTrueToneAreAbsent) {
  // Has to come before the construction, which is when the two "hidden" lines are logged. The
  // refused setters then add entries 2 to 4.
  desk.setMissing("CoreBrightness");
  CoreBrightnessSystemColor color(desk);
  EXPECT_EQ(messages(), (Messages{"CBBlueLightClient unavailable; Night Shift hidden",
                                  "CBAdaptationClient unavailable; True Tone hidden"}));
  EXPECT_FALSE(color.nightShift());
  EXPECT_FALSE(color.trueTone());
  EXPECT_FALSE(color.setNightShift(true));
  EXPECT_FALSE(color.setNightShiftStrength(0.5));
  EXPECT_FALSE(color.setTrueTone(true));
  EXPECT_EQ(messages().at(2), "Night Shift change failed");
  EXPECT_EQ(messages().at(3), "Night Shift strength change failed");
  EXPECT_EQ(messages().at(4), "True Tone change failed");
  EXPECT_EQ(color.grayscale(), false);  // the other framework is still there
}

TEST_F(SystemColorTest, AClientLackingOneSelectorIsAbsent) {
  // One missing selector hides the feature just as a missing class does. Each round has its own
  // desk and log capture, so nothing carries over.
  for (const auto* missing : {"CBBlueLightClient.setStrength:commit:", "CBBlueLightClient"}) {
    DeskState deskLacking(DeskFile::builtIn("/tmp"));
    deskLacking.setMissing(missing);
    ScopedLogCapture capture;
    CoreBrightnessSystemColor color(deskLacking);
    EXPECT_FALSE(color.nightShift()) << missing;
    // Present is enough here: True Tone is off on the built-in desk, but the optional holds a
    // value.
    EXPECT_TRUE(color.trueTone()) << missing;
    EXPECT_EQ(capture.messages("SystemColor"), (Messages{"CBBlueLightClient unavailable; Night Shift hidden"}));
  }
  desk.setMissing("CBAdaptationClient.getEnabled");
  CoreBrightnessSystemColor color(desk);
  EXPECT_FALSE(color.trueTone());
  EXPECT_TRUE(color.nightShift());
}

TEST_F(SystemColorTest, TrueToneIsAbsentUnlessSupportedAndAvailable) {
  CoreBrightnessSystemColor color(desk);
  for (const auto& [supportedCase, availableCase] : {std::pair{true, false}, {false, true}, {false, false}}) {
    // Plain copies, because a lambda could not capture structured bindings before C++20.
    const bool supported = supportedCase, available = availableCase;
    desk.modify([&](Desk& d, auto&) {
      d.coreBrightness.trueTone.supported = supported;
      d.coreBrightness.trueTone.available = available;
    });
    EXPECT_FALSE(color.trueTone()) << supported << available;
  }
}

TEST_F(SystemColorTest, RefusedChangesAreFalseAndLogged) {
  desk.modify([](Desk& d, auto&) {
    d.coreBrightness.nightShift.refuses = true;
    d.coreBrightness.trueTone.refuses = true;
    d.grayscale.refuses = true;
  });
  CoreBrightnessSystemColor color(desk);
  EXPECT_FALSE(color.setNightShift(true));
  EXPECT_FALSE(color.setNightShiftStrength(0.3));
  EXPECT_FALSE(color.setTrueTone(true));
  // The system leaves grayscale off after the call.
  EXPECT_FALSE(color.setGrayscale(true));
  EXPECT_EQ(color.grayscale(), false);
  EXPECT_EQ(messages(), (Messages{"Night Shift change failed", "Night Shift strength change failed",
                                  "True Tone change failed", "Grayscale change failed"}));
}

TEST_F(SystemColorTest, GrayscaleNeedsBothFunctions) {
  {
    DeskState onlySetter(DeskFile::builtIn("/tmp"));
    onlySetter.setMissing("UAGrayscaleIsEnabled");
    ScopedLogCapture capture;
    CoreBrightnessSystemColor color(onlySetter);
    EXPECT_EQ(capture.messages("SystemColor"), (Messages{"UAGrayscale unavailable; grayscale hidden"}));
    EXPECT_FALSE(color.grayscale());
    // Clears earlier entries so that the journal holds just the setter's call. The change is made,
    // but without the getter it cannot be confirmed, so the result is false and a failure is
    // logged.
    onlySetter.clearJournal();
    EXPECT_FALSE(color.setGrayscale(true));
    EXPECT_EQ(onlySetter.journal(), (Messages{"grayscale on"}));  // the setter was still called
    EXPECT_EQ(capture.messages("SystemColor").back(), "Grayscale change failed");
  }
  desk.setMissing("UAGrayscaleSetEnabled");
  CoreBrightnessSystemColor color(desk);
  EXPECT_FALSE(color.grayscale());
  // Construction may already have logged, so the number of lines before and after the call is
  // compared.
  const auto logged = messages().size();
  EXPECT_FALSE(color.setGrayscale(true));
  EXPECT_EQ(messages().size(), logged);  // no line for a missing setter
}

}  // namespace
}  // namespace tarnivox
