#include <gtest/gtest.h>

#include "Entities/Connection/BuiltInAutoOff.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using Action = BuiltInAutoOff::Action;

constexpr DisplayID kPanel = 1;
constexpr DisplayID kExternal = 2;

DisplayPlacement builtIn() {
  return DisplayPlacement(kPanel, "610-1-0", "Built-in", true, true, Rect(0, 0, 1512, 982), std::nullopt, std::nullopt,
                          0, false, std::nullopt);
}

DisplayPlacement external(std::optional<DisplayID> mirrorOf = std::nullopt, DisplayID id = kExternal,
                          bool isVirtual = false) {
  return DisplayPlacement(id, "16-1-9", "External", false, false, Rect(1512, 0, 1920, 1080), std::nullopt, mirrorOf, 0,
                          isVirtual, std::nullopt);
}

const Instant t0{std::chrono::seconds(1000)};

TEST(BuiltInAutoOff, TurnsThePanelOffBesideAnIndependentExternalDisplay) {
  BuiltInAutoOff autoOff;
  EXPECT_EQ(autoOff.update(true, {builtIn(), external()}, t0), Action::disconnect(kPanel));
  // Mirroring the panel is not standing on its own; mirroring a display that is not online is.
  BuiltInAutoOff mirroring;
  EXPECT_EQ(mirroring.update(true, {builtIn(), external(kPanel)}, t0), std::nullopt);
  BuiltInAutoOff orphan;
  EXPECT_EQ(orphan.update(true, {builtIn(), external(77)}, t0), Action::disconnect(kPanel));
  // No built-in display in the list.
  BuiltInAutoOff noPanel;
  EXPECT_EQ(noPanel.update(true, {external()}, t0), std::nullopt);
}

TEST(BuiltInAutoOff, VirtualDisplaysNeverCountAsIndependent) {
  // A virtual screen or a studio tile alone must not switch the only real screen off.
  BuiltInAutoOff autoOff;
  EXPECT_EQ(autoOff.update(true, {builtIn(), external(std::nullopt, 9, true)}, t0), std::nullopt);
  // An external monitor shown through its HiDPI backing still stands on its own.
  BuiltInAutoOff hiDPI;
  EXPECT_EQ(hiDPI.update(true, {builtIn(), external(std::nullopt, 9, true), external(9)}, t0),
            Action::disconnect(kPanel));
}

TEST(BuiltInAutoOff, GracePeriodBeforeReconnecting) {
  BuiltInAutoOff autoOff;
  autoOff.off = kPanel;  // the disconnect has taken effect: the panel is no longer listed
  EXPECT_EQ(autoOff.update(true, {external()}, t0 - 10s), std::nullopt);
  EXPECT_EQ(autoOff.update(true, {}, t0), Action::recheck(5s));
  EXPECT_EQ(autoOff.update(true, {}, t0 + 2s), Action::recheck(3s));
  EXPECT_EQ(autoOff.update(true, {}, t0 + 5s), Action::reconnect(kPanel));

  BuiltInAutoOff back;
  back.off = kPanel;
  EXPECT_EQ(back.update(true, {}, t0), Action::recheck(5s));
  // The external display returns within the grace period: nothing to do.
  EXPECT_EQ(back.update(true, {external()}, t0 + 3s), std::nullopt);
  // The absence starts again from the next loss.
  EXPECT_EQ(back.update(true, {}, t0 + 4s), Action::recheck(5s));
}

TEST(BuiltInAutoOff, PanelBroughtBackByHandStaysOn) {
  BuiltInAutoOff autoOff;
  autoOff.off = kPanel;
  EXPECT_EQ(autoOff.update(true, {builtIn(), external()}, t0), std::nullopt);
  EXPECT_EQ(autoOff.off, std::nullopt);
  EXPECT_EQ(autoOff.update(true, {builtIn(), external()}, t0 + 1s), std::nullopt);
  // A short absence of the external display keeps the panel on.
  EXPECT_EQ(autoOff.update(true, {builtIn()}, t0 + 2s), std::nullopt);
  EXPECT_EQ(autoOff.update(true, {builtIn(), external()}, t0 + 6s), std::nullopt);
  // Away for the grace period or longer: the next arrival turns the panel off again.
  EXPECT_EQ(autoOff.update(true, {builtIn()}, t0 + 10s), std::nullopt);
  EXPECT_EQ(autoOff.update(true, {builtIn(), external()}, t0 + 15s), Action::disconnect(kPanel));
}

TEST(BuiltInAutoOff, SwitchingTheSettingOff) {
  BuiltInAutoOff autoOff;
  autoOff.off = kPanel;
  EXPECT_EQ(autoOff.update(false, {external()}, t0), Action::reconnect(kPanel));
  BuiltInAutoOff idle;
  EXPECT_EQ(idle.update(false, {builtIn(), external()}, t0), std::nullopt);
  // Switching off clears the hand-made exception.
  BuiltInAutoOff byHand;
  byHand.off = kPanel;
  EXPECT_EQ(byHand.update(true, {builtIn(), external()}, t0), std::nullopt);
  EXPECT_EQ(byHand.update(false, {builtIn(), external()}, t0 + 1s), std::nullopt);
  EXPECT_EQ(byHand.update(true, {builtIn(), external()}, t0 + 2s), Action::disconnect(kPanel));
}

}  // namespace
}  // namespace tarnivox
