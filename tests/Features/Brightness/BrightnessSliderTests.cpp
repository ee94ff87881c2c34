/*
 * Tests the slider that shows and sets the brightness of one display. The view takes its level and
 * backend from BrightnessModel and sends slider moves back through it, so a refused write returns
 * as the display's own level. Without a level the slider is disabled, and the caption depends on
 * the backend. Most tests fill the fake service and then call make(), which refreshes the model
 * before it builds the view.
 */
#include "Features/Brightness/BrightnessSlider.hpp"

#include <chrono>

#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrightnessService;

const QString unavailable = QStringLiteral("Яркость недоступна для этого экрана");
// The caption has a no-break space before the percent sign, so a text with an ordinary space would
// not match.
const QString halfCaption = QStringLiteral("Яркость 50\u00a0%");

class BrightnessSliderTest : public ::testing::Test {
 protected:
  FakeBrightnessService service;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  BrightnessModel model{service, clock};

  // Refreshes the model first, so the view finds the level and backend when it is built. The test
  // owns the returned view and drops it before the model goes.
  std::unique_ptr<BrightnessSlider> make(DisplayID display, bool showsCaption) {
    model.refresh(display);
    auto view = std::make_unique<BrightnessSlider>(display, model, showsCaption);
    view->resize(240, view->sizeHint().height());
    return view;
  }
};

TEST_F(BrightnessSliderTest, ShowsTheLevelWithItsCaption) {
  service.levels = {{1, Brightness(0.5f)}};
  auto view = make(1, true);
  EXPECT_EQ(view->captionText(), halfCaption);
  EXPECT_TRUE(view->slider()->isEnabled());
  EXPECT_DOUBLE_EQ(view->slider()->value(), 0.5);
  EXPECT_EQ(view->slider()->accessibleName(), "Яркость");
  const QImage image = testing::renderViews(*view, "brightness-slider-half");
  // The fill reaches the middle of the 240-point slider.
  EXPECT_GT(testing::pixelAt(image, 110, view->slider()->height() / 2.0).lightness(), 245);
  EXPECT_LT(testing::pixelAt(image, 130, view->slider()->height() / 2.0).lightness(), 245);

  auto bare = make(1, false);
  EXPECT_EQ(bare->captionText(), "");
}

TEST_F(BrightnessSliderTest, CaptionRulesWithoutALevel) {
  struct Case {
    std::optional<BrightnessBackend> backend;
    bool showsCaption;
    QString caption;
  };
  const Case cases[] = {
      {BrightnessBackend::pending, false, ""},
      {BrightnessBackend::pending, true, "Яркость"},
      {std::nullopt, false, unavailable},
      {std::nullopt, true, unavailable},
      {BrightnessBackend::software, false, unavailable},
      {BrightnessBackend::ddc, true, unavailable},
      {BrightnessBackend::hardware, false, unavailable},
  };
  DisplayID display = 10;
  for (const auto& c : cases) {
    // The id goes up before use, so each case gets a display of its own from 11 on and none sees
    // what an earlier case left in the model.
    service.backends[++display] = c.backend;
    auto view = make(display, c.showsCaption);
    EXPECT_EQ(view->captionText(), c.caption) << display;
    EXPECT_FALSE(view->slider()->isEnabled());
    EXPECT_EQ(view->slider()->value(), 0);
  }
  service.backends[30] = std::nullopt;
  testing::renderViews(*make(30, false), "brightness-slider-unavailable");
}

TEST_F(BrightnessSliderTest, ADragWritesAChainOfLevelsThroughTheModel) {
  service.levels = {{1, Brightness(0.8f)}};
  auto view = make(1, true);
  int changes = 0;
  model.onChange = [&](DisplayID, Brightness) { ++changes; };
  CapsuleSlider* slider = view->slider();
  // Lets show() lay the widgets out and deliver mouse events without a window appearing on the
  // screen.
  slider->setAttribute(Qt::WA_DontShowOnScreen);
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->show();
  const int y = slider->height() / 2;
  // The position over the width of 240 is the level: 60 gives 0.25 and 120 gives 0.5. The release
  // at 120 adds no third write, as the level is already there.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(60, y));
  QTest::mouseMove(slider, QPoint(120, y));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(120, y));
  const std::vector<std::pair<DisplayID, Brightness>> written{{1, Brightness(0.25f)}, {1, Brightness(0.5f)}};
  EXPECT_EQ(service.setCalls, written);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(view->captionText(), halfCaption);
}

TEST_F(BrightnessSliderTest, ALevelTheServiceRefusesGoesBackToTheDisplaysOwn) {
  service.levels = {{1, Brightness(0.8f)}};
  auto view = make(1, true);
  service.failWithStatus = -1;
  // Catches the error that the refused write logs.
  ScopedLogCapture log;
  view->slider()->write(0.5);
  EXPECT_EQ(view->captionText(), QStringLiteral("Яркость 80\u00a0%"));
  // 0.8 as a float is not the same number as 0.8 as a double, so the expected value is widened
  // from the float that the display holds.
  EXPECT_DOUBLE_EQ(view->slider()->value(), static_cast<double>(Brightness(0.8f).value()));
}

TEST_F(BrightnessSliderTest, FollowsChangesMadeElsewhere) {
  service.levels = {{1, Brightness(0.2f)}};
  auto view = make(1, true);
  model.set(0.5f, 1);
  EXPECT_EQ(view->captionText(), halfCaption);
  EXPECT_DOUBLE_EQ(view->slider()->value(), 0.5);
  // The view has no way to notice this by itself; it changes when refresh() makes the model forget
  // the level.
  service.levels.erase(1);
  service.backends[1] = std::nullopt;
  model.refresh(1);
  EXPECT_EQ(view->captionText(), unavailable);
  EXPECT_FALSE(view->slider()->isEnabled());
}

}  // namespace
}  // namespace tarnivox
