#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../Brightness/BrightnessTestDesk.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/XDR/BoostService.hpp"
#include "Support/Doubles/FakeLightServices.hpp"

namespace tarnivox {
namespace {

// The overlay service, writing each call into the desk's journal next to the gamma tables.
class JournalledOverlay : public testing::FakeXDRBoostService {
 public:
  explicit JournalledOverlay(DeskState& desk) : desk_(desk) {}
  void setBoost(double factor, DisplayID display) override {
    desk_.record("overlay " + std::to_string(display) + " " + std::to_string(factor).substr(0, 3));
    FakeXDRBoostService::setBoost(factor, display);
  }

 private:
  DeskState& desk_;
};

// On the brightness desk: 1 a built-in panel with extended range, 2 a monitor with gamma tables,
// 3 one that refuses them, 4 a virtual screen, 5 a monitor without gamma tables.
class BoostRouter : public ::testing::Test {
 protected:
  DeskState desk{testing::brightnessDesk()};
  CGDisplayRepository repository{desk};
  MemorySettingsStore defaults;
  WindowServer windows{desk};
  GammaDimmingService gamma{repository, defaults, desk, windows};
  JournalledOverlay overlay{desk};
  std::set<DisplayID> software{2, 3, 4, 5};
  BoostService router{overlay, gamma, [this](DisplayID display) { return software.contains(display); }};

  BoostRouter() {
    overlay.headroomMap = {{1, {1, 16, true, false}}, {2, {1, 1, false, false}}, {3, {1, 1, false, false}},
                           {4, {1, 1, false, false}}, {5, {1, 1, false, false}}};
    overlay.current.thermal = ThermalLevel::fair;
  }
  std::vector<std::string> journal() const { return desk.journal(); }
  static constexpr EDRHeadroom lift{1, 1.5, false, true};
};

TEST_F(BoostRouter, ASoftwareDimmedMonitorThatTakesGammaTablesIsLifted) {
  const auto headrooms = router.headrooms();
  EXPECT_EQ(headrooms.at(2), lift);
  EXPECT_EQ(headrooms.at(1), (EDRHeadroom{1, 16, true, false}));  // extended range stays
  EXPECT_EQ(router.conditions(), overlay.current);

  router.setBoost(1.3, 2);
  ASSERT_EQ(journal().size(), 2u);
  EXPECT_EQ(journal()[0], "overlay 2 1.0");
  EXPECT_EQ(journal()[1].rfind("gamma table 2 ", 0), 0u);  // the lift, written second
  EXPECT_TRUE(overlay.boosts.empty());
}

TEST_F(BoostRouter, DisplaysThatTakeNoGammaTablesKeepTheOverlaysHeadroom) {
  gamma.setBrightness(Brightness(0.5f), 3);  // refused: the display is gammaless from now on
  const auto headrooms = router.headrooms();
  for (const DisplayID display : {3u, 4u, 5u}) {
    EXPECT_EQ(headrooms.at(display), (EDRHeadroom{1, 1, false, false})) << display;
    EXPECT_FALSE(headrooms.at(display).isCapable());
  }
}

TEST_F(BoostRouter, DisplaysNotDrivenInSoftwareAreNeverLifted) {
  software = {};
  EXPECT_EQ(router.headrooms().at(2), (EDRHeadroom{1, 1, false, false}));
  desk.clearJournal();
  router.setBoost(1.3, 2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"overlay 2 1.3"}));
  EXPECT_EQ(overlay.boosts.at(2), 1.3);
}

TEST_F(BoostRouter, AnExtendedRangeDisplayIsBoostedByTheOverlayAfterItsLiftIsCleared) {
  router.setPrefersLift(true);
  router.setBoost(1.3, 1);  // the panel takes gamma tables: lifted
  EXPECT_TRUE(overlay.boosts.empty());
  EXPECT_EQ(router.headrooms().at(1), (EDRHeadroom{1, 16, true, false}));  // still reported as it is
  router.setPrefersLift(false);
  desk.clearJournal();
  router.setBoost(1.3, 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"restore ColorSync settings", "overlay 1 1.3"}));
  EXPECT_EQ(overlay.boosts.at(1), 1.3);
}

TEST_F(BoostRouter, NoBoostClearsBothMeans) {
  router.headrooms();
  router.setBoost(1.3, 2);
  overlay.boosts[2] = 1.2;
  desk.clearJournal();
  router.setBoost(0.8, 2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"restore ColorSync settings", "overlay 2 1.0"}));  // as a boost of 1
  EXPECT_TRUE(overlay.boosts.empty());
  desk.clearJournal();
  router.setBoost(1, 2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"overlay 2 1.0"}));  // no lift left to clear
}

TEST_F(BoostRouter, ADisplayNoLongerDimmedInSoftwareDropsOutAtTheNextReading) {
  router.headrooms();
  router.setBoost(1.3, 2);
  software.erase(2);
  EXPECT_EQ(router.headrooms().at(2), (EDRHeadroom{1, 1, false, false}));
  desk.clearJournal();
  router.setBoost(1.4, 2);  // now through the overlay; the old lift is cleared first
  EXPECT_EQ(journal(), (std::vector<std::string>{"restore ColorSync settings", "overlay 2 1.4"}));
}

TEST_F(BoostRouter, NothingIsLiftedBeforeTheFirstReading) {
  router.setBoost(1.3, 2);
  EXPECT_EQ(overlay.boosts.at(2), 1.3);
}

}  // namespace
}  // namespace tarnivox
