/*
 * Pins down what a brightness service gets from its base class when it implements only reading and
 * setting: a backend derived from whether the display can be read, and an observation that reports
 * nothing.
 */
#include <map>

#include <gtest/gtest.h>

#include "Entities/Services/Brightness/BrightnessService.hpp"

namespace tarnivox {
namespace {

// A service that implements only reading and setting.
class PanelOnly : public BrightnessService {
 public:
  std::map<DisplayID, Brightness> levels;

  // A display missing from the map is unreadable, and that is what leaves display 2 without a
  // backend below.
  std::optional<Brightness> brightness(DisplayID display) const override {
    const auto it = levels.find(display);
    if (it == levels.end()) return std::nullopt;
    return it->second;
  }
  void setBrightness(Brightness level, DisplayID display) override { levels[display] = level; }
};

TEST(BrightnessService, DefaultBackendIsHardwareForReadableDisplaysOnly) {
  PanelOnly service;
  service.levels[1] = Brightness(0.5f);
  EXPECT_EQ(service.backend(1), BrightnessBackend::hardware);
  EXPECT_EQ(service.backend(2), std::nullopt);
}

TEST(BrightnessService, DefaultObservationNeverCallsTheHandler) {
  PanelOnly service;
  service.levels[1] = Brightness(0.5f);
  int calls = 0;
  service.observeExternalChanges(1, [&](DisplayID) { ++calls; });
  // Sets a new level after the handler is registered, so a default that reported the service's own
  // changes would be caught.
  service.setBrightness(Brightness(0.2f), 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(service.brightness(1), Brightness(0.2f));
}

}  // namespace
}  // namespace tarnivox
