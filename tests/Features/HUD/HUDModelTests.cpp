/*
 * Checks what the HUD shows and for how long, with a virtual clock so that expiry is exact to the
 * millisecond. Events reach the model directly or come from comparing display modes with those
 * seen before, and the willPresent callback collects them in order. The parsing of look names is
 * checked at the end.
 */
#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/HUD/HUDLook.hpp"
#include "Features/HUD/HUDModel.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

TEST(HUDModel, EventsOneSecondApartStayVisibleForTheDisplayTimeOfTheLast) {
  struct Case {
    const char* name;
    HUDEvent second;
    // Counted from the second event, which sets the time by its own kind and not by the first
    // one's.
    Duration hidesAfterSecond;
  };
  for (const auto& c : {Case{"brightness", HUDEvent::brightness(1, Brightness(0.5f)), 1500ms},
                        Case{"message", HUDEvent::message(1, "Не вышло"), 3000ms}}) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    HUDModel model(clock);
    std::vector<HUDEvent> presented;
    model.willPresent = [&](const HUDEvent& event) {
      EXPECT_FALSE(model.state().event == event);  // before the state changes
      presented.push_back(event);
    };
    model.show(HUDEvent::brightness(1, Brightness(0.4f)));
    clock.advance(1s);
    model.show(c.second);
    // For brightness the first event would expire at 1500 ms. The second comes at 1000 ms, so the
    // HUD is still up at 2499 ms and hides at 2500 ms.
    clock.advance(c.hidesAfterSecond - 1ms);
    EXPECT_TRUE(model.state().isVisible);  // the first event's expiry did nothing
    clock.advance(1ms);
    EXPECT_FALSE(model.state().isVisible);
    // Hiding clears only the visibility; the last event stays in the state, and the generation
    // counts the two shows but not the hide.
    EXPECT_EQ(model.state().event, c.second);
    EXPECT_EQ(model.state().generation, 2);
    EXPECT_EQ(presented.size(), 2u);
  }
}

Display display(DisplayID id, std::int64_t width) {
  DisplayMode mode;
  // The mode's id comes from the width, so displays of different widths have different modes.
  mode.id = static_cast<std::int32_t>(width);
  mode.width = mode.pixelWidth = width;
  mode.height = mode.pixelHeight = width / 2;
  return Display(id, "Display " + std::to_string(id), false, mode, false, std::nullopt, false, false);
}

TEST(HUDModel, ModeChangesAfterTheFirstListBecomeResolutionEvents) {
  VirtualClock clock;
  HUDModel model(clock);
  std::vector<HUDEvent> shown;
  model.willPresent = [&](const HUDEvent& event) { shown.push_back(event); };
  std::vector<Display> displays{display(1, 1000), display(2, 2000), display(3, 3000)};
  // The list is captured by reference, so assigning to it below changes what the model reads next.
  // This first read only records the modes.
  model.followModes([&] { return displays; });
  EXPECT_TRUE(shown.empty());  // no HUD at start-up

  // 1 and 3 change their mode, 2 leaves, 4 arrives: two events, the second one stays shown.
  displays = {display(1, 1200), display(3, 3200), display(4, 4000)};
  model.modesMayHaveChanged();
  // Display 4 has no earlier mode to compare with and display 2 has no current one, so neither
  // gives an event. Index 1 is display 3 in the new list.
  EXPECT_EQ(shown, (std::vector{HUDEvent::resolution(1, *displays[0].currentMode()),
                                HUDEvent::resolution(3, *displays[1].currentMode())}));
  EXPECT_EQ(model.state().event, shown.back());
  model.modesMayHaveChanged();  // nothing changed since
  EXPECT_EQ(shown.size(), 2u);
}

TEST(HUDLook, OnlyTheTwoNamedLooksRead) {
  EXPECT_EQ(HUDLook::fromRawValue("compact"), HUDLook(HUDLook::compact));
  EXPECT_EQ(HUDLook::fromRawValue("scale"), HUDLook(HUDLook::scale));
  // The match is case-sensitive, and an unknown name gives no value instead of a default look.
  EXPECT_FALSE(HUDLook::fromRawValue("Compact"));
  EXPECT_FALSE(HUDLook::fromRawValue(""));
}

}  // namespace
}  // namespace tarnivox
