/*
 * Checks the two SkyLight services: SkyLightDisplayControl, which disconnects displays and
 * switches HDR, and SkyLightSignalFormat, which handles colour modes and underscan. Changes to
 * connection and colour mode run as transactions whose journal ends in a complete or a cancel
 * entry. Functions are made unavailable before a service is created, because it reports them in
 * the log at creation, and single steps are made to fail to see which error comes out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/SkyLightDisplayControl.hpp"
#include "Platform/Display/SkyLightSignalFormat.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Calls f and answers the Error it throws; other exception types pass through and fail the test.
template <class Error, class F>
Error thrown(F&& f) {
  try {
    f();
  } catch (const Error& error) {
    return error;
  }
  ADD_FAILURE() << "nothing thrown";
  // The type of the error case is derived from errorCase(), so the helper serves both error
  // classes. Its zero value is only a filler after the recorded failure.
  return Error(typename std::remove_cvref_t<decltype(std::declval<Error>().errorCase())>{});
}

TEST(SkyLightDisplayControl, WithoutTheFrameworkEverythingIsUnsupportedAndSaidOnceAtCreation) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  desk.setMissing("SkyLight");
  // The capture has to start before the control is created, since that is when both lines are
  // written.
  ScopedLogCapture log;
  SkyLightDisplayControl control(desk);
  EXPECT_EQ(log.messages("SkyLight"),
            (std::vector<std::string>{"SLSConfigureDisplayEnabled unavailable; soft disconnect disabled",
                                      "SLSDisplaySetHDRModeEnabled unavailable; HDR switch disabled"}));
  EXPECT_FALSE(control.isSupported());
  EXPECT_FALSE(control.supportsHDR(1));
  EXPECT_FALSE(control.isHDREnabled(1));
  EXPECT_EQ(thrown<DisplayConnectionError>([&] { control.setEnabled(false, 3); }).errorCase(),
            DisplayConnectionErrorCase::unsupported);
  EXPECT_EQ(thrown<DisplayConnectionError>([&] { control.setHDR(true, 1); }).errorCase(),
            DisplayConnectionErrorCase::unsupported);
  // The main display is still known, so this answer does not depend on the framework.
  EXPECT_EQ(control.mainDisplay(), 1u);
}

TEST(SkyLightDisplayControl, DisconnectAndReconnectForTheSession) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  SkyLightDisplayControl control(desk);
  CGDisplayRepository repository(desk);
  ScopedLogCapture log;
  control.setEnabled(false, 3);
  // The display leaves the list of the repository, which reads the same desk, and comes back after
  // the second call.
  EXPECT_EQ(repository.displays().size(), 2u);
  EXPECT_EQ(desk.journal().back(), "complete 1");
  control.setEnabled(true, 3);
  EXPECT_EQ(repository.displays().size(), 3u);
  EXPECT_EQ(log.messages("SkyLight"), (std::vector<std::string>{"Display 3 disconnected", "Display 3 connected"}));
}

TEST(SkyLightDisplayControl, RefusalCancelsTheTransactionAndLogsNothing) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  SkyLightDisplayControl control(desk);
  ScopedLogCapture log;
  desk.failStep(ConfigurationStep::configureEnabled, 1001);
  const auto error = thrown<DisplayConnectionError>([&] { control.setEnabled(false, 2); });
  EXPECT_EQ(error, DisplayConnectionError(DisplayConnectionErrorCase::failed, 1001));
  // The failed step must end in a cancel, or the transaction would stay open.
  EXPECT_EQ(desk.journal().back(), "cancel");
  EXPECT_TRUE(log.messages("SkyLight").empty());
  // When beginning yields no configuration, the error carries -1.
  desk.setBeginGivesNoConfiguration(true);
  EXPECT_EQ(thrown<DisplayConnectionError>([&] { control.setEnabled(false, 2); }),
            DisplayConnectionError(DisplayConnectionErrorCase::failed, -1));
}

TEST(SkyLightDisplayControl, HDRNeedsAllThreeFunctionsAndADisplayThatSupportsIt) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  {
    SkyLightDisplayControl control(desk);
    EXPECT_TRUE(control.supportsHDR(2));
    EXPECT_FALSE(control.supportsHDR(3));
    control.setHDR(true, 2);
    EXPECT_TRUE(control.isHDREnabled(2));
    desk.clearJournal();
    // Display 3 does not support HDR, so the call is refused by a check before the setter, which
    // the empty journal confirms.
    EXPECT_EQ(thrown<DisplayConnectionError>([&] { control.setHDR(true, 3); }).errorCase(),
              DisplayConnectionErrorCase::unsupported);
    EXPECT_TRUE(desk.journal().empty());  // the setter was not called
    desk.failStep(ConfigurationStep::setHDR, 7);
    EXPECT_EQ(thrown<DisplayConnectionError>([&] { control.setHDR(false, 2); }),
              DisplayConnectionError(DisplayConnectionErrorCase::failed, 7));
  }
  // Only the function that reads the state is taken away. Support, reading and switching must all
  // be gone for a new control, even on display 2, which supported HDR above.
  desk.setMissing("SLSDisplayIsHDRModeEnabled");
  SkyLightDisplayControl control(desk);
  EXPECT_FALSE(control.supportsHDR(2));
  EXPECT_FALSE(control.isHDREnabled(2));
  EXPECT_THROW(control.setHDR(false, 2), DisplayConnectionError);
}

class SignalFormatTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  ScopedLogCapture log;
};

TEST_F(SignalFormatTest, ListsTheLinkModesAndTheCurrentOne) {
  SkyLightSignalFormat format(desk);
  EXPECT_EQ(format.colorModes(2).size(), 4u);
  EXPECT_EQ(format.currentColorMode(2), (DisplayColorMode{10, 1, 0, 0}));
  // The fields are bit depth, range, eotf and encoding, as the log line shows: 10 bits, range 0,
  // eotf 0 and encoding 2, which is written as YCbCr 4:2:2.
  format.setColorMode({10, 0, 0, 2}, 2);
  EXPECT_EQ(format.currentColorMode(2), (DisplayColorMode{10, 0, 0, 2}));
  EXPECT_EQ(desk.journal().back(), "complete 2");
  EXPECT_EQ(log.messages("SignalFormat").back(), "Display 2 signal YCbCr 4:2:2 10-bit range 0 eotf 0");
}

TEST_F(SignalFormatTest, CurrentIndexOutsideTheListOrNoModeNumberGivesNoCurrentMode) {
  SkyLightSignalFormat format(desk);
  // The list has four modes, so valid positions are 0 to 3, and -1 and 4 lie just outside. The
  // list itself must still be given.
  for (const std::int32_t index : {-1, 4}) {
    desk.modify([&](Desk& d, auto&) { d.display(2)->currentColorMode = index; });
    EXPECT_EQ(format.colorModes(2).size(), 4u);
    EXPECT_FALSE(format.currentColorMode(2)) << index;
  }
  // Without an output mode number there is no list either. The next step has a number but an empty
  // list.
  desk.modify([](Desk& d, auto&) { d.display(2)->outputModeNumber = -1; });
  EXPECT_TRUE(format.colorModes(2).empty());
  desk.modify([](Desk& d, auto&) { d.display(2)->outputModeNumber = 0; d.display(2)->colorModes.clear(); });
  EXPECT_TRUE(format.colorModes(2).empty());
  EXPECT_FALSE(format.currentColorMode(2));
}

TEST_F(SignalFormatTest, WithoutTheConfigureFunctionModesAreHiddenButTheCurrentOneAnswers) {
  desk.setMissing("SLSConfigureDisplayOutputMode");
  SkyLightSignalFormat format(desk);
  EXPECT_EQ(log.messages("SignalFormat"),
            std::vector<std::string>{"SkyLight output modes unavailable; colour mode disabled"});
  EXPECT_TRUE(format.colorModes(2).empty());
  // Reading does not need the configure function, so the current mode can still be shown while
  // nothing is offered to choose from.
  EXPECT_TRUE(format.currentColorMode(2));
  EXPECT_EQ(thrown<SignalFormatError>([&] { format.setColorMode({8, 1, 0, 0}, 2); }).errorCase(),
            SignalFormatErrorCase::unsupported);
}

TEST_F(SignalFormatTest, RefusedColourModeCancelsAndDolbyVisionIsNamed) {
  SkyLightSignalFormat format(desk);
  // The failure is used up by one attempt: the second setColorMode below goes through without
  // resetting it.
  desk.failStep(ConfigurationStep::configureOutputMode, 1001);
  EXPECT_EQ(thrown<SignalFormatError>([&] { format.setColorMode({8, 1, 0, 0}, 2); }),
            SignalFormatError(SignalFormatErrorCase::failed, 1001));
  EXPECT_EQ(desk.journal().back(), "cancel");
  // The mode is added to the display's list first, so that the service has it to choose. Encoding
  // 7 is logged by the name Dolby Vision.
  desk.modify([](Desk& d, auto&) { d.display(2)->colorModes.push_back({12, 1, 2, 7}); });
  format.setColorMode({12, 1, 2, 7}, 2);
  EXPECT_EQ(log.messages("SignalFormat").back(), "Display 2 signal Dolby Vision 12-bit range 1 eotf 2");
}

TEST_F(SignalFormatTest, UnderscanIsClampedIntoItsRange) {
  SkyLightSignalFormat format(desk);
  EXPECT_FALSE(format.underscan(2));  // none on this link
  EXPECT_THROW(format.setUnderscan(0.5, 2), SignalFormatError);
  // The values are minimum 0, maximum 1 and current 1.5. The current one lies above the maximum
  // and is read as 1.
  desk.modify([](Desk& d, auto&) { d.display(3)->underscan = Desk::Underscan{0, 1, 1.5f}; });
  ASSERT_TRUE(format.underscan(3));
  EXPECT_EQ(format.underscan(3)->value, 1);
  format.setUnderscan(2, 3);
  // 2 was asked for and 1 is stored, while the log line keeps the value asked for.
  EXPECT_EQ(desk.read([](const Desk& d) { return d.display(3)->underscan->value; }), 1.0f);
  EXPECT_EQ(log.messages("SignalFormat").back(), "Display 3 underscan 2.000000");
  // A range from 0 to 0 leaves nothing to adjust and counts as no underscan.
  desk.modify([](Desk& d, auto&) { d.display(3)->underscan = Desk::Underscan{0, 0, 0}; });
  EXPECT_FALSE(format.underscan(3));
}

TEST_F(SignalFormatTest, UnderscanThatIsNoNumberIsRefusedAndNothingStored) {
  SkyLightSignalFormat format(desk);
  desk.modify([](Desk& d, auto&) { d.display(3)->underscan = Desk::Underscan{0, 1, 0.25f}; });
  // Comparisons with NaN are false, so clamping alone would let it through. It needs a check of
  // its own before anything is stored.
  EXPECT_EQ(thrown<SignalFormatError>([&] { format.setUnderscan(std::nan(""), 3); }),
            SignalFormatError(SignalFormatErrorCase::failed, DeskStatus::illegalArgument));
  EXPECT_EQ(desk.read([](const Desk& d) { return d.display(3)->underscan->value; }), 0.25f);
  // Infinities still clamp to the ends of the range.
  format.setUnderscan(-INFINITY, 3);
  EXPECT_EQ(format.underscan(3)->value, 0);
  format.setUnderscan(INFINITY, 3);
  EXPECT_EQ(format.underscan(3)->value, 1);
}

TEST_F(SignalFormatTest, MissingUnderscanFunctionsHideUnderscan) {
  // The setter alone is taken away, and the value is not offered for reading either.
  desk.setMissing("SLSDisplaySetUnderscan");
  SkyLightSignalFormat format(desk);
  EXPECT_EQ(log.messages("SignalFormat"), std::vector<std::string>{"SkyLight underscan unavailable"});
  EXPECT_FALSE(format.underscan(3));
  EXPECT_EQ(thrown<SignalFormatError>([&] { format.setUnderscan(0.5, 3); }).errorCase(),
            SignalFormatErrorCase::unsupported);
}

}  // namespace
}  // namespace tarnivox
