#include "Shared/Controls/ReleaseTuneSlider.hpp"

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::pixelAt;

// A slider over 0...200 with the neutral value 100, 216 points wide: a track of 200 points,
// so a pointer at x writes x - 8 before snapping.
class ReleaseSliderTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};

  std::unique_ptr<ReleaseTuneSlider> slider(std::optional<QString> label = std::nullopt,
                                            std::vector<double> marks = {}, double lower = 0, double upper = 200,
                                            double neutral = 100) {
    auto made = std::make_unique<ReleaseTuneSlider>("Масштаб", lower, upper, neutral, std::move(label),
                                                    std::move(marks));
    made->setValue(neutral);
    made->setReadout("100 %");
    made->onRelease = [this, s = made.get()] { released.push_back(s->value()); };
    made->resize(216, made->height());
    made->setAttribute(Qt::WA_DontShowOnScreen);
    made->show();
    return made;
  }
  static QPoint onBar(const ReleaseTuneSlider& s, int x) { return QPoint(x, int(s.parts().bar.center().y())); }
  static QAbstractButton* reset(const ReleaseTuneSlider& s) { return s.findChild<QAbstractButton*>(); }

  std::vector<double> released;  // the value each onRelease saw
};

TEST_F(ReleaseSliderTest, PressAndReleaseWritesTheValueUnderThePointerThenReleasesOnce) {
  struct Case {
    int x;
    double written;
  };
  for (const auto& [x, written] : {Case{110, 100},    // 1 % of the span from neutral: snaps exactly
                                   Case{111, 103},    // 1.5 % away: does not snap
                                   Case{58, 50}, Case{0, 0}, Case{215, 200}}) {
    SCOPED_TRACE(x);
    released.clear();
    auto s = slider();
    QSignalSpy edits(s.get(), &SliderBase::edited);
    QTest::mousePress(s.get(), Qt::LeftButton, {}, onBar(*s, x));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_TRUE(released.empty());  // not before the pointer lets go
    QTest::mouseRelease(s.get(), Qt::LeftButton, {}, onBar(*s, x));
    EXPECT_EQ(edits.size(), 1);
    ASSERT_EQ(released.size(), 1u);
    if (written == 100) {
      EXPECT_EQ(edits[0][0].toDouble(), 100);
      EXPECT_EQ(released[0], 100);
    } else {
      EXPECT_DOUBLE_EQ(edits[0][0].toDouble(), written);
      EXPECT_DOUBLE_EQ(released[0], written);
    }
  }
}

TEST_F(ReleaseSliderTest, ADragWritesRawValuesOnEveryStepAndReleasesOnceAtTheEnd) {
  // A scale from 0.5 to 2 (a track of 200 points over a span of 1.5): no step rounds the values.
  auto s = slider(std::nullopt, {}, 0.5, 2, 1);
  QSignalSpy edits(s.get(), &SliderBase::edited);
  QTest::mousePress(s.get(), Qt::LeftButton, {}, onBar(*s, 8));
  QTest::mouseMove(s.get(), onBar(*s, 58));
  QTest::mouseMove(s.get(), onBar(*s, 79));
  QTest::mouseMove(s.get(), onBar(*s, 79));
  EXPECT_TRUE(released.empty());
  QTest::mouseRelease(s.get(), Qt::LeftButton, {}, onBar(*s, 79));
  ASSERT_EQ(edits.size(), 4);
  EXPECT_DOUBLE_EQ(edits[0][0].toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(edits[1][0].toDouble(), 0.875);
  EXPECT_DOUBLE_EQ(edits[2][0].toDouble(), 1.0325);  // 2.2 % of the span from neutral: not snapped
  EXPECT_DOUBLE_EQ(edits[3][0].toDouble(), 1.0325);  // written again though unchanged
  EXPECT_EQ(released, (std::vector<double>{1.0325}));

  // A second drag is a second release, even when it changes nothing.
  QTest::mousePress(s.get(), Qt::LeftButton, {}, onBar(*s, 79));
  QTest::mouseRelease(s.get(), Qt::LeftButton, {}, onBar(*s, 79));
  EXPECT_EQ(released.size(), 2u);
  // A press beside the bar is no drag and releases nothing.
  QTest::mousePress(s.get(), Qt::LeftButton, {}, QPoint(20, 2));
  QTest::mouseRelease(s.get(), Qt::LeftButton, {}, QPoint(20, 2));
  EXPECT_EQ(released.size(), 2u);
}

TEST_F(ReleaseSliderTest, ResetWritesTheNeutralValueBeforeItsSingleRelease) {
  auto s = slider();
  s->setValue(150);
  QSignalSpy edits(s.get(), &SliderBase::edited);
  std::vector<qsizetype> editsSeen;
  s->onRelease = [&] {
    released.push_back(s->value());
    editsSeen.push_back(edits.size());
  };
  auto* button = reset(*s);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->toolTip(), "Сбросить");
  button->click();
  ASSERT_EQ(edits.size(), 1);
  EXPECT_EQ(edits[0][0].toDouble(), 100);
  EXPECT_EQ(released, (std::vector<double>{100}));
  EXPECT_EQ(editsSeen, (std::vector<qsizetype>{1}));  // the write came first
  EXPECT_FALSE(button->isVisible());
}

TEST_F(ReleaseSliderTest, ChangedMeansMoreThanAThousandthOfTheSpanFromNeutral) {
  struct Case {
    double upper, value;
    bool changed;
  };
  for (const auto& [upper, value, changed] :
       {Case{200, 100, false}, Case{200, 100.1, false}, Case{200, 99.9, false}, Case{200, 100.3, true},
        Case{200, 99.7, true}, Case{200, 0, true},
        // Exactly a thousandth away (in numbers without rounding error) is not changed.
        Case{4000, 104, false}, Case{4000, 96, false}, Case{4000, 104.5, true}}) {
    SCOPED_TRACE(::testing::Message() << value << " of 0…" << upper);
    auto s = slider(std::nullopt, {}, 0, upper, 100);
    s->setValue(value);
    EXPECT_EQ(s->isChanged(), changed);
    EXPECT_EQ(reset(*s)->isVisible(), changed);
    // The title keeps its place; the reset control comes between it and the readout.
    EXPECT_EQ(s->parts().reset.isNull(), !changed);
  }
}

TEST_F(ReleaseSliderTest, TickRowIsLaidOutOnlyForMarksOrALabel) {
  TuneSlider plain("Масштаб", 0, 200, 100, 1, TuneSlider::Track::fill(Panel::accent()));
  auto bare = slider();
  EXPECT_FALSE(bare->tickRow());
  EXPECT_EQ(bare->height(), plain.height());  // no gap below the bar

  auto ticks = slider(std::nullopt, {-50, 0, 100, 150, 250});
  ASSERT_TRUE(ticks->tickRow());
  const auto row = *ticks->tickRow();
  const QRectF bar = ticks->parts().bar;
  EXPECT_EQ(row.row, QRectF(0, bar.bottom() + 4, 216, 4));
  std::vector<double> centres;
  for (const QRectF& tick : row.ticks) {
    EXPECT_EQ(tick.size(), QSizeF(1.5, 4));
    EXPECT_EQ(tick.top(), row.row.top());
    centres.push_back(tick.center().x());
  }
  EXPECT_EQ(centres, (std::vector<double>{8, 8, 108, 158, 208}));  // marks outside at the nearer end
  EXPECT_TRUE(row.label.isNull());
  EXPECT_GE(ticks->height(), row.row.bottom());

  auto labelled = slider(QStringLiteral("родное"));
  ASSERT_TRUE(labelled->tickRow());
  const auto withLabel = *labelled->tickRow();
  EXPECT_EQ(withLabel.row.height(), 16);
  EXPECT_TRUE(withLabel.ticks.empty());
  EXPECT_DOUBLE_EQ(withLabel.label.center().x(), 108);
  EXPECT_DOUBLE_EQ(withLabel.label.center().y(), withLabel.row.top() + 11);
  EXPECT_GE(labelled->height(), withLabel.label.bottom());  // the label is never cut
}

TEST_F(ReleaseSliderTest, ALabelAtAnEndOfTheTrackIsShownWhole) {
  for (const double neutral : {0.0, 200.0}) {
    SCOPED_TRACE(neutral);
    auto s = slider(QStringLiteral("родное"), {}, 0, 200, neutral);
    const QRectF label = s->tickRow()->label;
    EXPECT_GE(label.left(), 0);
    EXPECT_LE(label.right(), s->width());
    // As close to centred under the end position as it can be.
    EXPECT_TRUE(label.left() == 0 || label.right() == s->width());
  }
}

TEST_F(ReleaseSliderTest, AnAssistiveSetIsWrittenUnsnappedAndReleasedWithTheReadoutAsItsValue) {
  auto s = slider();
  s->setReadout("125 %");
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(s.get());
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->valueInterface(), nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Value), "125 %");
  EXPECT_EQ(accessible->text(QAccessible::Name), "Масштаб");
  accessible->valueInterface()->setCurrentValue(101.0);
  EXPECT_EQ(s->value(), 101);  // within 1.5 % of neutral, yet not snapped
  EXPECT_EQ(released, (std::vector<double>{101}));
}

TEST_F(ReleaseSliderTest, AnArrowKeyWritesAtOnceAndReleasesWhenLetGo) {
  auto s = slider();
  QSignalSpy edits(s.get(), &SliderBase::edited);
  QTest::keyPress(s.get(), Qt::Key_Right);
  ASSERT_EQ(edits.size(), 1);
  EXPECT_EQ(s->value(), 120);
  EXPECT_TRUE(released.empty());
  QTest::keyRelease(s.get(), Qt::Key_Right);
  EXPECT_EQ(released, (std::vector<double>{120}));
}

TEST_F(ReleaseSliderTest, DisabledSliderTakesNoInput) {
  auto s = slider();
  s->setEnabled(false);
  QSignalSpy edits(s.get(), &SliderBase::edited);
  QTest::mousePress(s.get(), Qt::LeftButton, {}, onBar(*s, 150));
  QTest::mouseRelease(s.get(), Qt::LeftButton, {}, onBar(*s, 150));
  EXPECT_EQ(edits.size(), 0);
  EXPECT_TRUE(released.empty());
}

TEST_F(ReleaseSliderTest, RendersIdleChangedWithTicksAndLabelAndDisabled) {
  const QColor window = testing::lightPalette().color(QPalette::Window);

  auto idle = slider();
  const QImage idleImage = testing::renderViews(*idle, "release-slider-idle");
  const double y = idle->parts().bar.center().y();
  // Only the grey background track at the neutral value, no accent fill.
  const QColor track = pixelAt(idleImage, 60, y);
  EXPECT_NEAR(track.red(), track.blue(), 8);
  EXPECT_LT(track.lightness(), window.lightness() - 10);

  auto changed = slider();
  changed->setValue(150);
  changed->setReadout("150 %");
  const QImage changedImage = testing::renderViews(*changed, "release-slider-changed");
  // The accent fill between the neutral value (108) and the thumb (158), none beyond.
  const QColor fill = pixelAt(changedImage, 130, y);
  EXPECT_GT(fill.blue(), 200);
  EXPECT_LT(fill.red(), 60);
  EXPECT_NEAR(pixelAt(changedImage, 60, y).red(), pixelAt(changedImage, 60, y).blue(), 8);
  // The neutral marker on the background track left of the fill.
  EXPECT_LT(pixelAt(changedImage, 108, y - 5).lightness(), pixelAt(changedImage, 100, y - 5).lightness() - 40);

  auto ticked = slider(QStringLiteral("родное"), {50, 100, 150});
  ticked->setValue(75);
  ticked->setReadout("75 %");
  const QImage tickedImage = testing::renderViews(*ticked, "release-slider-ticks");
  const auto row = *ticked->tickRow();
  EXPECT_LT(pixelAt(tickedImage, row.ticks[0].center().x(), row.ticks[0].center().y()).lightness(),
            window.lightness() - 40);
  // Some ink of the label under the neutral position.
  int ink = 0;
  for (double x = row.label.left(); x < row.label.right(); x += 0.5) {
    if (pixelAt(tickedImage, x, row.label.center().y()).lightness() < window.lightness() - 60) ++ink;
  }
  EXPECT_GT(ink, 4);

  auto disabled = slider();
  disabled->setValue(150);
  disabled->setReadout("150 %");
  disabled->setEnabled(false);
  const QImage disabledImage = testing::renderViews(*disabled, "release-slider-disabled");
  // The fill at 0.45 over the window.
  EXPECT_NEAR(pixelAt(disabledImage, 130, y).red(), Panel::blend(window, fill, 0.45).red(), 8);
}

}  // namespace
}  // namespace tarnivox
