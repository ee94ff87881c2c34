/*
 * Checks how the capsule and tune sliders turn a pointer position into a value, report it through
 * the edited signal and draw the result, and how groups and columns arrange tune sliders. Input
 * tests show a slider off screen at a known width, send mouse events at chosen points and compare
 * what a signal spy recorded with values worked out from that width. Animated states are reached
 * by advancing a virtual clock, so a test that samples pixels after a value change first moves the
 * clock past the glide. The rules for snapping, rounding and being changed are checked as tables
 * of cases on sliders that are never shown.
 */
#include <chrono>
#include <cmath>
#include <optional>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/TuneColumnsLayout.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::pixelAt;

class SliderTest : public ::testing::Test {
 protected:
  // Must stay declared before animations, which takes a reference to it: members are built in this
  // order and destroyed in reverse, so the clock outlives its user.
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};

  // Fixes the width, on which the pointer positions in the tests rest, and keeps the height the
  // slider chose itself. The attribute has to be set before show() for no window to appear on
  // screen.
  template <class Slider>
  static void show(Slider& slider, int width) {
    slider.resize(width, slider.height());
    slider.setAttribute(Qt::WA_DontShowOnScreen);
    slider.show();
  }
};

// Covers 0 to 1, so a value is also the fraction of the width. Without a parent the caller owns
// the result, and the tests put it in a unique_ptr.
CapsuleSlider* brightnessLike(QWidget* parent = nullptr) {
  return new CapsuleSlider(0, 1, "sun.max.fill", Panel::sliderFill(), 30, parent);
}

TEST_F(SliderTest, CapsulePressWritesTheValueUnderThePointerAtOnce) {
  std::unique_ptr<CapsuleSlider> slider(brightnessLike());
  show(*slider, 200);
  QSignalSpy edits(slider.get(), &SliderBase::edited);
  QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(50, slider->height() / 2));
  ASSERT_EQ(edits.size(), 1);
  // The capsule maps its full width, with no inset for a thumb: 50 of 200 points is 0.25.
  EXPECT_DOUBLE_EQ(edits[0][0].toDouble(), 0.25);
  EXPECT_DOUBLE_EQ(slider->value(), 0.25);
  EXPECT_TRUE(slider->isDragging());
}

TEST_F(SliderTest, CapsuleDragIsContinuousAndEndsExactlyAtTheBounds) {
  CapsuleSlider slider(10, 20, "sun.max.fill", Panel::sliderFill(), 30);
  show(slider, 200);
  QSignalSpy edits(&slider, &SliderBase::edited);
  const int y = slider.height() / 2;
  QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(0, y));
  // 33 of 200 points over a span of 10 is 1.65 above the lower bound, hence 11.65. The next two
  // moves leave the widget on either side and are held at 20 and 10. The press and three moves
  // make four edits; the release adds none.
  QTest::mouseMove(&slider, QPoint(33, y));
  QTest::mouseMove(&slider, QPoint(260, y));
  QTest::mouseMove(&slider, QPoint(-40, y));
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(-40, y));
  ASSERT_EQ(edits.size(), 4);
  EXPECT_DOUBLE_EQ(edits[0][0].toDouble(), 10);
  EXPECT_DOUBLE_EQ(edits[1][0].toDouble(), 11.65);  // no step, no rounding
  EXPECT_DOUBLE_EQ(edits[2][0].toDouble(), 20);
  EXPECT_DOUBLE_EQ(edits[3][0].toDouble(), 10);
  EXPECT_FALSE(slider.isDragging());
}

TEST_F(SliderTest, CapsuleEdgeCasesOfRangeAndWidth) {
  CapsuleSlider empty(5, 5, "sun.max.fill", Panel::sliderFill(), 30);
  empty.resize(200, empty.height());
  // With both bounds at 5 the position has no effect, and the single value of the range comes
  // back.
  EXPECT_EQ(empty.valueAt(150), 5);
  CapsuleSlider narrow(0, 1, "sun.max.fill", Panel::sliderFill(), 30);
  narrow.resize(0, narrow.height());
  // At width 0 the position itself serves as the fraction, still limited to 1: 0.5 stays 0.5,
  // while 3 becomes 1.
  EXPECT_DOUBLE_EQ(narrow.valueAt(0.5), 0.5);  // the raw position, no division
  EXPECT_DOUBLE_EQ(narrow.valueAt(3), 1);
}

TEST_F(SliderTest, CapsuleGrowsWhileDraggingAndSpringsBack) {
  std::unique_ptr<CapsuleSlider> slider(brightnessLike());
  show(*slider, 200);
  const int y = slider->height() / 2;
  EXPECT_DOUBLE_EQ(slider->capsuleRect().height(), 30);
  QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(100, y));
  // Moves virtual time far enough for the growth to settle at 33.6, which is 30 × 1.12.
  clock.advance(1s);
  EXPECT_NEAR(slider->capsuleRect().height(), 33.6, 0.01);
  EXPECT_LE(slider->capsuleRect().bottom(), slider->height());  // the growth fits the widget
  QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(100, y));
  // Sampled early on the way back: the height must still be above 30, which shows that the release
  // starts an animation and does not jump.
  clock.advance(50ms);
  EXPECT_GT(slider->capsuleRect().height(), 30);
  clock.advance(1s);
  EXPECT_DOUBLE_EQ(slider->capsuleRect().height(), 30);
}

TEST_F(SliderTest, CapsuleDrawsFillTrackAndSymbolAndGlidesToValuesSetElsewhere) {
  std::unique_ptr<CapsuleSlider> slider(brightnessLike());
  show(*slider, 200);
  slider->setValue(0.5);
  // The value is set on a shown slider and glides there; without this step the render could catch
  // the fill on its way. At 0.5 the fill ends at 100, so x = 60 lies on it and x = 150 on the bare
  // track.
  clock.advance(1s);
  const QImage half = testing::renderViews(*slider, "capsule-slider-half");
  const QColor window = testing::lightPalette().color(QPalette::Window);
  const double y = slider->height() / 2.0;
  const QColor fill = pixelAt(half, 60, y);
  const QColor track = pixelAt(half, 150, y);
  EXPECT_GT(fill.lightness(), 245);
  EXPECT_NEAR(track.red(), Panel::blend(window, Qt::black, Panel::opaqueLightTrack).red(), 4);  // an opaque window
  // The symbol sits on the fill at the leading end.
  EXPECT_LT(pixelAt(half, 15, y).lightness(), 200);

  slider->setValue(0);
  // The value is already 0, but the drawn fill lags behind it: after 30 ms it still covers x = 60.
  clock.advance(30ms);
  EXPECT_GT(pixelAt(testing::renderWidget(*slider, 1), 60, y).lightness(), 245);  // still gliding
  clock.advance(1s);
  const QImage empty = testing::renderViews(*slider, "capsule-slider-empty");
  // At zero the fill shrinks to a circle as wide as the capsule is high, 30 points, so x = 27 is
  // still white and x = 40 is track.
  EXPECT_GT(pixelAt(empty, 27, y).lightness(), 245);  // the circle under the symbol
  EXPECT_NEAR(pixelAt(empty, 40, y).red(), track.red(), 4);
}

// The white fill stands out from the empty track in both looks: on a translucent panel the
// track is the adaptive white over the dimmed backdrop; on an opaque window, where that white
// would vanish against a light window colour, it is a dark tint.
TEST_F(SliderTest, CapsuleFillStandsOutFromItsTrackOnAnOpaqueWindow) {
  using testing::RenderAppearance;
  struct Case {
    RenderAppearance look;
    bool translucent;
    const char* render;
  };
  for (const auto& [look, translucent, render] :
       {Case{RenderAppearance::light, false, "capsule-slider-opaque"}, Case{RenderAppearance::dark, false, nullptr},
        Case{RenderAppearance::light, true, nullptr}, Case{RenderAppearance::dark, true, nullptr}}) {
    SCOPED_TRACE(std::string(look == RenderAppearance::dark ? "dark" : "light") + (translucent ? ", translucent" : ""));
    std::unique_ptr<CapsuleSlider> slider(brightnessLike());
    // The look of the track depends on this attribute, so it is set for each case before the
    // slider is shown and rendered.
    slider->setAttribute(Qt::WA_TranslucentBackground, translucent);
    show(*slider, 200);
    slider->setValue(0.5);
    clock.advance(1s);
    if (render) testing::renderViews(*slider, render);
    const QImage image = testing::renderWidget(*slider, 2, look);
    const QPalette palette = look == RenderAppearance::dark ? testing::darkPalette() : testing::lightPalette();
    const double y = slider->height() / 2.0;
    const QColor fill = pixelAt(image, 60, y);
    const QColor track = pixelAt(image, 150, y);
    if (translucent) {
      // Drawn here over the window colour in place of the panel's backdrop.
      const QColor white = Panel::track.resolved(palette);
      // The expected colour is white laid over the window colour with the alpha that the adaptive
      // track colour has in this palette.
      EXPECT_NEAR(track.red(), Panel::blend(palette.color(QPalette::Window), Qt::white, white.alphaF()).red(), 4);
    } else {
      EXPECT_GE(fill.lightness() - track.lightness(), 35) << fill.lightness() << " over " << track.lightness();
    }
  }
}

TEST_F(SliderTest, DisabledCapsuleTakesNoInputAndIsFaded) {
  std::unique_ptr<CapsuleSlider> slider(brightnessLike());
  show(*slider, 200);
  slider->setEnabled(false);
  QSignalSpy edits(slider.get(), &SliderBase::edited);
  QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(150, slider->height() / 2));
  // On an enabled slider this press would have written 0.75.
  EXPECT_EQ(edits.size(), 0);
  const QImage image = testing::renderWidget(*slider, 1);
  EXPECT_LT(pixelAt(image, 20, slider->height() / 2.0).lightness(), 245);
}

TEST(TuneSliderRules, DragValuesSnapAndRound) {
  struct Case {
    double lower, upper;
    std::optional<double> neutral;
    double step, fraction, expected;
  };
  // The position is held to the range, then tested for snapping, then rounded. Fraction 0.514
  // gives 2.8, less than 3 from neutral, so it snaps to 0 although rounding alone would give 3.
  // Rounding goes to multiples of the step counted from zero, not from the lower bound: -5 with
  // step 3 becomes -6. It comes after the limits, so 0.9 with step 0.25 may end at 1.0.
  const Case cases[] = {
      {-100, 100, 0, 1, 0.514, 0},       // within 1.5 % of the span: snaps
      {-100, 100, 0, 1, 0.515, 3},       // exactly 1.5 % away: no snap
      {0, 1, std::nullopt, 0.25, 0.3, 0.25},
      {0, 1, std::nullopt, 0.25, 0.375, 0.5},  // halves away from zero
      {0.1, 0.9, std::nullopt, 0.25, 1, 1.0},  // the bound rounded to the step lies outside the range
      {0.1, 0.9, std::nullopt, 0.25, 0, 0},
      {-10, 10, std::nullopt, 3, 0.25, -6},
      {0, 10, 5, 1, -0.5, 0},            // past the leading end
      {0, 10, 5, 1, 7, 10},              // past the trailing end
      {5, 5, 5, 2, 0.7, 6},              // empty range: the lower bound, rounded, never snapped
  };
  for (const auto& c : cases) {
    TuneSlider slider("Т", c.lower, c.upper, c.neutral, c.step, TuneSlider::Track::fill(Panel::accent()));
    EXPECT_DOUBLE_EQ(slider.valueForFraction(c.fraction), c.expected) << c.lower << "…" << c.upper << " f=" << c.fraction;
  }
}

TEST(TuneSliderRules, ChangedMeansMoreThanHalfAStepFromNeutral) {
  struct Case {
    std::optional<double> neutral;
    double step, value;
    bool changed;
  };
  // Without a neutral value nothing counts as changed. With step 0.5 the limit is 0.25 on either
  // side: 50.25 is exactly on it and unchanged, 50.3 is past it. These limits are exact in binary,
  // so the equality cases don't hang on rounding error.
  const Case cases[] = {
      {std::nullopt, 1, 40, false}, {50, 0.5, 50.25, false}, {50, 0.5, 49.75, false},
      {50, 0.5, 50.3, true},        {50, 0.5, 49, true},     {50, 0.5, 50, false},
  };
  for (const auto& c : cases) {
    TuneSlider slider("Т", 0, 100, c.neutral, c.step, TuneSlider::Track::fill(Panel::accent()));
    slider.setValue(c.value);
    EXPECT_EQ(slider.isChanged(), c.changed) << c.value;
  }
}

TEST_F(SliderTest, TunePressMapsThePointerOnTheTrackBetweenTheThumbCentres) {
  TuneSlider slider("Гамма", -100, 100, 0, 1, TuneSlider::Track::fill(Panel::accent()));
  show(slider, 216);  // a track of 200 points
  QSignalSpy edits(&slider, &SliderBase::edited);
  const int y = int(slider.parts().bar.center().y());
  // The track starts 8 points in, at the thumb's centre. x = 111 is 103 of 200 points, which gives
  // 3, exactly 1.5 % of the span and so not snapped; x = 110 gives 2, which is pulled to 0.
  QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(111, y));
  QTest::mouseMove(&slider, QPoint(110, y));
  QTest::mouseMove(&slider, QPoint(110, y));
  ASSERT_EQ(edits.size(), 3);
  EXPECT_DOUBLE_EQ(edits[0][0].toDouble(), 3);
  EXPECT_DOUBLE_EQ(edits[1][0].toDouble(), 0);  // snapped
  EXPECT_DOUBLE_EQ(edits[2][0].toDouble(), 0);  // written again though unchanged
}

TEST_F(SliderTest, TuneResetShowsWhileChangedAndWritesTheNeutralValue) {
  TuneSlider slider("Контраст", 0.5, 1.5, 1, 0.01, TuneSlider::Track::fill(Panel::accent()));
  slider.setValue(1);
  show(slider, 300);
  // Found by type, as the reset control is the slider's button. It exists from the start and is
  // only hidden while the value is at neutral.
  auto* reset = slider.findChild<QAbstractButton*>();
  ASSERT_NE(reset, nullptr);
  EXPECT_FALSE(reset->isVisible());
  slider.setValue(1.2);
  ASSERT_TRUE(reset->isVisible());
  EXPECT_EQ(reset->toolTip(), "Сбросить");
  EXPECT_EQ(reset->accessibleName(), "Сбросить");
  QSignalSpy edits(&slider, &SliderBase::edited);
  // One click makes one edit, and the slider takes the neutral value itself, which in turn hides
  // the button.
  reset->click();
  ASSERT_EQ(edits.size(), 1);
  EXPECT_DOUBLE_EQ(slider.value(), 1);
  EXPECT_FALSE(reset->isVisible());
}

TEST_F(SliderTest, TuneTrackFillRunsFromTheNeutralValueToTheThumb) {
  TuneSlider slider("Гамма", 0, 2, 1, 0.01, TuneSlider::Track::fill(Panel::accent()));
  slider.setReadout("0,50");
  show(slider, 216);
  slider.setValue(0.5);
  const QImage image = testing::renderViews(slider, "tune-slider-fill");
  const double y = slider.parts().bar.center().y();
  // Thumb centre at 8 + 0.25 × 200 = 58, neutral at 108: accent between, background beyond.
  const QColor between = pixelAt(image, 85, y);
  const QColor beyond = pixelAt(image, 150, y);
  EXPECT_GT(between.blue(), 200);
  EXPECT_LT(between.red(), 60);
  // Grey has nearly equal red and blue, whereas the accent is strongly blue; the small difference
  // shows that no fill reaches this side of neutral.
  EXPECT_NEAR(beyond.blue(), beyond.red(), 8);
  // The neutral marker, darker than the background track around it.
  EXPECT_LT(pixelAt(image, 108, y - 5).lightness(), pixelAt(image, 100, y - 5).lightness() - 40);
}

TEST_F(SliderTest, TuneGroupFramesSliders) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* temperature = new TuneSlider("Температура", 1900, 10000, 6500, 100, TuneSlider::Track::temperature());
  temperature->setValue(5200);
  temperature->setReadout("5200 K");
  auto* gamma = new TuneSlider("Гамма", 0.5, 2, 1, 0.01, TuneSlider::Track::fill(Panel::accent()));
  gamma->setValue(1);
  gamma->setReadout("1,00");
  auto* hue = new TuneSlider("Оттенок", 0, 360, std::nullopt, 1, TuneSlider::Track::hue());
  hue->setValue(200);
  hue->setReadout("200°");
  hue->setEnabled(false);
  for (auto* slider : {temperature, gamma, hue}) column->addWidget(slider);
  TuneGroup group("Цвет", "sun.max.fill", Panel::orange(), content);
  // The height is taken from the hint only now, with all three sliders already in the content.
  group.resize(320, group.sizeHint().height());
  testing::renderViews(group, "tune-group");
  EXPECT_EQ(content->geometry().left(), TuneGroup::padding);
  // The content starts below a header as high as the badge: the top padding, the badge, then one
  // spacing.
  EXPECT_EQ(content->geometry().top(), TuneGroup::padding + TuneGroup::badgeSize + TuneGroup::spacing);
  // 5200 is 1300 away from the neutral 6500, far more than half a step of 100; gamma stands
  // exactly on its neutral value.
  EXPECT_TRUE(temperature->isChanged());
  EXPECT_FALSE(gamma->isChanged());
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

// n columns need 270 n + 8 (n - 1) points, so three need 826 and a width of 825 still gives two.
// Even a width of 0 gives one column, never none.
TEST(TuneColumnsLayout, FitsAsManyColumnsOfAtLeast270PointsAsTheWidthHolds) {
  EXPECT_EQ(TuneColumnsLayout::columnsFor(0), 1);
  EXPECT_EQ(TuneColumnsLayout::columnsFor(547), 1);
  EXPECT_EQ(TuneColumnsLayout::columnsFor(548), 2);  // 270 + 8 + 270
  EXPECT_EQ(TuneColumnsLayout::columnsFor(825), 2);
  EXPECT_EQ(TuneColumnsLayout::columnsFor(826), 3);

  QWidget grid;
  auto* layout = new TuneColumnsLayout(&grid);
  std::vector<TuneSlider*> sliders;
  for (const char* title : {"Красный", "Зелёный", "Синий"}) {
    auto* slider = new TuneSlider(title, 0, 100, 50, 1, TuneSlider::Track::fill(Panel::red()));
    slider->setValue(50);
    slider->setReadout("50");
    layout->addWidget(slider);
    sliders.push_back(slider);
  }
  grid.resize(600, layout->heightForWidth(600));
  const QImage image = testing::renderViews(grid, "tune-columns");
  // The image has two pixels to a point, hence the factor 2.
  EXPECT_EQ(image.height(), 2 * layout->heightForWidth(600));
  const int row = sliders[0]->height();
  // At 600 points two columns share what the gap leaves: (600 - 8) / 2 = 296. The second starts at
  // 296 + 8 = 304, and the third slider wraps to the first column, 8 points below the first row.
  EXPECT_EQ(sliders[0]->geometry(), QRect(0, 0, 296, row));
  EXPECT_EQ(sliders[1]->geometry(), QRect(304, 0, 296, row));
  EXPECT_EQ(sliders[2]->geometry(), QRect(0, row + 8, 296, row));
  EXPECT_EQ(layout->heightForWidth(600), 2 * row + 8);
  // 400 points hold a single column, so three rows are stacked with two gaps of 8.
  EXPECT_EQ(layout->heightForWidth(400), 3 * row + 16);
}

}  // namespace
}  // namespace tarnivox
