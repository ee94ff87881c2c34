/*
 * Holds the fake light services to the behaviour that model tests depend on: they refuse, clamp
 * and report as a real service would. Each test sets a double's public fields to choose a
 * situation, calls it through the service methods, and checks both the answer and the state left
 * behind.
 */
#include <gtest/gtest.h>

#include "Support/Doubles/FakeLightServices.hpp"

namespace tarnivox {
namespace {

// The doubles stand in for the real services in model tests, so they keep the contracts the
// models rely on.
TEST(LightServiceDoubles, BrightnessFailsLikeABackend) {
  testing::FakeBrightnessService service;
  service.levels[1] = Brightness(0.4f);
  EXPECT_EQ(service.backend(1), BrightnessBackend::hardware);
  // Display 2 has no level, so its backend comes from this entry alone.
  service.backends[2] = BrightnessBackend::pending;
  EXPECT_EQ(service.backend(2), BrightnessBackend::pending);
  try {
    service.setBrightness(Brightness(0.5f), 3);
    // Records the failure without leaving the test, so the checks further down still run.
    ADD_FAILURE() << "an unknown display was set";
  } catch (const BrightnessError& error) {
    EXPECT_EQ(error.errorCase(), BrightnessErrorCase::unsupported);
    EXPECT_STREQ(error.what(), "BrightnessError.unsupported");
  }
  // With a status set even the known display 1 fails, and its level must stay at 0.4.
  service.failWithStatus = -536870212;
  EXPECT_THROW(service.setBrightness(Brightness(0.5f), 1), BrightnessError);
  EXPECT_EQ(service.brightness(1), Brightness(0.4f));

  std::vector<DisplayID> reported;
  service.observeExternalChanges(1, [&](DisplayID display) { reported.push_back(display); });
  service.changeExternally(1, Brightness(0.9f));
  EXPECT_EQ(reported, std::vector<DisplayID>{1});
}

TEST(LightServiceDoubles, SystemColorReportsMissingFeaturesAsRefused) {
  testing::FakeSystemColorService service;
  // An empty state stands for a display without True Tone, which answers like a refusal.
  service.trueToneState.reset();
  EXPECT_FALSE(service.setTrueTone(true));
  // A strength of 3 is accepted but held to the upper limit, so 1 is read back.
  EXPECT_TRUE(service.setNightShiftStrength(3));
  EXPECT_EQ(service.nightShift()->strength, 1);
  service.refuse = true;
  EXPECT_FALSE(service.setGrayscale(true));
  EXPECT_EQ(service.grayscale(), false);
}

TEST(LightServiceDoubles, BoostOfOneOrLessRemovesIt) {
  testing::FakeXDRBoostService service;
  service.setBoost(1.5, 1);
  EXPECT_EQ(service.boosts.at(1), 1.5);
  service.setBoost(1, 1);
  EXPECT_TRUE(service.boosts.empty());
  // The stream must be taken before the change is fired, so that it is there to receive it.
  auto changes = service.changes();
  service.fireChange();
  EXPECT_TRUE(changes.hasPending());
}

TEST(LightServiceDoubles, ProfileWithoutURLReturnsToTheFactoryProfile) {
  testing::FakeColorProfileService service;
  const auto url = *FileURL::fromPath("/Library/ColorSync/Profiles/A.icc");
  EXPECT_TRUE(service.setProfile(url, 1));
  EXPECT_EQ(service.customProfile(1), url);
  EXPECT_TRUE(service.setProfile(std::nullopt, 1));
  EXPECT_EQ(service.customProfile(1), std::nullopt);
  // A refused profile changes nothing: the display keeps the factory profile it was just given
  // back.
  service.accept = false;
  EXPECT_FALSE(service.setProfile(url, 1));
  EXPECT_EQ(service.customProfile(1), std::nullopt);
}

}  // namespace
}  // namespace tarnivox
