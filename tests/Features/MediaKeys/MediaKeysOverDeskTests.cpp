/*
 * Checks the media-key model over the desk's key tap instead of a fake source. Trust is switched
 * in the desk's state, the model notices it at the next pass of its loop, and from then on posted
 * keys go to the handler.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Support/KeyTapDesk.hpp"
#include "System/Keyboard/Accessibility.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

using MediaKeysOverDeskTest = testing::KeyTapDesk;

TEST_F(MediaKeysOverDeskTest, WithoutAccessibilityTheTapIsRefusedAndTheModelStartsAfterTheGrant) {
  Accessibility::setProcessTrusted(desk, false);
  {
    ScopedLogCapture log;
    EXPECT_FALSE(startTaking());
    EXPECT_EQ(log.messages("MediaKeys"), std::vector<std::string>{"CGEvent.tapCreate failed (Accessibility not granted?)"});
  }
  MemorySettingsStore defaults;
  defaults.setValue(MediaKeysModel::enabledKey, PropertyValue(true));
  VirtualClock clock;
  MediaKeysModel model(tap, defaults, clock, [this](const BrightnessKeyPress& press) {
    presses.push_back(press);
    return true;
  });
  TaskSlot slot;
  auto running = model.run(slot.replace());
  EXPECT_FALSE(model.isActive());
  // A result of true means the event passed through untaken. After the grant the same event gives
  // false, because the handler takes it.
  EXPECT_TRUE(post(0x020A00));
  Accessibility::setProcessTrusted(desk, true);
  clock.advance(2s);
  EXPECT_TRUE(model.isActive());
  EXPECT_FALSE(post(0x020A00));
  EXPECT_EQ(presses.size(), 1u);
  model.requestPermission();
  EXPECT_EQ(desk.journal().back(), "accessibility prompt");
  // The model, the clock and the slot are locals, so the loop is ended while they all still exist:
  // cancel first, then one interval to wake it.
  slot.cancel();
  clock.advance(2s);
}

}  // namespace
}  // namespace tarnivox
