#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Platform/MediaKeys/MediaKeyTap.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Keyboard/Accessibility.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

constexpr std::int16_t auxiliary = MediaKeyTap::auxiliaryControlButtons;

// Display 1 is main, 2 built in; 5 is mirrored by 9 and 7.
const char* kDesk = R"({"placement": "verbatim", "displays": [
  {"id": 1, "main": true, "modes": [{"id": 1, "width": 1000, "height": 800}]},
  {"id": 2, "builtIn": true, "origin": [1000, 0], "modes": [{"id": 1, "width": 1000, "height": 800}]},
  {"id": 5, "origin": [2000, 0], "modes": [{"id": 1, "width": 1000, "height": 800}]},
  {"id": 9, "origin": [2000, 0], "mirrorOf": 5, "modes": [{"id": 1, "width": 1000, "height": 800}]},
  {"id": 7, "origin": [2000, 0], "mirrorOf": 5, "modes": [{"id": 1, "width": 1000, "height": 800}]}]})";

class MediaKeysOverDeskTest : public ::testing::Test {
 protected:
  MediaKeysOverDeskTest() : desk(DeskFile::parse(kDesk, dir.path("desk").toStdString())) {}

  bool startTaking(bool takes = true) {
    return tap.start([this, takes](const BrightnessKeyPress& press) {
      presses.push_back(press);
      return takes;
    });
  }
  bool post(std::int64_t data1, std::uint64_t flags = 0, Point at = {2500, 100}) {
    return keyboard.postSystemDefined(auxiliary, data1, flags, at);
  }

  testing::TempDir dir;
  DeskState desk;
  DeskKeyboard keyboard{desk};
  MediaKeyTap tap{keyboard};
  std::vector<BrightnessKeyPress> presses;
};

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
  EXPECT_TRUE(post(0x020A00));
  Accessibility::setProcessTrusted(desk, true);
  clock.advance(2s);
  EXPECT_TRUE(model.isActive());
  EXPECT_FALSE(post(0x020A00));
  EXPECT_EQ(presses.size(), 1u);
  model.requestPermission();
  EXPECT_EQ(desk.journal().back(), "accessibility prompt");
  slot.cancel();
  clock.advance(2s);
}

}  // namespace
}  // namespace tarnivox
