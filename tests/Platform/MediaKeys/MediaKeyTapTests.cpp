/*
 * Drives a media key tap with simulated system key events and checks what it swallows, what it
 * passes on and what it tells its handlers. post() sends one key event and returns whether it went
 * on to the system, so false means the tap kept it. The last test checks separately how the
 * displays a key may act on are ordered by pointer position.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Support/KeyTapDesk.hpp"
#include "System/Keyboard/Accessibility.hpp"

namespace tarnivox {
namespace {

// The two modifier bits a fine step needs, joined: 0x20000 | 0x80000 = 0xA0000.
constexpr std::uint64_t fine = 0xA0000;

using MediaKeyTapTest = testing::KeyTapDesk;

TEST_F(MediaKeyTapTest, AHandledBrightnessKeyIsSwallowedWithItsKeyUp) {
  ASSERT_TRUE(startTaking());
  // The key code sits in the upper 16 bits and the next byte is 0x0A for down or 0x0B for up, so
  // this is key 2 going down and 0x020B00 is its release.
  EXPECT_FALSE(post(0x020A00, fine));
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], (BrightnessKeyPress{true, true, {5, 7, 9, 1, 2}}));
  EXPECT_FALSE(post(0x020B00));
  EXPECT_TRUE(post(0x040A00));  // key code 4 is not ours
  EXPECT_EQ(presses.size(), 1u);
  EXPECT_EQ(keyboard.reachedSystem().size(), 1u);
}

TEST_F(MediaKeyTapTest, AKeyDownNobodyTakesPassesWithItsKeyUp) {
  ASSERT_TRUE(startTaking());
  // This key is swallowed and the tap stopped before its release. When the same key is later
  // declined, its key-up must pass too, or the system would see a key that never comes up.
  EXPECT_FALSE(post(0x030A00));
  tap.stop();
  ASSERT_TRUE(startTaking(false));
  EXPECT_TRUE(post(0x030A00));
  EXPECT_TRUE(post(0x030B00));
}

TEST_F(MediaKeyTapTest, FineStepsNeedShiftAndOption) {
  ASSERT_TRUE(startTaking());
  struct Case {
    std::uint64_t flags;
    bool isFine;
  };
  // 0x1A0000 is the fine pair plus another bit, which does not spoil it; either bit of the pair
  // alone is not enough.
  for (const auto& c : {Case{0xA0000, true}, Case{0x1A0000, true}, Case{0x80000, false}, Case{0x20000, false}}) {
    presses.clear();
    post(0x030A00, c.flags);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].isFine, c.isFine) << c.flags;
    EXPECT_FALSE(presses[0].isUp);
  }
}

TEST_F(MediaKeyTapTest, VolumeKeysCarryTheirKeyAndRepeatFlagAndPassWithoutAHandler) {
  ASSERT_TRUE(startTaking());
  EXPECT_TRUE(post(0x000A00));
  std::vector<VolumeKeyPress> volume;
  tap.volumeHandler = [&](const VolumeKeyPress& press) {
    volume.push_back(press);
    return true;
  };
  EXPECT_FALSE(post(0x000A00));
  // The lowest bit marks a repeat, which arrives as the third field of the key press.
  EXPECT_FALSE(post(0x010A01));
  EXPECT_FALSE(post(0x070A00, fine));
  EXPECT_EQ(volume, (std::vector<VolumeKeyPress>{{VolumeKeyPress::Key::up, false, false},
                                                  {VolumeKeyPress::Key::down, false, true},
                                                  {VolumeKeyPress::Key::mute, true, false}}));
  EXPECT_TRUE(keyboard.postSystemDefined(7, 0x000A00, 0));  // another subtype
  EXPECT_TRUE(post(0x080A00));
}

TEST_F(MediaKeyTapTest, ATapTheSystemDisabledIsEnabledAgainAndTheNextKeyIsHandled) {
  ASSERT_TRUE(startTaking());
  ScopedLogCapture log;
  keyboard.disableTaps(DeskKeyboard::tapDisabledByTimeout);
  EXPECT_EQ(log.messages("MediaKeys"),
            std::vector<std::string>{"Event tap disabled by the system (4294967294); re-enabling"});
  EXPECT_FALSE(post(0x020A00));
  EXPECT_EQ(presses.size(), 1u);
}

TEST_F(MediaKeyTapTest, CandidatesStartWithTheDisplayUnderThePointer) {
  struct Case {
    const char* name;
    Point at;
    bool listFails;
    std::vector<DisplayID> expected;
  };
  // The failing case stands last, so the step made to fail on the shared desk cannot affect the
  // others. Without the online list, the five candidates at the same point shrink to 5 and 1.
  for (const auto& c : {Case{"on the mirrored display", {2500, 100}, false, {5, 7, 9, 1, 2}},
                        Case{"on the built-in display", {1500, 100}, false, {2, 1}},
                        Case{"outside every display", {-50, -50}, false, {1, 2}},
                        Case{"online list fails", {2500, 100}, true, {5, 1}}}) {
    SCOPED_TRACE(c.name);
    if (c.listFails) desk.failStep(ConfigurationStep::onlineList, 1000);
    EXPECT_EQ(MediaKeyTap::candidatesAt(desk, c.at), c.expected);
  }
}

}  // namespace
}  // namespace tarnivox
