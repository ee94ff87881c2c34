#include <gtest/gtest.h>

#include "App/AppComposition.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Screens/HUD/NotchHUDPanel.hpp"
#include "Screens/HUD/NotchHUDView.hpp"
#include "System/WindowServer/ServerWindow.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

class HUDPanelComposition : public testing::CompositionDesk {
 protected:
  HUDPanelComposition() : CompositionDesk(std::string(DeskFile::builtInText())) {}
};

// The panel is made at the end of start-up and follows the HUD model: a brightness change of the
// monitor puts it under that screen's menu bar, one of the notched panel under the notch.
TEST_F(HUDPanelComposition, BrightnessChangesBringThePanelToTheirScreen) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_FALSE(app->hudPanel().window().isOnScreen());
  app->brightness().set(0.4f, 2);
  ASSERT_TRUE(settle([&] { return app->hudPanel().window().isOnScreen(); }));
  EXPECT_EQ(app->hudPanel().window().frame(), Rect(2152, 24, 640, 90));
  app->brightness().set(0.5f, 1);
  ASSERT_TRUE(settle([&] { return app->hudPanel().window().frame() == Rect(436, 0, 640, 90); }));
  EXPECT_TRUE(app->hudPanel().view().notch().has_value());
}

}  // namespace
}  // namespace tarnivox
