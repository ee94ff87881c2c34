/*
 * Checks the slider for dimming below the minimum: when it is shown, what its caption says and
 * what a drag writes. The view and the tests share one model, so a change made through the model
 * reaches the view, and a drag reaches the model and, through it, the fake service.
 */
#include "Features/Brightness/DeepDimSlider.hpp"

#include <memory>
#include <optional>

#include <QTest>

#include <gtest/gtest.h>

#include "Features/Brightness/DeepDimModel.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::FakeDeepDimService;
using testing::FakeDisplayRepository;

constexpr DisplayID monitor = 3;

class DeepDimSliderTest : public ::testing::Test {
 protected:
  // The slider in a page of its own, as the display page holds it.
  std::unique_ptr<DeepDimSlider> make(std::optional<BrightnessBackend> backend) {
    // Both the page and the unique_ptr refer to the view. A test's pointer goes first, and a
    // destroyed widget leaves its parent, so it is not deleted twice.
    auto view = std::make_unique<DeepDimSlider>(monitor, backend, model, &page);
    // The fixed width makes mouse positions readable as depths: x = 60 of 240 is 0.25.
    view->resize(240, view->sizeHint().height());
    page.resize(view->size());
    return view;
  }

  QWidget page;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  FakeDeepDimService service;
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  DeepDimModel model{service, repository, defaults};
};

TEST_F(DeepDimSliderTest, ShownWhereDeepDimAppliesOrWhileTheDisplayIsInIt) {
  struct Case {
    std::optional<BrightnessBackend> backend;
    float depth;
    bool shown;
  };
  for (const auto& c : {Case{BrightnessBackend::hardware, 0, true}, Case{BrightnessBackend::ddc, 0, true},
                        Case{BrightnessBackend::software, 0, false}, Case{BrightnessBackend::pending, 0, false},
                        Case{std::nullopt, 0, false}, Case{BrightnessBackend::software, 0.4f, true},
                        Case{std::nullopt, 0.4f, true}}) {
    model.set(c.depth, monitor);
    const auto view = make(c.backend);
    // isHidden() looks at the view's own state; isVisible() would be false in each case, as the
    // page is not shown here.
    EXPECT_EQ(!view->isHidden(), c.shown) << int(c.backend.value_or(BrightnessBackend::pending)) << " " << c.depth;
  }
}

TEST_F(DeepDimSliderTest, ShowsTheDepthAndWritesWhatTheUserSets) {
  model.set(0.25f, monitor);
  const auto view = make(BrightnessBackend::ddc);
  EXPECT_EQ(view->captionText(), QStringLiteral("Темнее минимума 25\u00a0%"));
  EXPECT_DOUBLE_EQ(view->slider()->value(), 0.25);
  EXPECT_EQ(view->slider()->accessibleName(), QStringLiteral("Темнее минимума"));
  EXPECT_EQ(view->slider()->systemImage(), QStringLiteral("moon.fill"));
  testing::renderViews(page, "deep-dim-slider-quarter");

  const int y = view->slider()->height() / 2;
  // Pressing at 60 matches the present 0.25, so the new depth comes from the move: 180 / 240 =
  // 0.75.
  QTest::mousePress(view->slider(), Qt::LeftButton, {}, QPoint(60, y));
  QTest::mouseMove(view->slider(), QPoint(180, y));
  QTest::mouseRelease(view->slider(), Qt::LeftButton, {}, QPoint(180, y));
  EXPECT_FLOAT_EQ(model.level(monitor).value(), 0.75f);
  EXPECT_FLOAT_EQ(service.depths.at(monitor).value(), 0.75f);
  EXPECT_EQ(view->captionText(), QStringLiteral("Темнее минимума 75\u00a0%"));
}

TEST_F(DeepDimSliderTest, ADisplayWithoutDeepDimBackendLosesTheSliderOnceItLeavesDeepDim) {
  model.set(0.4f, monitor);
  const auto view = make(BrightnessBackend::software);
  EXPECT_FALSE(view->isHidden());
  EXPECT_EQ(view->captionText(), QStringLiteral("Темнее минимума 40\u00a0%"));
  testing::renderViews(page, "deep-dim-slider-software");
  const int y = view->slider()->height() / 2;
  // The left edge is depth 0. With the software backend only the depth kept the slider on show, so
  // it hides itself, but it goes on listening to the model and can return.
  QTest::mousePress(view->slider(), Qt::LeftButton, {}, QPoint(0, y));
  QTest::mouseRelease(view->slider(), Qt::LeftButton, {}, QPoint(0, y));
  EXPECT_EQ(model.level(monitor).value(), 0);
  EXPECT_TRUE(view->isHidden());
  // Coming back into deep dim by keys shows it again.
  model.set(0.0625f, monitor);
  EXPECT_FALSE(view->isHidden());
}

}  // namespace
}  // namespace tarnivox
