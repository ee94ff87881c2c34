// The HiDPI views over the model on the desk: the switch chip while a switch runs, the error
// line, the smooth-scale slider's drag (snapping, the haptic tick, the preview), its commit and
// the keep banner under that display's slider only, and the custom resolution form; renders of
// each.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

#include "Features/ToggleHiDPI/CustomResolutionButton.hpp"
#include "Features/ToggleHiDPI/CustomResolutionForm.hpp"
#include "Features/ToggleHiDPI/HiDPIErrorText.hpp"
#include "Features/ToggleHiDPI/HiDPIToggle.hpp"
#include "Features/ToggleHiDPI/SmoothScaleSlider.hpp"
#include "HiDPIDesk.hpp"
#include "Platform/Haptics/HapticFeedbackPerformer.hpp"
#include "Shared/Controls/ConfirmChange.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/MiniDesktop.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/ReleaseTuneSlider.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

using testing::onScreen;

// Views, model and animations share one virtual clock, so a spinner turns and a countdown drops
// only when a test advances it. Views take a plain pointer to the model; as locals of the test
// body they are gone before the fixture's model is.
class HiDPIViews : public testing::HiDPIDesk {
 protected:
  static constexpr DisplayID dell = 2;
  const std::vector<ResolutionGroup> plainGroups{{1920, 1080, false, {}}};
  testing::ScopedAnimationClock animations{clock};
  HiDPIModel model{bridge, repository, defaults, clock};
  HapticFeedbackPerformer haptics{desk};

  // The reconcile after the switch gives the model a display list that includes the new backing. A
  // later change then needs only switchWait, not settleWait as well.
  void turnOn(DisplayID id) {
    settle(model.set(true, display(id)));
    model.reconcile(repository.displays(), clock.monotonicNow());
  }
  // Passes confirmed as true, so the size is stored at once and no pendingScale is left for the
  // test to mistake for its own. A failed ASSERT here leaves only this helper; the calling test
  // runs on.
  void scale(std::int64_t width) {
    auto task = model.setScale(width, display(office), plainGroups, true);
    clock.advance(HiDPIModel::switchWait);
    ASSERT_TRUE(task.isReady());
  }
  // A running total for the whole test, so expectations compare with all ticks so far, not with
  // those since the last move.
  std::size_t ticks() const { return journalCount("haptic feedback alignment"); }
  // The point of the slider's bar at a width.
  static QPoint at(const ReleaseTuneSlider& slider, double width) {
    const auto parts = slider.parts();
    // The thumb's centre starts half a thumb in from the edge: fraction 0 gives thumbSize / 2,
    // fraction 1 gives that plus trackWidth.
    const double x = ReleaseTuneSlider::thumbSize / 2 + slider.fraction(width) * parts.trackWidth;
    return QPointF(x, parts.bar.center().y()).toPoint();
  }
};

TEST_F(HiDPIViews, TheChipSpinsAndTakesNoPressWhileTheSwitchRuns) {
  HiDPIToggle toggle(&model, display(office), plainGroups);
  onScreen(&toggle, toggle.sizeHint());
  testing::renderViews(toggle, "hidpi-chip-off");
  PanelChip& chip = *toggle.chip();
  EXPECT_EQ(chip.text(), QStringLiteral("HiDPI"));
  EXPECT_EQ(chip.kind(), PanelChip::Kind::plain);

  // The task cannot finish until the clock moves, so the working state can be checked straight
  // after the click.
  QTest::mouseClick(&chip, Qt::LeftButton);
  EXPECT_TRUE(toggle.isWorking());
  EXPECT_FALSE(chip.isEnabled());
  EXPECT_TRUE(chip.text().isEmpty());
  EXPECT_TRUE(toggle.spinner()->isSpinning());
  const double before = toggle.spinner()->angle();
  // This has to stay shorter than settleWait, or the second press below would meet an enabled
  // chip.
  clock.advance(200ms);
  EXPECT_NE(toggle.spinner()->angle(), before);  // it turns
  testing::renderViews(toggle, "hidpi-chip-working");
  QTest::mouseClick(&chip, Qt::LeftButton);  // ignored
  // Two presses but one backing created: the second never reached the model.
  EXPECT_EQ(journalCount("create virtual display Office 24 HiDPI"), 1u);

  clock.advance(HiDPIModel::settleWait);
  EXPECT_FALSE(toggle.isWorking());
  EXPECT_TRUE(chip.isEnabled());
  EXPECT_EQ(chip.text(), QStringLiteral("HiDPI"));
  EXPECT_EQ(chip.kind(), PanelChip::Kind::selected);
  EXPECT_TRUE(chip.isChecked());
  clock.advance(1s);
  testing::renderViews(toggle, "hidpi-chip-on");

  // Without the offer, or without a model, there is no chip.
  HiDPIToggle builtIn(&model, display(1), plainGroups);
  HiDPIToggle none(nullptr, display(office), plainGroups);
  EXPECT_TRUE(builtIn.isHidden());
  EXPECT_TRUE(none.isHidden());
}

TEST_F(HiDPIViews, TheErrorLineComesAndGoesWithTheModelsText) {
  QWidget host;
  auto* line = new HiDPIErrorText(&model, office, &host);
  onScreen(&host, {320, 60});
  EXPECT_TRUE(line->isHidden());
  // Display 2 is the Dell. A display that already mirrors another cannot be given a backing, which
  // is the simplest way to make the model refuse.
  desk.modify([](Desk& d, auto&) { d.display(office)->mirrorOf = 2; });
  // The refusal is ready without any advance of the clock: it comes before the model waits for
  // anything.
  EXPECT_TRUE(model.set(true, display(office)).isReady());
  EXPECT_FALSE(line->isHidden());
  EXPECT_THAT(line->text().toStdString(), ::testing::StartsWith("Экран уже зеркалирует другой."));
  line->setFixedWidth(300);
  testing::fitToWidth(*line, 300);
  testing::renderViews(*line, "hidpi-error-line");

  desk.modify([](Desk& d, auto&) { d.display(office)->mirrorOf = 0; });
  // With the mirroring undone the same request succeeds, and the model's error for this display is
  // gone, which hides the line.
  settle(model.set(true, display(office)));
  EXPECT_TRUE(line->isHidden());
}

TEST_F(HiDPIViews, ADragTicksOnReachingAnAnchorAndTheReleaseWaitsForKeepUnderThatDisplayOnly) {
  turnOn(office);
  turnOn(dell);
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  auto* slider = new SmoothScaleSlider(&model, &haptics, display(office), plainGroups, 1920, &host);
  // Both sliders watch one model, which holds a single pendingScale. Its display decides whose
  // banner opens, so the Dell's must stay shut although its HiDPI is on too.
  auto* other = new SmoothScaleSlider(&model, &haptics, display(dell), plainGroups, 3008, &host);
  column->addWidget(slider);
  column->addWidget(other);
  column->addStretch(1);
  onScreen(&host, {520, 400});
  ASSERT_NE(slider->slider(), nullptr);
  EXPECT_EQ(slider->shownWidth(), 1920);
  EXPECT_EQ(slider->slider()->readout(), QStringLiteral("Выглядит как 1920 × 1080"));
  testing::renderViews(*slider, "hidpi-smooth-scale-idle");

  ReleaseTuneSlider& bar = *slider->slider();
  QTest::mousePress(&bar, Qt::LeftButton, {}, at(bar, 1090));
  EXPECT_TRUE(slider->isDragging());
  EXPECT_NE(slider->shownWidth() % 2, 1);
  // Mouse positions are whole pixels: 960 to 3840 is 2880 points on a bar less than 520 pixels
  // long, over 5 points a pixel on average. Hence a tolerance instead of an exact width.
  EXPECT_NEAR(static_cast<double>(slider->shownWidth()), 1090, 16);  // between anchors: no snap
  EXPECT_EQ(ticks(), 0u);
  // 1430 is 10 short of the anchor 1440 and snaps to it, giving the first tick. 1448 below is 8
  // past it and snaps to the same width, so no second tick comes.
  QTest::mouseMove(&bar, at(bar, 1430));
  EXPECT_EQ(slider->shownWidth(), 1440);
  EXPECT_EQ(ticks(), 1u);
  QTest::mouseMove(&bar, at(bar, 1448));
  EXPECT_EQ(slider->shownWidth(), 1440);
  EXPECT_EQ(ticks(), 1u);  // the snapped width stayed
  // The height follows the native shape: 1440 × 1080 / 1920 = 810.
  EXPECT_EQ(slider->preview()->desktopSize(), QSizeF(1440, 810));
  EXPECT_EQ(bar.readout(), QStringLiteral("Выглядит как 1440 × 810"));
  testing::renderViews(*slider, "hidpi-smooth-scale-dragging");

  // The release commits the snapped 1440, not the 1448 under the pointer. The bar stays disabled
  // until the backing has switched.
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, at(bar, 1448));
  EXPECT_TRUE(slider->isWorking());
  EXPECT_FALSE(bar.isEnabled());
  clock.advance(HiDPIModel::switchWait);
  EXPECT_FALSE(slider->isWorking());
  ASSERT_TRUE(model.pendingScale());
  EXPECT_EQ(model.pendingScale()->target, (CustomResolution{1440, 810, true}));
  EXPECT_TRUE(slider->bannerBox()->isShown());
  EXPECT_FALSE(other->bannerBox()->isShown());
  EXPECT_EQ(slider->banner()->title(), QStringLiteral("Оставить масштаб?"));
  EXPECT_EQ(slider->banner()->countdownText(), QStringLiteral("Вернётся через 15 с"));
  clock.advance(1s);
  EXPECT_EQ(slider->banner()->countdownText(), QStringLiteral("Вернётся через 14 с"));
  // The open banner has to survive this update, since its keep button is pressed next.
  slider->setDisplay(display(office), plainGroups, 1440);  // the page passes the width now shown
  testing::renderViews(*slider, "hidpi-smooth-scale-banner");

  QTest::mouseClick(slider->banner()->keepButton(), Qt::LeftButton);
  EXPECT_FALSE(model.pendingScale());
  EXPECT_FALSE(slider->bannerBox()->isShown());
  EXPECT_TRUE(model.saved().at(officeKey).scale);
}

TEST_F(HiDPIViews, TheSliderShowsTheCurrentWidthWithinTheRangeAndAReleaseWithoutADragCommitsNothing) {
  struct Case {
    std::optional<std::int64_t> current;
    std::int64_t shown;
  };
  // Widths outside 960 to 3840 are clamped to the nearer end, and no current width falls back to
  // the native 1920. 1700 stays 1700.
  for (const auto& c : {Case{100, 960}, Case{9000, 3840}, Case{std::nullopt, 1920}, Case{1700, 1700}}) {
    SCOPED_TRACE(c.current.value_or(-1));
    SmoothScaleSlider slider(&model, &haptics, display(office), plainGroups, c.current);
    EXPECT_EQ(slider.shownWidth(), c.shown);
  }
  SmoothScaleSlider slider(&model, &haptics, display(office), plainGroups, 1920);
  // Ends an edit that no press began. Were it committed, the 1920 shown would turn HiDPI on for
  // this display.
  slider.slider()->finishEdit();
  EXPECT_FALSE(slider.isWorking());
  clock.advance(1s);
  EXPECT_FALSE(model.isOn(office));
  SmoothScaleSlider none(nullptr, &haptics, display(office), plainGroups, 1920);
  EXPECT_TRUE(none.isHidden());
}

TEST_F(HiDPIViews, TheResetCommitsTheNativeWidth) {
  turnOn(office);
  // The reset needs a size other than the native one to leave, as a request for the size already
  // shown changes nothing. Being confirmed, this change leaves nothing pending, so the
  // pendingScale below can only come from the reset.
  scale(1440);
  SmoothScaleSlider slider(&model, &haptics, display(office), plainGroups, 1440);
  onScreen(&slider, {520, 120});
  auto* reset = slider.slider()->findChild<SymbolButton*>();
  ASSERT_NE(reset, nullptr);
  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_TRUE(slider.isWorking());
  EXPECT_EQ(slider.shownWidth(), 1920);
  clock.advance(HiDPIModel::switchWait);
  ASSERT_TRUE(model.pendingScale());
  // The native width is still a HiDPI size: 1920 × 1080 points take 3840 × 2160 backing pixels,
  // exactly the largest.
  EXPECT_EQ(model.pendingScale()->target, (CustomResolution{1920, 1080, true}));
}

TEST_F(HiDPIViews, TheFormExplainsWhatItRefusesAndAddsAValidSizeTurningHiDPIOn) {
  const SmoothScale scale{{1920, 1080}, {3840, 2160}};
  int closed = 0;
  CustomResolutionForm form(model, display(office), scale, [&] { ++closed; });
  onScreen(&form, form.sizeHint());
  EXPECT_TRUE(form.message().isEmpty());
  EXPECT_FALSE(form.addButton()->isEnabled());

  // A field takes whole numbers up to 65535 and nothing else.
  QTest::keyClicks(form.widthField(), "70000");
  // The fifth digit would make 70000, above the limit, so that key alone is refused and 7000
  // stays.
  EXPECT_EQ(form.widthField()->text(), QStringLiteral("7000"));
  QTest::keyClicks(form.heightField(), "-1.5x");
  // Each key is judged by itself: the minus, the point and the letter are dropped, and the digits
  // 1 and 5 remain.
  EXPECT_EQ(form.heightField()->text(), QStringLiteral("15"));
  form.widthField()->clear();
  form.heightField()->clear();

  // One below the smallest width; the height of 400 is large enough, so the width alone causes the
  // message.
  QTest::keyClicks(form.widthField(), "639");
  QTest::keyClicks(form.heightField(), "400");
  EXPECT_EQ(form.message(), QStringLiteral("Слишком маленькое: не меньше 640 × 360"));
  EXPECT_FALSE(form.addButton()->isEnabled());
  form.widthField()->setText(QStringLiteral("1000"));
  QTest::mouseClick(form.shortcut(0), Qt::LeftButton);  // 16:9
  // 1000 × 9 / 16 is 562.5, and the shortcut fills in the even number above it, 564.
  EXPECT_EQ(form.heightField()->text(), QStringLiteral("564"));
  form.widthField()->setText(QStringLiteral("1001"));
  form.heightField()->setText(QStringLiteral("563"));
  // The switch starts on, so this click asks for a plain mode, where odd numbers are refused. With
  // HiDPI, 1001 × 563 is fine, and the second click below clears the message.
  form.hiDPISwitch()->click();
  EXPECT_EQ(form.message(), QStringLiteral("Для обычного режима нужны чётные числа"));
  testing::fitToWidth(form, CustomResolutionForm::width);
  testing::renderViews(form, "hidpi-custom-resolution-form");

  form.hiDPISwitch()->click();
  EXPECT_TRUE(form.message().isEmpty());
  ASSERT_TRUE(form.addButton()->isEnabled());
  QTest::keyClick(form.widthField(), Qt::Key_Return);
  EXPECT_TRUE(form.isWorking());
  EXPECT_FALSE(form.addButton()->isEnabled());
  // HiDPI was off, so adding the size turns it on first, and the form works until the backing has
  // settled.
  clock.advance(HiDPIModel::settleWait);
  EXPECT_FALSE(form.isWorking());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(model.isOn(office));
  EXPECT_EQ(model.customResolutions(office), (std::vector<CustomResolution>{{1001, 563, true}}));
  // The test owns the form, so it outlives its close callback. Its fields still hold 1001 × 563,
  // which is now a duplicate.
  EXPECT_EQ(form.message(), QStringLiteral("Такое разрешение уже есть"));

  // Escape runs the same callback as a successful add, so the count goes from 1 to 2.
  QTest::keyClick(form.widthField(), Qt::Key_Escape);
  EXPECT_EQ(closed, 2);
}

TEST_F(HiDPIViews, TheLinkOpensTheFormOnlyWhereTheScaleIsOffered) {
  CustomResolutionButton button(&model, display(office), plainGroups);
  onScreen(&button, button.sizeHint());
  testing::renderViews(button, "hidpi-custom-resolution-link");
  QTest::mouseClick(button.link(), Qt::LeftButton);
  ASSERT_TRUE(button.isPresented());
  // Escape is sent to the form's field, yet it has to close what the button presents.
  QTest::keyClick(button.form()->widthField(), Qt::Key_Escape);
  EXPECT_FALSE(button.isPresented());
  CustomResolutionButton builtIn(&model, display(1), plainGroups);
  EXPECT_TRUE(builtIn.isHidden());
}

}  // namespace
}  // namespace tarnivox
