/*
 * Shows the tiles, the Night Shift block and the failure note over a real model, with a fake
 * service behind it and a virtual clock for the delays. Input goes in as clicks, drags and
 * accessibility calls; the tests then follow it through the model to the service and back to what
 * the widgets show. A change made straight in the fake stays unseen until the model reads again,
 * so tests call refresh where a view has to follow it. Visibility is checked after the widget or
 * its host is shown, since Qt reports a child of a hidden window as not visible.
 */
#include <chrono>
#include <cmath>
#include <limits>

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/SystemColor/NightShiftControls.hpp"
#include "Features/SystemColor/SystemColorFailureNote.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/SystemColor/SystemColorTile.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using Schedule = NightShiftState::Schedule;

// The clock is declared before the animation clock and the model that are built on it, so it
// outlives both.
class SystemColorViewsTest : public ::testing::Test {
 protected:
  testing::FakeSystemColorService service;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  std::unique_ptr<SystemColorModel> model;

  void SetUp() override {
    // Schedule times are minutes after midnight: 1320 is 22 × 60, or 22:00, and 420 is 7:00.
    service.nightShiftState = NightShiftState{true, 0.35, Schedule::custom(1320, 420)};
    service.trueToneState = false;
    service.grayscaleState = true;
    model = std::make_unique<SystemColorModel>(service, clock);
  }
};

// Hours are written without a leading zero and minutes with two digits: 5 gives 0:05, 61 gives
// 1:01, and 1439, the last minute of the day, gives 23:59. The end may be earlier in the day than
// the start.
TEST_F(SystemColorViewsTest, ScheduleLines) {
  struct Case {
    Schedule schedule;
    QString line;
  };
  for (const auto& [schedule, line] :
       {Case{Schedule::custom(1320, 420), "По расписанию: с 22:00 до 7:00"},
        Case{Schedule::custom(0, 5), "По расписанию: с 0:00 до 0:05"},
        Case{Schedule::custom(1439, 61), "По расписанию: с 23:59 до 1:01"},
        Case{Schedule::sunsetToSunrise(), "По расписанию: от заката до рассвета"},
        Case{Schedule::off(), "Без расписания, только вручную"}})
    EXPECT_EQ(NightShiftControls::scheduleText(schedule), line);
}

TEST_F(SystemColorViewsTest, TilesShowTheirSettingAndOnlyWhenOffered) {
  struct Case {
    PanelWidget widget;
    QString title;
    QString symbol;
    QString help;
    std::optional<bool> on;
  };
  // Taken away so that the True Tone row covers a setting that is not offered: its tile keeps
  // title, symbol and help but stays hidden.
  service.trueToneState.reset();
  model->refresh();
  // The last row is a widget that is no colour setting. Its tile has empty texts and no state, and
  // stays hidden.
  for (const auto& c : {Case{PanelWidget::nightShift, "Ночной свет", "moon.fill",
                             "Делает картинку теплее, чтобы вечером меньше уставали глаза", true},
                        Case{PanelWidget::trueTone, "Адаптивный белый", "lightspectrum.horizontal",
                             "Подстраивает белый под освещение в комнате", std::nullopt},
                        Case{PanelWidget::grayscale, "Ч/б", "circle.lefthalf.filled",
                             "Оттенки серого на всех экранах: меньше отвлекает, но цвета пропадают", true},
                        Case{PanelWidget::displays, "", "", "", std::nullopt}}) {
    SCOPED_TRACE(c.title.toStdString());
    QWidget host;
    // The host owns the tile and deletes it at the end of each round. Showing the host would show
    // the tile as well, unless the tile has hidden itself.
    const auto* tile = new SystemColorTile(c.widget, *model, &host);
    host.show();
    EXPECT_EQ(tile->text(), c.title);
    EXPECT_EQ(tile->symbol(), c.symbol);
    EXPECT_EQ(tile->toolTip(), c.help);
    EXPECT_EQ(tile->state(), c.on);
    EXPECT_EQ(tile->isVisible(), c.on.has_value());
    // A tile without a state counts as unchecked.
    EXPECT_EQ(tile->isChecked(), c.on.value_or(false));
  }
}

TEST_F(SystemColorViewsTest, AClickAsksForTheOppositeOfWhatTheTileShows) {
  SystemColorTile tile(PanelWidget::nightShift, *model);
  tile.resize(160, int(SystemColorTile::minimumHeight));
  tile.show();
  ASSERT_TRUE(tile.isChecked());
  service.nightShiftState->isOn = false;  // switched off elsewhere; the tile still shows on
  // The tile shows on, so the click asks for off, which the system already is. Flipping the
  // system's own value would have turned Night Shift on.
  QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(80, 20));
  EXPECT_FALSE(service.nightShiftState->isOn);
  EXPECT_FALSE(tile.isChecked());
  QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(80, 20));
  EXPECT_TRUE(service.nightShiftState->isOn);
  EXPECT_TRUE(tile.isChecked());

  // A tile coming on screen reads the system again.
  tile.hide();
  service.nightShiftState->isOn = false;
  tile.show();
  EXPECT_FALSE(tile.isChecked());
}

TEST_F(SystemColorViewsTest, TilesRender) {
  SystemColorTile on(PanelWidget::grayscale, *model);
  on.resize(150, 40);
  const auto image = testing::renderViews(on, "system-color-tile-on");
  // The badge is filled with the accent colour while on.
  EXPECT_EQ(testing::pixelAt(image, SystemColorTile::horizontalInset + 3, 20).name(), Panel::accent().name());

  SystemColorTile off(PanelWidget::trueTone, *model);
  off.resize(150, 40);
  testing::renderViews(off, "system-color-tile-off");

  // Changed in the fake and then read by the model, so the narrow tile is drawn in its off state.
  service.nightShiftState->isOn = false;
  model->refresh();
  SystemColorTile narrow(PanelWidget::nightShift, *model);
  narrow.resize(80, 40);  // the title shrinks, then is cut
  testing::renderViews(narrow, "system-color-tile-narrow");
}

TEST_F(SystemColorViewsTest, TheNightShiftBlockShowsTheWarmthOnlyWhileOn) {
  NightShiftControls block(*model);
  // Nothing lays the block out from outside, so the test gives it the height it asks for.
  block.resize(320, block.sizeHint().height());
  block.show();
  EXPECT_EQ(block.scheduleLine()->text(), "По расписанию: с 22:00 до 7:00");
  EXPECT_TRUE(block.nightShiftSwitch()->isChecked());
  EXPECT_TRUE(block.warmthSlider()->isVisible());
  EXPECT_TRUE(block.warmthCaption()->isVisible());
  EXPECT_EQ(block.warmthSlider()->value(), 0.35);
  EXPECT_EQ(block.warmthSlider()->readout(), percentText(0.35));
  EXPECT_FALSE(block.failureLine()->isVisible());
  block.resize(320, block.sizeHint().height());
  testing::renderViews(block, "night-shift-controls-on");

  // The click goes through the model to the service within the call, so no clock step is needed
  // before the checks.
  block.nightShiftSwitch()->click();
  EXPECT_FALSE(service.nightShiftState->isOn);
  EXPECT_FALSE(block.warmthSlider()->isVisible());
  EXPECT_FALSE(block.warmthCaption()->isVisible());
  // Hiding the slider and its caption changes the layout. Activating it works the new size out
  // now, without an event loop, so the hint below is that of the shorter block.
  block.layout()->activate();
  block.resize(320, block.sizeHint().height());
  testing::renderViews(block, "night-shift-controls-off");
}

TEST_F(SystemColorViewsTest, TheWarmthSliderShowsAtOnceAndSendsOnce) {
  NightShiftControls block(*model);
  block.resize(320, block.sizeHint().height());
  block.show();
  auto* slider = block.warmthSlider();
  const auto parts = slider->parts();
  // The drag starts at the centre of the thumb for the current 0.35, so the rise checked below
  // comes from the movement.
  const QPoint from(int(parts.bar.left() + slider->thumbCentre(0.35)), int(parts.bar.center().y()));
  QTest::mousePress(slider, Qt::LeftButton, {}, from);
  // Six moves of 10 pixels. The clock stands still meanwhile, so they all fall into the same 16 ms
  // delay.
  for (int x = from.x() + 10; x <= from.x() + 60; x += 10) QTest::mouseMove(slider, QPoint(x, from.y()));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(from.x() + 60, from.y()));
  // Read from the model rather than computed from pixels: the test needs the slider, the model and
  // later the service to agree, not one exact number.
  const double shown = model->nightShift()->strength;
  EXPECT_GT(shown, 0.35);
  EXPECT_EQ(slider->value(), shown);
  EXPECT_EQ(service.nightShiftState->strength, 0.35);  // not sent yet
  clock.advance(16ms);
  EXPECT_EQ(service.nightShiftState->strength, shown);
}

// Assistive technologies set a value, or the value plus a step: beyond the ends it stops there,
// and what is no number is ignored.
TEST_F(SystemColorViewsTest, AssistiveWarmthStaysWithinTheSlidersRange) {
  NightShiftControls block(*model);
  block.show();
  // Qt's accessibility cache owns this interface, so the test does not delete it.
  auto* accessible = QAccessible::queryAccessibleInterface(block.warmthSlider());
  ASSERT_NE(accessible, nullptr);
  auto* value = accessible->valueInterface();
  ASSERT_NE(value, nullptr);
  struct Case {
    QVariant wanted;
    double shown;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // The rows build on each other: an ignored value leaves what the row before set. 5 stops at 1
  // and -2 at 0, but infinity is ignored, not cut to 1, so 0 stays. After 0.6, the three remaining
  // values change nothing.
  for (const auto& [wanted, shown] : {Case{5.0, 1}, Case{-2.0, 0}, Case{infinity, 0}, Case{0.6, 0.6},
                                      Case{-infinity, 0.6}, Case{std::nan(""), 0.6}, Case{QString("warm"), 0.6}}) {
    value->setCurrentValue(wanted);
    // Lets the delayed send happen, so the service can be compared in the same round.
    clock.advance(16ms);
    EXPECT_EQ(model->nightShift()->strength, shown) << wanted.toString().toStdString();
    EXPECT_EQ(block.warmthSlider()->value(), shown) << wanted.toString().toStdString();
    EXPECT_EQ(service.nightShiftState->strength, shown) << wanted.toString().toStdString();
  }
}

TEST_F(SystemColorViewsTest, ARefusalShowsTheFailureUntilTheNextSuccess) {
  QWidget host;
  NightShiftControls block(*model);
  const auto* note = new SystemColorFailureNote(*model, &host);
  block.show();
  host.show();
  EXPECT_FALSE(note->isVisible());
  service.refuse = true;
  // A refused grayscale change shows in the Night Shift block too, because the failure belongs to
  // the model and not to one setting.
  model->setGrayscale(false);
  EXPECT_TRUE(block.failureLine()->isVisible());
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->line()->text(), "Система не дала переключить, попробуйте ещё раз");
  EXPECT_EQ(block.failureLine()->text(), note->line()->text());
  SystemColorFailureNote shown(*model);
  shown.resize(320, shown.sizeHint().height());
  testing::renderViews(shown, "system-color-failure-note");

  service.refuse = false;
  // The same request again, now accepted. Its success clears the failure in both places.
  model->setGrayscale(false);
  EXPECT_FALSE(block.failureLine()->isVisible());
  EXPECT_FALSE(note->isVisible());
}

TEST_F(SystemColorViewsTest, WithoutNightShiftTheBlockIsHidden) {
  service.nightShiftState.reset();
  model->refresh();
  QWidget host;
  // Made while Night Shift is not offered, so the block must stay hidden although its host is
  // shown.
  const auto* block = new NightShiftControls(*model, &host);
  host.show();
  EXPECT_FALSE(block->isVisible());
  // A default state is enough: what brings the block back is that there is a state at all.
  service.nightShiftState = NightShiftState{};  // offered again: shown at the next read
  model->refresh();
  EXPECT_TRUE(block->isVisible());
}

}  // namespace
}  // namespace tarnivox
