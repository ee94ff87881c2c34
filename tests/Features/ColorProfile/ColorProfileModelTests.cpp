/*
 * Exercises the colour profile model over a fake service and a virtual clock. A refresh reads one
 * display's custom profile and rebuilds the offered list; a set asks the service for the change,
 * then reads back what it holds. An accepted change schedules the onChange callback for 500 ms
 * later, and a further change restarts that wait, so a burst gives one call. Tests have to advance
 * the clock to see it.
 */
#include "Features/ColorProfile/ColorProfileModel.hpp"

#include <chrono>
#include <memory>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "ColorProfileTestDisplays.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeColorProfileService;

using color_profile_test::monitor;
constexpr DisplayID other = 3;

using color_profile_test::url;

// Keeps the order, so comparisons with the result also check the model's sorting.
std::vector<std::string> names(const std::vector<ColorProfile>& profiles) {
  std::vector<std::string> out;
  for (const auto& profile : profiles) out.push_back(profile.name);
  return out;
}

class ColorProfileModelTest : public ::testing::Test {
 protected:
  FakeColorProfileService service;
  VirtualClock clock;
  // Declared after the service and clock it is built from, so it is destroyed before them; the
  // pointer also lets a test end the model early.
  std::unique_ptr<ColorProfileModel> model = std::make_unique<ColorProfileModel>(service, clock);
  int reapplied = 0;

  void SetUp() override {
    // Wide comes before Adobe here, so the sorted result cannot be a mere copy of this list.
    service.installed = {{url("/Library/ColorSync/Profiles/Wide.icc"), "Wide Gamut"},
                         {url("/Library/ColorSync/Profiles/Adobe.icc"), "Adobe RGB"}};
    model->onChange = [this] { ++reapplied; };
  }
};

TEST_F(ColorProfileModelTest, StartsEmptyAndReadsNothingUntilRefreshed) {
  // The system already has a custom profile, but the model must not know of it before a refresh.
  service.customProfiles.insert_or_assign(monitor, url("/Library/ColorSync/Profiles/Wide.icc"));
  EXPECT_TRUE(model->profiles().empty());
  EXPECT_TRUE(model->custom().empty());
  EXPECT_FALSE(model->failed());
  EXPECT_TRUE(service.setCalls.empty());
}

TEST_F(ColorProfileModelTest, RefreshReadsTheDisplaysProfileAndTheSortedList) {
  model->refresh(monitor);
  EXPECT_FALSE(model->custom(monitor));
  EXPECT_EQ(names(model->profiles()), (std::vector<std::string>{"Adobe RGB", "Wide Gamut"}));

  // A custom profile that is not installed is still offered, under its file name.
  service.customProfiles.insert_or_assign(monitor, url("/Users/me/Calibrated 2.icc"));
  model->refresh(monitor);
  EXPECT_EQ(model->custom(monitor), url("/Users/me/Calibrated 2.icc"));
  EXPECT_EQ(names(model->profiles()), (std::vector<std::string>{"Adobe RGB", "Calibrated 2", "Wide Gamut"}));
}

TEST_F(ColorProfileModelTest, ObserversHearOnlyRealChanges) {
  QSignalSpy profiles(model.get(), &ColorProfileModel::profilesChanged);
  QSignalSpy custom(model.get(), &ColorProfileModel::customChanged);
  model->refresh(monitor);
  // The first refresh fills the list and signals once; this one finds the same list and must stay
  // silent.
  model->refresh(monitor);
  EXPECT_EQ(profiles.count(), 1);
  EXPECT_EQ(custom.count(), 0);  // still no custom profile anywhere
  service.customProfiles.insert_or_assign(monitor, url("/Library/ColorSync/Profiles/Adobe.icc"));
  model->refresh(monitor);
  EXPECT_EQ(custom.count(), 1);
  EXPECT_EQ(profiles.count(), 1);  // the installed profile was already listed
}

TEST_F(ColorProfileModelTest, AnAcceptedChangeIsReadBackAndReappliesHalfASecondLater) {
  model->set(url("/Library/ColorSync/Profiles/Wide.icc"), monitor);
  ASSERT_EQ(service.setCalls.size(), 1u);
  EXPECT_EQ(service.setCalls[0].first, monitor);
  EXPECT_EQ(model->custom(monitor), url("/Library/ColorSync/Profiles/Wide.icc"));
  EXPECT_FALSE(model->failed());
  // Stops 1 ms short of the 500 ms delay, so the boundary is checked from both sides.
  clock.advance(499ms);
  EXPECT_EQ(reapplied, 0);
  clock.advance(1ms);
  EXPECT_EQ(reapplied, 1);
  clock.advance(5s);
  EXPECT_EQ(reapplied, 1);

  model->set(std::nullopt, monitor);  // back to the default profile
  EXPECT_FALSE(model->custom(monitor));
  EXPECT_EQ(service.setCalls.back().second, std::nullopt);
}

TEST_F(ColorProfileModelTest, ARefusedChangeFlagsTheFailureKeepsWhatTheSystemHoldsAndSchedulesNothing) {
  service.customProfiles.insert_or_assign(monitor, url("/Library/ColorSync/Profiles/Adobe.icc"));
  service.accept = false;
  model->set(url("/Library/ColorSync/Profiles/Wide.icc"), monitor);
  EXPECT_TRUE(model->failed());
  // Read back from the service after the refusal: the model shows Adobe, which is still in force,
  // not the requested Wide.
  EXPECT_EQ(model->custom(monitor), url("/Library/ColorSync/Profiles/Adobe.icc"));
  clock.advance(2s);
  EXPECT_EQ(reapplied, 0);

  // The next accepted change, on any display, clears the failure.
  service.accept = true;
  QSignalSpy failed(model.get(), &ColorProfileModel::failedChanged);
  model->set(std::nullopt, other);
  EXPECT_FALSE(model->failed());
  EXPECT_EQ(failed.count(), 1);
}

TEST_F(ColorProfileModelTest, ABurstOfChangesReappliesOnceAfterTheLast) {
  // Changes fall at 0, 200 and 400 ms, and the clock ends the loop at 600 ms. Another 299 ms
  // reaches 899; a run by then would mean that a later change had not restarted the wait.
  for (int change = 0; change < 3; ++change) {
    model->set(change % 2 ? std::optional(url("/Library/ColorSync/Profiles/Wide.icc")) : std::nullopt, monitor);
    clock.advance(200ms);
  }
  // The third change came at 400 ms; its run is due at 900 ms.
  clock.advance(299ms);
  EXPECT_EQ(reapplied, 0);
  clock.advance(1ms);
  EXPECT_EQ(reapplied, 1);
  clock.advance(2s);
  EXPECT_EQ(reapplied, 1);
}

TEST_F(ColorProfileModelTest, ProfileChangedAloneReappliesAndAGoneModelRunsNothing) {
  model->profileChanged();
  clock.advance(500ms);
  EXPECT_EQ(reapplied, 1);

  model->profileChanged();
  // Destroys the model while a run is pending; its callback must leave the clock too.
  model.reset();
  clock.advance(1s);
  EXPECT_EQ(reapplied, 1);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ColorProfileModelTest, TheListFollowsTheDisplayRefreshedLast) {
  service.customProfiles.insert_or_assign(other, url("/Users/me/Other.icc"));
  model->refresh(other);
  EXPECT_EQ(names(model->profiles()), (std::vector<std::string>{"Adobe RGB", "Other", "Wide Gamut"}));
  // Setting a display also rebuilds the list for it, so Other drops out of the offered profiles.
  model->set(url("/Library/ColorSync/Profiles/Adobe.icc"), monitor);
  EXPECT_EQ(names(model->profiles()), (std::vector<std::string>{"Adobe RGB", "Wide Gamut"}));
  // The other display's custom profile is still known.
  EXPECT_EQ(model->custom(other), url("/Users/me/Other.icc"));
}

}  // namespace
}  // namespace tarnivox
