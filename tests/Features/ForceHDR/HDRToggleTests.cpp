// The HDR switch: it follows the model, switches HDR, shows a failure, and hides with the
// experimental switch off; with renders.
#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/ForceHDR/HDRToggle.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::renderViews;

// Display 2 can do HDR and display 1 cannot, which gives the tests one toggle that shows and one
// that hides. The members are declared in the order they depend on each other: the model is built
// from service and defaults, and the animation clock from clock.
class HDRToggleTest : public ::testing::Test {
 protected:
  testing::FakeConnectionService service;
  MemorySettingsStore defaults;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  HDRModel model{service, defaults};

  void SetUp() override {
    service.hdrCapable = {2};
    defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
    model.displaysChanged({1, 2}, [](DisplayID id) { return std::to_string(id); });
  }
  // A widget whose height does not depend on its width reports no positive height for it; its size
  // hint is used then.
  static void fit(QWidget& widget, int width = 380) {
    const int height = widget.heightForWidth(width);
    widget.resize(width, height > 0 ? height : widget.sizeHint().height());
  }
};

TEST_F(HDRToggleTest, TheSwitchTurnsHDROnAndARefusalShowsItsLine) {
  HDRToggle toggle(2, &model, defaults);
  EXPECT_FALSE(toggle.toggle()->isChecked());
  fit(toggle);
  renderViews(toggle, "hdr-toggle");
  toggle.show();
  QTest::mouseClick(toggle.toggle(), Qt::LeftButton, {}, toggle.toggle()->rect().center());
  EXPECT_TRUE(service.hdrOn.contains(2));
  EXPECT_TRUE(toggle.toggle()->isChecked());

  service.failWithCode = 3;
  // This click asks for HDR off. The service refuses, so the switch has to return to the real
  // state, which is on, and the error line appears.
  QTest::mouseClick(toggle.toggle(), Qt::LeftButton, {}, toggle.toggle()->rect().center());
  EXPECT_TRUE(toggle.toggle()->isChecked());  // still on
  EXPECT_FALSE(toggle.errorLine()->isHidden());
  EXPECT_EQ(toggle.errorLine()->text().toStdString(), HDRModel::failedText);
  fit(toggle);
  renderViews(toggle, "hdr-toggle-failed");
  toggle.hide();
}

TEST_F(HDRToggleTest, NothingShowsWithoutHDROrWithTheExperimentalSwitchOff) {
  QWidget page;
  auto* noHDR = new HDRToggle(1, &model, defaults, &page);
  auto* toggle = new HDRToggle(2, &model, defaults, &page);
  // The page is never shown, so isVisible would be false for both toggles; isVisibleTo asks
  // whether they would show along with it.
  EXPECT_FALSE(noHDR->isVisibleTo(&page));
  EXPECT_TRUE(toggle->isVisibleTo(&page));
  // The toggle already exists, so it has to react to the changed setting itself.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(false));
  EXPECT_FALSE(toggle->isVisibleTo(&page));
}

}  // namespace
}  // namespace tarnivox
