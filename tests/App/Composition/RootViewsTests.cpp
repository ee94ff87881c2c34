// The control panel over the composed models: one card per display, and two control panels
// that show the same models.
#include <gtest/gtest.h>

#include <QWidget>

#include "CompositionDesk.hpp"
#include "Features/AdjustDDC/VolumeSlider.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Screens/ControlPanel/DisplayStack.hpp"
#include "Widgets/DisplayCard/DisplayCard.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using RootViews = testing::CompositionDesk;

TEST_F(RootViews, TheControlPanelShowsACardPerDisplayAndFollowsTheDisplayList) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  std::unique_ptr<QWidget> panel(app->controlPanelContent());
  panel->adjustSize();
  testing::renderViews(*panel, "control-panel");
  auto* stack = panel->findChild<DisplayStack*>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->cardCount(), 3);

  desk.followFile(DeskFile::parse(testing::deskText(testing::kFourthMonitor), dir.path("desk").toStdString()));
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 4; }));
  EXPECT_EQ(stack->cardCount(), 4);
  ASSERT_TRUE(settle([&] { return steps.back().ends_with(": ends"); }));
}

TEST_F(RootViews, TwoControlPanelsShowTheSameModels) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  std::unique_ptr<QWidget> menuBar(app->controlPanelContent());
  std::unique_ptr<QWidget> floating(app->controlPanelContent());
  const auto sliders = [](QWidget& root) { return root.findChildren<CapsuleSlider*>(); };
  ASSERT_EQ(sliders(*menuBar).size(), sliders(*floating).size());
  ASSERT_FALSE(sliders(*menuBar).isEmpty());

  // A change made through the first panel's slider shows in the second at once.
  auto* first = sliders(*menuBar).front();
  first->setValue(0.2);
  emit first->edited(0.2);
  EXPECT_NEAR(sliders(*floating).front()->value(), 0.2, 1e-6);
  EXPECT_NEAR(app->brightness().levels().at(1).value(), 0.2, 1e-6);
}

// At launch the control panel is up before the monitors have answered over DDC/CI: the volume of
// the monitor that has one appears when the controls arrive, without the panel being shown again.
TEST_F(RootViews, AMonitorsVolumeAppearsWhenItsControlsArrive) {
  testing::ScopedAnimationClock animations(clock);  // the sliders glide to the values that arrive
  build();
  std::unique_ptr<QWidget> window(app->controlPanelContent());
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->show();
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 3; }));
  const auto shownVolumes = [&] {
    std::vector<VolumeSlider*> shown;
    for (auto* volume : window->findChildren<VolumeSlider*>())
      if (volume->isVisible()) shown.push_back(volume);
    return shown;
  };
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  QCoreApplication::sendPostedEvents();
  // A card shows the volume under its disclosure.
  for (auto* card : window->findChildren<DisplayCard*>()) card->setExpanded(true);
  const auto shown = shownVolumes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown.front()->slider()->value(), 0.3, 1e-6);  // the Studio Monitor's 30 of 100
  EXPECT_EQ(window->findChild<DisplayStack*>()->cardCount(), 3);
  clock.advance(std::chrono::seconds(1));
  testing::renderViews(*window, "control-panel-volume");
}

}  // namespace
}  // namespace tarnivox
