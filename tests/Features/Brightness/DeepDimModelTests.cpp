/*
 * Checks how far a display is dimmed below its lowest normal level, and how brightness keys enter,
 * move in and leave that range. Each test drives the model and then compares three places: the
 * depth the model holds under the display's hardware key, the depth the fake service was told, and
 * the signals sent. The switch that lets keys enter lives in the settings store, so tests write it
 * there before they build a model.
 */
#include "Features/Brightness/DeepDimModel.hpp"

#include <limits>
#include <optional>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "BrightnessTestDisplays.hpp"

namespace tarnivox {
namespace {

using testing::FakeDeepDimService;
using testing::FakeDisplayRepository;

using brightness_test::panel;

class DeepDimModelTest : public ::testing::Test {
 protected:
  // Gives the panel a fixed hardware key, under which tests look up its entry in levels().
  DeepDimModelTest() { repository.hardwareKeys = {{panel, "1552-41006-0"}}; }

  FakeDeepDimService service;
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  std::optional<DeepDimModel> model;

  // Replaces the model with a new one over the same doubles, like a restart. A reference from an
  // earlier call is dead afterwards.
  DeepDimModel& make() { return model.emplace(service, repository, defaults); }
};

TEST_F(DeepDimModelTest, KeysEnterOnlyAtTheBottomOfADimmableBackendAndMoveInsideDeepDim) {
  using Backend = std::optional<BrightnessBackend>;
  struct Case {
    const char* name;
    bool keysEnter;
    Backend backend;
    float level;
    float depth;  // before the key
    bool up, fine;
    bool handled;
    float after;
  };
  const Backend hardware = BrightnessBackend::hardware, ddc = BrightnessBackend::ddc,
                software = BrightnessBackend::software, pending = BrightnessBackend::pending;
  // A plain step is 1/16 = 0.0625 and a fine one 1/64 = 0.015625, both exact as floats, so results
  // are compared without a tolerance. Between grid points a key goes to the next one in its
  // direction: up from 0.3 gives 0.25. Entering needs a level of at most 0.005, the switch on, and
  // the hardware or ddc backend; once inside, none of these matter.
  for (const Case& c : {
           Case{"enters at level 0", true, hardware, 0, 0, false, false, true, 0.0625f},
           Case{"enters by a fine step", true, hardware, 0, 0, false, true, true, 0.015625f},
           Case{"not above 0.005", true, hardware, 0.006f, 0, false, false, false, 0},
           Case{"ddc at 0.005", true, ddc, 0.005f, 0, false, false, true, 0.0625f},
           Case{"software never enters", true, software, 0, 0, false, false, false, 0},
           Case{"pending never enters", true, pending, 0, 0, false, false, false, 0},
           Case{"no backend never enters", true, std::nullopt, 0, 0, false, false, false, 0},
           Case{"up never enters", true, hardware, 0, 0, true, false, false, 0},
           Case{"switch off", false, hardware, 0, 0, false, false, false, 0},
           Case{"inside, up lightens whatever the switch", false, hardware, 0.5f, 0.25f, true, false, true, 0.1875f},
           Case{"inside, down deepens whatever the switch", false, hardware, 0.5f, 0.25f, false, false, true, 0.3125f},
           Case{"inside on software", true, software, 0, 0.25f, false, false, true, 0.3125f},
           Case{"deepest stays", true, hardware, 0, 1, false, false, true, 1},
           Case{"between grid points", true, hardware, 0, 0.3f, true, false, true, 0.25f},
           Case{"fine step inside", true, hardware, 0, 0.25f, true, true, true, 0.234375f},
       }) {
    defaults.setValue(DeepDimModel::keysEnterKey, PropertyValue(c.keysEnter));
    auto& m = make();
    // Depths do not pass to a new model: the second case relies on starting from 0 after the first
    // ended at 0.0625.
    if (c.depth > 0) m.set(c.depth, panel);
    // Cleared after the starting depth is set, so that what the map holds below was written by the
    // key alone.
    service.depths.clear();
    EXPECT_EQ(m.handleKey(c.up, c.fine, Brightness(c.level), c.backend, panel), c.handled) << c.name;
    EXPECT_EQ(m.level(panel).value(), c.after) << c.name;
    if (c.handled) EXPECT_EQ(service.depths.at(panel).value(), c.after) << c.name;
    else EXPECT_TRUE(service.depths.empty()) << c.name;
  }
}

TEST_F(DeepDimModelTest, AnUpKeyLeavingDeepDimDoesNotAlsoTakeTheNextKey) {
  auto& m = make();
  m.set(0.0625f, panel);
  QSignalSpy changed(&m, &DeepDimModel::levelsChanged);
  // One step up from 0.0625 lands on 0, which removes the entry. The key is used up by that; the
  // next one is not handled, and the caller is free to use it for normal brightness.
  EXPECT_TRUE(m.handleKey(true, false, Brightness(0), BrightnessBackend::hardware, panel));
  EXPECT_TRUE(m.levels().empty());
  EXPECT_EQ(service.depths.at(panel), Brightness(0));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(m.handleKey(true, false, Brightness(0), BrightnessBackend::hardware, panel));
}

TEST_F(DeepDimModelTest, SetLimitsTheDepthAndAlwaysTellsTheService) {
  struct Case {
    float value;
    float stored;
  };
  auto& m = make();
  // NaN counts as 0 and follows 0.4, so it is seen to end the dimming rather than keep the old
  // depth. The closing 0 changes nothing, yet the service must still be told.
  for (const auto& [value, stored] : {Case{1.5f, 1}, Case{0.4f, 0.4f}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                                      Case{0.4f, 0.4f}, Case{-0.2f, 0}, Case{0, 0}}) {
    service.depths.clear();
    m.set(value, panel);
    EXPECT_EQ(m.level(panel).value(), stored) << value;
    EXPECT_EQ(m.levels().contains("1552-41006-0"), stored > 0) << value;
    EXPECT_EQ(service.depths.at(panel).value(), stored) << value;
  }
}

TEST_F(DeepDimModelTest, ObserversHearOnlyOfRealChanges) {
  auto& m = make();
  QSignalSpy changed(&m, &DeepDimModel::levelsChanged);
  m.set(0.5f, panel);
  m.set(0.5f, panel);
  m.set(0, panel);
  m.set(0, panel);
  // Only 0 to 0.5 and 0.5 to 0 count; the repeated calls send nothing.
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DeepDimModelTest, DepthsBelongToTheHardwareKeyNotTheDisplayID) {
  repository.hardwareKeys = {{1, "7-7-7"}, {2, "7-7-7"}, {3, "8-8-8"}};
  auto& m = make();
  m.set(0.5f, 1);
  EXPECT_EQ(m.level(2).value(), 0.5f);  // the same key: one depth
  EXPECT_EQ(m.level(3).value(), 0);
  // The display came back under another id.
  repository.hardwareKeys = {{9, "7-7-7"}};
  EXPECT_EQ(m.level(9).value(), 0.5f);
  EXPECT_EQ(m.level(1).value(), 0);  // id 1 now has the fake's default key
}

TEST_F(DeepDimModelTest, KeysEnterIsReadAsABooleanOnlyAndStoredOnEveryAssignment) {
  struct Case {
    const char* name;
    std::optional<PropertyValue> stored;
    bool read;
  };
  // A stored number 0 must not be taken for false: anything that is not a boolean reads as the
  // default, true.
  for (const auto& c : {Case{"absent", std::nullopt, true}, Case{"false", PropertyValue(false), false},
                        Case{"true", PropertyValue(true), true}, Case{"a number", PropertyValue(0), true},
                        Case{"text", PropertyValue("no"), true}}) {
    if (c.stored) defaults.setValue(DeepDimModel::keysEnterKey, *c.stored);
    else defaults.remove(DeepDimModel::keysEnterKey);
    EXPECT_EQ(make().keysEnter(), c.read) << c.name;
  }

  defaults.remove(DeepDimModel::keysEnterKey);
  auto& m = make();
  QSignalSpy changed(&m, &DeepDimModel::keysEnterChanged);
  m.setKeysEnter(true);  // the value it holds: written, not announced
  EXPECT_EQ(defaults.value(DeepDimModel::keysEnterKey), PropertyValue(true));
  EXPECT_EQ(changed.count(), 0);
  m.setKeysEnter(false);
  EXPECT_EQ(defaults.value(DeepDimModel::keysEnterKey), PropertyValue(false));
  EXPECT_EQ(changed.count(), 1);
  // This destroys the model that m refers to, so it has to stay the last step.
  EXPECT_FALSE(make().keysEnter());
}

}  // namespace
}  // namespace tarnivox
