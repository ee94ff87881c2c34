/*
 * Drives the panel control against a described desk and checks what it answers when the framework,
 * one of its functions or the panel itself is missing. A setting or registration whose function is
 * missing ends as unsupported, while a display without a panel fails with the desk's own status.
 * Change handlers are registered with the framework through a control and must fall silent once
 * that control is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BrightnessTestDesk.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Platform/Brightness/DeskPanelBrightness.hpp"
#include "System/DisplayServices/DisplayServicesFramework.hpp"

namespace tarnivox {
namespace {

constexpr DisplayID panel = 1;
constexpr DisplayID monitor = 2;
const std::string disabled = "DisplayServices brightness symbols unavailable; brightness control disabled";

// The setting's outcome; the desk's framework ends every setting at once.
std::optional<BrightnessError> setAtOnce(PanelBrightnessControl& control, DisplayID display, float level) {
  // The outer optional tells whether the setting ended, the inner one whether it ended with an
  // error.
  std::optional<std::optional<BrightnessError>> outcome;
  // The lambda captures nothing and takes both values as parameters, because captures would die
  // with the temporary lambda while parameters live in the coroutine. QCoro starts the task at
  // once, so a setting that never waits has filled the result by the next statement.
  [](QCoro::Task<std::optional<BrightnessError>> setting,
     std::optional<std::optional<BrightnessError>>& result) -> QCoro::Task<void> {
    result = co_await std::move(setting);
  }(control.set(display, level), outcome);
  EXPECT_TRUE(outcome.has_value()) << "the desk's setting waited";
  return outcome.value_or(std::nullopt);
}

// What a desk missing one function (or none) answers, for the panel whose level cannot be changed.
TEST(DeskPanelBrightness, ADeskWithoutAFunctionAnswersAsASystemWithoutIt) {
  // Expected answers, where an empty setting or registering means success. A level needs both the
  // getter and the setter, and a missing check counts as a panel that can change.
  struct Case {
    const char* missing;
    bool logged;
    std::optional<float> level;
    std::optional<BrightnessError> setting;
    bool canChange;
    std::optional<BrightnessError> registering;
  };
  const BrightnessError unsupported(BrightnessErrorCase::unsupported);
  const std::vector<Case> cases = {
      {"", false, 0.4f, std::nullopt, false, std::nullopt},
      {"DisplayServices", true, std::nullopt, unsupported, true, unsupported},
      {"DisplayServicesGetBrightness", true, std::nullopt, std::nullopt, false, std::nullopt},
      {"DisplayServicesSetBrightness", true, std::nullopt, unsupported, false, std::nullopt},
      {"DisplayServicesCanChangeBrightness", false, 0.4f, std::nullopt, true, std::nullopt},
      {"DisplayServicesRegisterForBrightnessChangeNotifications", false, 0.4f, std::nullopt, false, unsupported},
  };
  for (const auto& c : cases) {
    Desk described = testing::brightnessDesk();
    // The panel is described as unable to change, so canChange can turn true only because the
    // check function is missing.
    described.display(panel)->panel = PanelBrightness{0.4f, false};
    DeskState desk(std::move(described));
    if (*c.missing) desk.setMissing(c.missing);
    ScopedLogCapture log;
    DeskPanelBrightness control(desk);
    EXPECT_EQ(log.messages("Brightness"), c.logged ? std::vector<std::string>{disabled} : std::vector<std::string>{})
        << c.missing;
    EXPECT_EQ(control.level(panel), c.level) << c.missing;
    EXPECT_EQ(control.canChange(panel), c.canChange) << c.missing;
    EXPECT_EQ(control.onChange(panel, [] {}), c.registering) << c.missing;
    EXPECT_EQ(setAtOnce(control, panel, 0.6f), c.setting) << c.missing;
  }
}

TEST(DeskPanelBrightness, ADisplayWithoutAPanelFailsWithTheDesksStatus) {
  DeskState desk(testing::brightnessDesk());
  DeskPanelBrightness control(desk);
  const BrightnessError illegal(BrightnessErrorCase::failed, DeskStatus::illegalArgument);
  EXPECT_EQ(control.level(monitor), std::nullopt);
  EXPECT_FALSE(control.canChange(monitor));
  EXPECT_EQ(control.onChange(monitor, [] {}), illegal);
  EXPECT_EQ(setAtOnce(control, monitor, 0.5f), illegal);
}

// The framework keeps its registrations for good: a control that is gone hears nothing more,
// and the one still there hears its changes.
TEST(DeskPanelBrightness, OnlyLiveControlsHearTheirChanges) {
  DeskState desk(testing::brightnessDesk());
  // Shared by value with the handlers and atomic, so a call from another thread or after its
  // control has gone still counts in live memory.
  auto heardByGone = std::make_shared<std::atomic<int>>(0);
  auto heardByLive = std::make_shared<std::atomic<int>>(0);
  DeskPanelBrightness live(desk);
  {
    DeskPanelBrightness gone(desk);
    ASSERT_EQ(gone.onChange(panel, [heardByGone] { ++*heardByGone; }), std::nullopt);
  }
  ASSERT_EQ(live.onChange(panel, [heardByLive] { ++*heardByLive; }), std::nullopt);
  DisplayServicesFramework::changeExternally(desk, panel, 0.2f);
  desk.waitUntilIdle();
  EXPECT_EQ(*heardByLive, 1);
  EXPECT_EQ(*heardByGone, 0);
}

}  // namespace
}  // namespace tarnivox
