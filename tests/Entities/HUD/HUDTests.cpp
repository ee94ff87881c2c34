/*
 * Checks the on-screen indicator and the brightness keys that go past the normal maximum. An event
 * says what to show and for how long; HUDState holds the last event and a generation number that
 * ties each hide timer to its own presentation. ExtraBrightness clamps a level and maps it onto a
 * track, and ExtraBrightnessKey::next decides what a key press does with the boost. The final
 * tests require equal values to hash alike, so that they can serve as hash set keys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Entities/HUD/ExtraBrightnessKey.hpp"
#include "Entities/HUD/HUDEvent.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

DisplayMode mode(std::int32_t id, double hz) { return DisplayMode{id, 1920, 1080, 1920, 1080, hz, true}; }
Display display(DisplayID id, std::optional<DisplayMode> current) {
  return Display(id, "D", false, current, false, std::nullopt, false, false);
}

TEST(HUDState, OlderTimersCannotHideANewerPresentation) {
  HUDState state;
  const auto first = state.present(HUDEvent::message(1, "a"));
  const auto second = state.present(HUDEvent::volume(1, 0.5f, false));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // The first timer fires after the second event took over. Its number no longer matches the
  // current generation, so it must change nothing.
  state.expire(first);
  EXPECT_TRUE(state.isVisible);
  state.expire(second);
  EXPECT_FALSE(state.isVisible);
  // Hiding clears only the visibility; the event stays in place.
  EXPECT_EQ(state.event, HUDEvent::volume(1, 0.5f, false));

  // The counter must wrap round to the minimum. Plain signed overflow would be undefined in C++,
  // so the increment cannot be a bare ++ on the signed value.
  state.generation = INT64_MAX;
  EXPECT_EQ(state.present(HUDEvent::message(1, "b")), INT64_MIN);
}

TEST(HUDEvent, Durations) {
  EXPECT_EQ(HUDEvent::message(1, "x").duration(), 3s);
  EXPECT_EQ(HUDEvent::volume(1, 0.2f, true).duration(), 1500ms);
  EXPECT_EQ(HUDEvent::brightness(1, Brightness(0.5f)).duration(), 1500ms);
}

TEST(HUDEvent, ModeChangesAnnounceOnlyChangedModesOfKnownDisplays) {
  const std::vector before{display(1, mode(1, 60)), display(2, std::nullopt), display(3, mode(5, 60))};
  // Display 1 keeps its mode id and changes only the rate, which counts. Display 2 gains a mode,
  // which counts too. Display 3 is unchanged, and 4 and 5 were not in the earlier list, so they
  // stay silent.
  const std::vector now{display(1, mode(1, 59.94)), display(2, mode(2, 60)), display(3, mode(5, 60)),
                        display(4, mode(9, 60)), display(5, std::nullopt)};
  EXPECT_EQ(HUDEvent::modeChanges(before, now),
            (std::vector{HUDEvent::resolution(1, mode(1, 59.94)), HUDEvent::resolution(2, mode(2, 60))}));
  EXPECT_TRUE(HUDEvent::modeChanges(now, now).empty());
}

TEST(ExtraBrightness, ClampsAndMapsOntoTheTrack) {
  EXPECT_EQ(ExtraBrightness(1.6, 1.5, std::nullopt).level(), 1.5);
  // A maximum below 1 is raised to 1 first, and the level is then clamped to that: 1.6 becomes 1,
  // not 0.8.
  const ExtraBrightness low(1.6, 0.8, std::nullopt);
  EXPECT_EQ(low.maxLevel(), 1);
  EXPECT_EQ(low.level(), 1);
  EXPECT_EQ(ExtraBrightness(-0.2, 1.5, std::nullopt).level(), 0);
  EXPECT_EQ(ExtraBrightness(std::nan(""), 1.5, std::nullopt).level(), 0);
  // Levels up to 1 fill the first three quarters of the track, the boost the last one. So 0.5
  // gives 0.375, and 1.25 is halfway from 1 to 1.5 and gives 0.75 + 0.125 = 0.875.
  EXPECT_DOUBLE_EQ(ExtraBrightness(0.5, 1.5, std::nullopt).trackPosition(), 0.375);
  EXPECT_DOUBLE_EQ(ExtraBrightness(1, 1.5, std::nullopt).trackPosition(), 0.75);
  EXPECT_DOUBLE_EQ(ExtraBrightness(1.25, 1.5, std::nullopt).trackPosition(), 0.875);
  EXPECT_DOUBLE_EQ(ExtraBrightness(1.5, 1.5, std::nullopt).trackPosition(), 1);
  EXPECT_FALSE(ExtraBrightness(1, 1.5, std::nullopt).isBoosted());
}

TEST(ExtraBrightnessKey, Table) {
  using K = ExtraBrightnessKey;
  struct Case {
    bool up, fine;
    float level;
    std::optional<double> boost;
    double maxFactor;
    std::optional<XDRBoostBlock> block;
    K expected;
  };
  // A boost starts only on an upward press at about full level: 0.995 is enough, 0.99 is not.
  // Steps land on a grid of 0.05, or 0.01 when fine, so 1.07 goes to 1.10 or 1.05 rather than 1.12
  // or 1.02. The result is capped at maxFactor, as with 1.03, and a step down that reaches 1 ends
  // the boost. A block matters only when a boost would start.
  const Case cases[] = {
      {true, false, 0.995f, std::nullopt, 1.6, std::nullopt, {K::Boost{1.05}}},
      {true, true, 0.995f, std::nullopt, 1.6, std::nullopt, {K::Boost{1.01}}},
      {true, false, 0.995f, std::nullopt, 1.03, std::nullopt, {K::Boost{1.03}}},
      {true, false, 0.99f, std::nullopt, 1.6, std::nullopt, {K::Normal{}}},
      {true, false, 1.0f, std::nullopt, 1.0, std::nullopt, {K::Normal{}}},
      {true, false, 1.0f, std::nullopt, 1.6, XDRBoostBlock::thermal, {K::Blocked{XDRBoostBlock::thermal}}},
      {false, false, 1.0f, std::nullopt, 1.6, std::nullopt, {K::Normal{}}},
      {true, false, 1, 1.07, 1.6, std::nullopt, {K::Boost{1.10}}},
      {true, true, 1, 1.07, 1.6, std::nullopt, {K::Boost{1.08}}},
      {false, false, 1, 1.07, 1.6, std::nullopt, {K::Boost{1.05}}},
      {false, false, 1, 1.05, 1.6, std::nullopt, {K::Disengage{}}},
      {false, true, 1, 1.03, 1.6, std::nullopt, {K::Boost{1.02}}},
      {false, true, 1, 1.01, 1.6, std::nullopt, {K::Disengage{}}},
      {true, false, 1, 1.58, 1.6, std::nullopt, {K::Boost{1.6}}},
      {true, false, 1, 1.6, 1.6, std::nullopt, {K::Boost{1.6}}},
      {true, false, 1, 1.07, 1.6, XDRBoostBlock::locked, {K::Boost{1.10}}},  // a block does not stop the keys
      {true, false, 0.995f, std::nullopt, 1.6, std::nullopt, {K::Boost{1.05}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The index tells apart rows that differ in a single value.
    EXPECT_EQ(K::next(c.up, c.fine, c.level, c.boost, c.maxFactor, c.block), c.expected) << "case " << i;
  }
}

}  // namespace
}  // namespace tarnivox

#include "Entities/HUD/BrightnessKeyPress.hpp"
#include "Support/HashChecks.hpp"

namespace tarnivox {
namespace {

TEST(HUDHashing, EqualValuesHashAlike) {
  using testing::expectEqualAndHashedAlike;
  // Built differently, stored alike: the level is clamped to the maximum.
  expectEqualAndHashedAlike(ExtraBrightness(1.6, 1.5, std::nullopt), ExtraBrightness(1.5, 1.5, std::nullopt));
  // Both clamps apply here: the level rises from -0.2 to 0 and the maximum from 0.8 to 1.
  expectEqualAndHashedAlike(ExtraBrightness(-0.2, 0.8, XDRBoostBlock::thermal),
                            ExtraBrightness(0, 1, XDRBoostBlock::thermal));
  // -0 and +0 compare equal, so they must hash alike.
  expectEqualAndHashedAlike(HUDEvent::volume(1, -0.0f, false), HUDEvent::volume(1, 0.0f, false));
  expectEqualAndHashedAlike(HUDEvent::resolution(2, mode(7, 60)), HUDEvent::resolution(2, mode(7, 60)));
  HUDState a;
  HUDState b;
  // Each state has presented once, so the generations agree as well.
  a.present(HUDEvent::message(1, "x"));
  b.present(HUDEvent::message(1, "x"));
  expectEqualAndHashedAlike(a, b);
  expectEqualAndHashedAlike(BrightnessKeyPress{true, false, {3, 1, 5}}, BrightnessKeyPress{true, false, {3, 1, 5}});
}

TEST(HUDHashing, HashSetsKeepDifferentValuesApart) {
  // Brightness, volume, extra brightness and a message text share the value 0.5, so the kind of
  // event has to take part in the comparison. The ninth entry repeats the first.
  EXPECT_EQ(testing::distinctInHashSet(std::vector<HUDEvent>{
                HUDEvent::brightness(1, Brightness(0.5f)), HUDEvent::brightness(2, Brightness(0.5f)),
                HUDEvent::volume(1, 0.5f, false), HUDEvent::volume(1, 0.5f, true), HUDEvent::message(1, "0.5"),
                HUDEvent::extraBrightness(1, ExtraBrightness(0.5, 1, std::nullopt)),
                HUDEvent::resolution(1, mode(1, 60)), HUDEvent::resolution(1, mode(1, 59.94)),
                HUDEvent::brightness(1, Brightness(0.5f))}),
            8u);
  HUDState shown;
  shown.present(HUDEvent::message(1, "x"));
  // The copy differs from the shown state only in visibility after its own generation expires.
  HUDState hidden = shown;
  hidden.expire(shown.generation);
  EXPECT_EQ(testing::distinctInHashSet(std::vector<HUDState>{HUDState(), shown, hidden, shown}), 3u);
  // The order of the candidates matters.
  EXPECT_EQ(testing::distinctInHashSet(std::vector<BrightnessKeyPress>{{true, false, {1, 2}},
                                                                       {true, false, {2, 1}},
                                                                       {false, false, {1, 2}},
                                                                       {true, true, {1, 2}},
                                                                       {true, false, {1, 2}}}),
            4u);
}

}  // namespace
}  // namespace tarnivox
