// The welcome tour's widget: buttons, keys and dots on each step, the closing switches over the
// settings store, the scenes' loop on a virtual clock, and the scenes' two pictures.
#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Screens/MainWindow/Tour/DeskScene.hpp"
#include "Screens/MainWindow/Tour/PanelScene.hpp"
#include "Screens/MainWindow/Tour/PresetsScene.hpp"
#include "Screens/MainWindow/Tour/RememberScene.hpp"
#include "Screens/MainWindow/Tour/SlidersScene.hpp"
#include "Screens/MainWindow/Tour/WelcomeTour.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Animation/SceneLoop.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/StepDots.hpp"
#include "Shared/Controls/StepPages.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox::testing {
namespace {

using namespace std::chrono_literals;
using Step = WelcomeTour::Step;
using Key = WelcomeTourContent::Key;

// The tours of one test share the fixture's clock, settings store and counter. The clock is
// declared before the animation scope that refers to it, so it outlives that scope; the tours are
// locals of the tests and are gone before either.
class WelcomeTourTest : public ::testing::Test {
 protected:
  // Each finish of any tour made here adds to the same counter, so a test with two tours has to
  // count them together. Without a login model the tour gets a null pointer, which is a supported
  // case.
  std::unique_ptr<WelcomeTour> makeTour(bool animates, LaunchAtLoginModel* login = nullptr) {
    return std::unique_ptr<WelcomeTour>(
        onScreen(new WelcomeTour(animates, [this] { ++dones; }, defaults, login), WelcomeTour::fixedSize));
  }
  // Asks whether the widget would show if its window did, so the answer depends on the tour hiding
  // its buttons and not on the state of the window.
  static bool shown(QWidget* widget) { return widget->isVisibleTo(widget->window()); }
  // Reads the state that assistive technologies get, not how the dot is painted. A widget without
  // an accessible interface counts as not selected.
  static bool selected(QWidget* widget) {
    auto* face = QAccessible::queryAccessibleInterface(widget);
    return face && face->state().selected;
  }

  VirtualClock clock;
  ScopedAnimationClock animations{clock};
  MemorySettingsStore defaults;
  int dones = 0;
};

// Walks one tour from the first step to the last with the keys, then a second one with the dots
// and buttons. The counter is never reset, so each expected number includes the finishes before
// it.
TEST_F(WelcomeTourTest, KeysButtonsAndDotsOnEveryStep) {
  auto tour = makeTour(false);
  EXPECT_EQ(tour->step(), Step::panel);
  EXPECT_TRUE(shown(tour->skipButton()));
  EXPECT_FALSE(shown(tour->backButton()));
  EXPECT_TRUE(shown(tour->nextButton()));
  EXPECT_FALSE(shown(tour->startButton()));
  QTest::keyClick(tour.get(), Qt::Key_Left);
  EXPECT_EQ(tour->step(), Step::panel) << "nothing before the first step";
  // Skipping only calls the finish callback; the tour itself stays on its step.
  QTest::mouseClick(tour->skipButton(), Qt::LeftButton);
  EXPECT_EQ(dones, 1);
  EXPECT_EQ(tour->step(), Step::panel) << "skipping does not move";

  // Six presses take the tour from step 0 to step 6, the last one.
  for (int i = 0; i < 6; ++i) QTest::keyClick(tour.get(), Qt::Key_Right);
  EXPECT_EQ(tour->step(), Step::setup);
  EXPECT_EQ(tour->pages().current(), 6);
  const auto& dots = tour->dots().buttons();
  ASSERT_EQ(dots.size(), 7u);
  EXPECT_EQ(dots[6]->accessibleName(), QStringLiteral("Шаг 7 из 7"));
  EXPECT_TRUE(selected(dots[6]));
  EXPECT_FALSE(selected(dots[0]));
  EXPECT_FALSE(shown(tour->skipButton()));
  EXPECT_TRUE(shown(tour->backButton()));
  EXPECT_TRUE(shown(tour->startButton()));
  EXPECT_FALSE(shown(tour->nextButton()));
  // Neither key has an effect here: there is nothing after the last step, and Escape stands for
  // skipping, which this step lacks. The counter therefore stays at the 1 from the first step's
  // skip.
  QTest::keyClick(tour.get(), Qt::Key_Right);
  QTest::keyClick(tour.get(), Qt::Key_Escape);
  EXPECT_EQ(tour->step(), Step::setup);
  EXPECT_EQ(dones, 1) << "no skipping on the last step";
  QTest::keyClick(tour.get(), Qt::Key_Return);
  EXPECT_EQ(dones, 2);
  QTest::mouseClick(tour->startButton(), Qt::LeftButton);
  EXPECT_EQ(dones, 3);

  // The dots jump; the current one does nothing.
  auto fresh = makeTour(false);
  // Dots are counted from 0, so index 4 is presets, the fifth step.
  QTest::mouseClick(fresh->dots().buttons()[4], Qt::LeftButton);
  EXPECT_EQ(fresh->step(), Step::presets);
  EXPECT_TRUE(shown(fresh->backButton()) && shown(fresh->skipButton()) && shown(fresh->nextButton()));
  QTest::mouseClick(fresh->dots().buttons()[4], Qt::LeftButton);
  EXPECT_EQ(fresh->step(), Step::presets);
  // From presets (4) the left key leads to 3, the back button to 2 and the next button to 3 again,
  // which shows that keys and buttons move the same position.
  QTest::keyClick(fresh.get(), Qt::Key_Left);
  EXPECT_EQ(fresh->step(), Step::remember);
  QTest::mouseClick(fresh->backButton(), Qt::LeftButton);
  EXPECT_EQ(fresh->step(), Step::displays);
  QTest::mouseClick(fresh->nextButton(), Qt::LeftButton);
  EXPECT_EQ(fresh->step(), Step::remember);
  // The dots' faces: the current one long and in the accent, the others round.
  const auto rects = fresh->dots().dotRects();
  // The tour rests on remember, so the long dot is the one at index 3.
  EXPECT_EQ(rects[3].size(), QSizeF(18, 7));
  EXPECT_EQ(rects[0].size(), QSizeF(7, 7));
}

// Only the first step's page is made with the tour; every other one when it is first shown, and
// then kept: its scene goes on from where it was.
TEST_F(WelcomeTourTest, EachStepsPageIsMadeWhenFirstShown) {
  auto tour = makeTour(true);
  ASSERT_EQ(tour->pages().count(), 7);
  // All seven pages exist from the start as empty containers, which is why the count is 7 at once;
  // a page counts as made when it has child widgets.
  const auto made = [&tour](int index) { return !tour->pages().page(index)->findChildren<QWidget*>().isEmpty(); };
  EXPECT_TRUE(made(0));
  for (int index = 1; index < 7; ++index) EXPECT_FALSE(made(index)) << "step " << index + 1 << " made before it was shown";
  EXPECT_EQ(tour->scenes().size(), 1u);
  // The closing switches belong to the last page, so their accessors give null until that page has
  // been shown. Callers have to allow for that.
  EXPECT_EQ(tour->rememberSwitch(), nullptr);
  tour->go(Step::remember);
  EXPECT_TRUE(made(3));
  EXPECT_FALSE(made(1)) << "a step passed over by a dot is not made";
  EXPECT_EQ(tour->scenes().size(), 2u);
  // The pointer is kept to show that returning finds the very same scene; an equal count alone
  // would not rule out a replaced one.
  auto* remember = tour->scenes().back();
  tour->go(Step::panel);
  tour->go(Step::remember);
  EXPECT_EQ(tour->scenes().size(), 2u) << "a page is made once";
  EXPECT_EQ(tour->scenes().back(), remember);
  tour->go(Step::setup);
  EXPECT_TRUE(made(6));
  EXPECT_NE(tour->rememberSwitch(), nullptr);
}

TEST_F(WelcomeTourTest, TheClosingSwitchesWriteAtOnce) {
  {
    // The first tour lives in a block of its own, so that the store can be read again after the
    // tour is destroyed.
    auto tour = makeTour(false);
    // The last page has not been made yet, so it is the making of the tour, not of the switch,
    // that stores the value.
    EXPECT_EQ(defaults.value("rememberDisplaySettings"), PropertyValue(true)) << "absent reads on, stored at once";
    tour->go(Step::setup);
    EXPECT_EQ(tour->launchSwitch(), nullptr) << "no login model, no login switch";
    ASSERT_NE(tour->rememberSwitch(), nullptr);
    EXPECT_TRUE(tour->rememberSwitch()->isChecked());
    QTest::mouseClick(tour->rememberSwitch(), Qt::LeftButton);
    EXPECT_EQ(defaults.value("rememberDisplaySettings"), PropertyValue(false));
    QTest::mouseClick(tour->skipButton(), Qt::LeftButton);  // hidden on the last step: nothing
  }
  EXPECT_EQ(defaults.value("rememberDisplaySettings"), PropertyValue(false)) << "kept after the tour";

  // A text is stored in place of a Boolean, which also replaces the false left by the first tour.
  // The new tour then has to put a real true there.
  defaults.setValue("rememberDisplaySettings", PropertyValue(std::string("yes")));
  FakeLoginItem loginItem;
  // The tour gets a plain pointer to the model, so the model is declared first and outlives it.
  LaunchAtLoginModel login{loginItem};
  auto tour = makeTour(false, &login);
  EXPECT_EQ(defaults.value("rememberDisplaySettings"), PropertyValue(true)) << "not a Boolean reads on";
  tour->go(Step::setup);
  ASSERT_NE(tour->launchSwitch(), nullptr);
  EXPECT_EQ(tour->launchSwitch()->accessibleName(), QStringLiteral("Открывать при входе в систему"));
  EXPECT_FALSE(tour->launchSwitch()->isChecked());
  renderViews(*tour, "welcome-tour-setup");
  QTest::mouseClick(tour->launchSwitch(), Qt::LeftButton);
  // The click has to reach the login item itself; the check of the switch after it shows that the
  // control agrees with the item's new state.
  EXPECT_EQ(loginItem.current, LoginItemStatus::on);
  EXPECT_TRUE(tour->launchSwitch()->isChecked());
}

TEST_F(WelcomeTourTest, ScenesLoopWhileShownAndStandStillWithoutMotion) {
  // The clock advances by its own Duration, while the spring's length is a fractional number of
  // seconds.
  const auto seconds = [](double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s)); };
  {
    auto still = makeTour(false);
    // Pages are made when first shown, so every step is visited once; otherwise the lists would
    // hold only the first step's scene and loop.
    for (const Step step : WelcomeTourContent::allSteps) still->go(step);
    still->go(Step::panel);
    // The lists differ in length, five scenes to six loops, so they are checked apart and not pair
    // by pair.
    ASSERT_EQ(still->scenes().size(), 5u);
    // Without motion a scene rests in its final picture, flag 1, not in the starting one.
    for (auto* scene : still->scenes()) EXPECT_EQ(scene->flag(), 1);
    ASSERT_EQ(still->loops().size(), 6u);
    for (auto* loop : still->loops()) EXPECT_FALSE(loop->isLooping());
    still->go(Step::desk);
    EXPECT_EQ(still->pages().presence(), 1) << "the page changes at once";
  }
  // Read after the still tour is gone: visiting all its steps has left nothing waiting on the
  // clock.
  EXPECT_EQ(clock.pendingCount(), 0u);

  auto tour = makeTour(true);
  auto* panel = tour->scenes()[0];
  ASSERT_TRUE(tour->loops()[0]->isLooping());
  EXPECT_EQ(panel->flag(), 0);
  // 690 ms is just short of the 0.7 s wait. The next 300 ms bring the time to 990 ms, which is
  // 0.29 s into the rise.
  clock.advance(690ms);
  EXPECT_EQ(panel->flag(), 0) << "the scene waits 0.7 s";
  clock.advance(300ms);
  EXPECT_GT(panel->flag(), 0.1);
  // The length of the rise is asked of the spring, because it follows from the spring's parameters
  // and would be wrong as a fixed number once they change.
  const double rise = Motion::spring(0.8, 0.75).duration();
  // The sum is a time since the start, so the 990 ms already passed are taken off. It lands 2.1 s
  // into the 2.8 s rest. The 900 ms after it make 3.0 s, which is 0.2 s into the next pass and
  // still within its wait, so the flag is exactly 0.
  clock.advance(seconds(0.7 + rise + 2.1) - 990ms);
  EXPECT_NEAR(panel->flag(), 1, 0.01);
  clock.advance(900ms);
  EXPECT_EQ(panel->flag(), 0) << "back to the start 2.8 s after it settled";
  // Leaving a step and coming back starts its scene again.
  clock.advance(1500ms);
  // The second pass is now 0.2 + 1.5 = 1.7 s old, a full second past its wait, so the flag is
  // above 0 and the reset below has something to undo.
  EXPECT_GT(panel->flag(), 0);
  // A plain number moves by that many steps, while a Step jumps straight to it: 1 leads from panel
  // to desk and -1 back again.
  tour->go(1);
  // Gives the animated change of page time to end before the loop of the page left behind is
  // checked.
  clock.advance(1s);
  EXPECT_FALSE(tour->loops()[0]->isLooping());
  tour->go(-1);
  EXPECT_TRUE(tour->loops()[0]->isLooping());
  EXPECT_EQ(panel->flag(), 0);

  // Reduced motion wins even though the tour is asked to animate. The driver is shared, so the
  // setting is put back at the end, or later tests would run without motion.
  AnimationDriver::shared().setReducedMotion(true);
  auto reduced = makeTour(true);
  EXPECT_EQ(reduced->scenes()[0]->flag(), 1);
  EXPECT_FALSE(reduced->loops()[0]->isLooping());
  AnimationDriver::shared().setReducedMotion(false);
}

// look() gives the numbers of a picture for a flag without making a widget. The two ends are
// compared exactly, not nearly, because a resting scene shows just these values.
TEST(TourScenes, BeforeAndAfter) {
  const auto p0 = PanelScene::look(0), p1 = PanelScene::look(1);
  EXPECT_EQ(std::tuple(p0.panelScale, p0.panelOpacity, p0.keyFill, p0.keyScale), std::tuple(0.6, 0.0, 0.06, 1.0));
  EXPECT_EQ(std::tuple(p1.panelScale, p1.panelOpacity, p1.keyFill, p1.keyScale), std::tuple(1.0, 1.0, 0.15, 1.1));
  EXPECT_EQ(PanelScene::barWidths, (std::array<double, 3>{70, 46, 88}));

  EXPECT_EQ(DeskScene::look(0).displayOffset, QPointF(60, -40));
  EXPECT_EQ(DeskScene::look(1).displayOffset, QPointF(0, 0));
  EXPECT_EQ(DeskScene::look(0).handOffset, QPointF(40, -10));
  EXPECT_EQ(DeskScene::look(1).handOffset, QPointF(-20, 30));
  // The hand holds the display: the same place on it in both pictures and between them.
  for (const double t : {0.0, 0.37, 1.0}) {
    DeskScene desk(t);
    // Between the pictures the display moves from (60, -40) to (0, 0) and the hand from (40, -10)
    // to (-20, 30). Both cover (-60, 40), so their distance stays the same; a change to one offset
    // needs the same change to the other.
    const QPointF onDisplay = desk.handCentre() - desk.drawnDisplay().topRight();
    EXPECT_NEAR(onDisplay.x(), -30, 1e-9) << t;
    EXPECT_NEAR(onDisplay.y(), 40, 1e-9) << t;
  }

  SlidersScene sliders(0);
  EXPECT_EQ(sliders.width(), 300) << "always 300 wide";
  EXPECT_EQ(sliders.track(0).width(), 274);
  // The shares of the track that are filled in the two pictures. The first row grows from 274 ×
  // 0.35 = 95.9 to 274 × 0.8 = 219.2 while the other two shrink, so the rows do not all move the
  // same way.
  const std::array<double, 3> low{0.35, 0.7, 0.6}, high{0.8, 0.55, 0.4};
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(sliders.fill(row).width(), 274 * low[std::size_t(row)], 1e-9);
  sliders.setFlag(1);
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(sliders.fill(row).width(), 274 * high[std::size_t(row)], 1e-9);
  EXPECT_EQ(SlidersScene::look(0).chosenChip, 0);
  EXPECT_EQ(SlidersScene::look(1).chosenChip, 1);

  const auto r0 = RememberScene::look(0), r1 = RememberScene::look(1);
  // The display is only dimmed in the first picture, while the star, the badge and the whole link
  // are absent from it.
  EXPECT_EQ(std::tuple(r0.displayOpacity, r0.starOpacity, r0.badgeOpacity, r0.wholeLink), std::tuple(0.35, 0.0, 0.0, 0.0));
  EXPECT_EQ(std::tuple(r1.displayOpacity, r1.starOpacity, r1.badgeOpacity, r1.wholeLink), std::tuple(1.0, 1.0, 1.0, 1.0));

  const auto s0 = PresetsScene::look(0), s1 = PresetsScene::look(1);
  EXPECT_EQ(std::tuple(s0.workOn, s0.boltYellow, s0.boltScale), std::tuple(0.0, 0.0, 1.0));
  EXPECT_EQ(std::tuple(s1.workOn, s1.boltYellow, s1.boltScale), std::tuple(1.0, 1.0, 1.3));

  ScreenArt art(130, 82, QStringLiteral("laptopcomputer"));
  EXPECT_EQ(art.size(), QSize(130, 82));
}

// There is no expectation on the pixels here: each scene is rendered at both rests, and the flag
// in the name keeps the two apart.
TEST(TourScenes, RenderBothPictures) {
  for (const int flag : {0, 1}) {
    PanelScene panel(flag);
    panel.resize(560, 250);
    renderViews(panel, QStringLiteral("tour-scene-panel-%1").arg(flag));
    DeskScene desk(flag);
    renderViews(desk, QStringLiteral("tour-scene-desk-%1").arg(flag));
    SlidersScene sliders(flag);
    renderViews(sliders, QStringLiteral("tour-scene-sliders-%1").arg(flag));
    RememberScene remember(flag);
    renderViews(remember, QStringLiteral("tour-scene-remember-%1").arg(flag));
    PresetsScene presets(flag);
    renderViews(presets, QStringLiteral("tour-scene-presets-%1").arg(flag));
  }
}

// Every scene, each in a picture different from both of its ends.
std::vector<std::unique_ptr<TourScene>> everyScene(double flag) {
  // The order is the same on each call, so two lists made with different flags can be compared
  // index by index. The panel scene is the only one given a size here.
  std::vector<std::unique_ptr<TourScene>> scenes;
  scenes.push_back(std::make_unique<PanelScene>(flag));
  scenes.back()->resize(560, 250);
  scenes.push_back(std::make_unique<DeskScene>(flag));
  scenes.push_back(std::make_unique<SlidersScene>(flag));
  scenes.push_back(std::make_unique<RememberScene>(flag));
  scenes.push_back(std::make_unique<PresetsScene>(flag));
  return scenes;
}

// What does not move is drawn once: frames of the loop leave the still picture as it is, and a
// new palette or size makes it again.
TEST(TourScenes, StillPictureIsMadeOnceAndAgainForANewPaletteOrSize) {
  for (const auto& scene : everyScene(0)) {
    const char* name = scene->metaObject()->className();
    renderWidget(*scene, 1);
    // The count is taken after the first rendering and later checks are relative to it, so a scene
    // may need more than one build at the start.
    const int made = scene->stillBuilds();
    EXPECT_GE(made, 1) << name;
    for (const double flag : {0.2, 0.5, 0.9, 1.0, 0.4}) {
      scene->setFlag(flag);
      // For a shown widget repaint() draws at once, whereas update() would queue and merge the
      // frames, and the counter would be read before they were drawn.
      scene->repaint();
    }
    EXPECT_EQ(scene->stillBuilds(), made) << name << ": made again for a frame";
    renderWidget(*scene, 1, RenderAppearance::dark);
    EXPECT_EQ(scene->stillBuilds(), made + 1) << name << ": not made again for the dark palette";
    // A scene may have fixed limits, as the sliders with their width of 300 do, and those would
    // clamp the resize and leave the size unchanged. They are lifted first.
    scene->setMinimumSize(0, 0);
    scene->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    scene->resize(scene->size() + QSize(10, 6));
    scene->repaint();
    // The count is cumulative: one build for the dark palette and one for the new size.
    EXPECT_EQ(scene->stillBuilds(), made + 2) << name << ": not made again for a new size";
  }
}

// What moves is drawn from pictures made for the two rests (the control panel and its key cap,
// the display and the hand, the fading pieces): a loop's frames move, scale and fade them and
// make none, loop after loop; a new palette or ratio makes them again.
TEST(TourScenes, PiecesAreMadeForTheirRestsAndNotForEachFrame) {
  for (const auto& scene : everyScene(0)) {
    const char* name = scene->metaObject()->className();
    renderWidget(*scene, 1);
    // The flags go up and back down like a loop, with 1.04 standing for a spring that overshoots
    // its end. A piece keyed on the exact flag would be made again at the steps between.
    const auto loop = [&] {
      for (const double flag : {0.0, 0.1, 0.3, 0.6, 0.9, 1.0, 1.04, 1.0, 0.7, 0.2, 0.0}) {
        scene->setFlag(flag);
        scene->repaint();
      }
    };
    // The first pass may make pieces as they are first needed. Only after it is the count taken,
    // and the two passes that follow must add nothing.
    loop();
    const int made = scene->pieceBuilds();
    if (made == 0) continue;  // draws what moves as shapes
    loop();
    loop();
    EXPECT_EQ(scene->pieceBuilds(), made) << name << ": made again for a frame of the loop";
    renderWidget(*scene, 1, RenderAppearance::dark);
    // More, not exactly one more: how many pieces are made again depends on the scene.
    EXPECT_GT(scene->pieceBuilds(), made) << name << ": the dark palette shows the light one's pictures";
    const int dark = scene->pieceBuilds();
    // The palette stays dark, so the ratio is the only change that can cause these builds.
    renderWidget(*scene, 2, RenderAppearance::dark);
    EXPECT_GT(scene->pieceBuilds(), dark) << name << ": a sharper screen shows the pictures of the other";
  }
  // A fresh scene, so that the count covers a single pass in one palette at one ratio. The limit
  // is four pieces with two pictures each, 4 × 2 = 8.
  PanelScene panel(0);
  panel.resize(560, 250);
  renderWidget(panel, 1);
  for (const double flag : {0.0, 0.1, 0.3, 0.6, 0.9, 1.0, 1.04, 1.0, 0.7, 0.2, 0.0}) {
    panel.setFlag(flag);
    panel.repaint();
  }
  // The sun in its two colours, the panel open and one between, the key cap's capsule and keys
  // each at their two sizes.
  EXPECT_LE(panel.pieceBuilds(), 8) << "pictures made between the rests";
}

// A change of the flag repaints only the part what moves covers before and after it: every pixel
// that differs between the two pictures lies in it, and for most scenes it is well short of the
// whole scene.
TEST(TourScenes, AChangeOfFlagRepaintsWhereWhatMovesWasOrIs) {
  // A full change, a partial one and one that runs backwards, since the area must hold in either
  // direction.
  const std::pair<double, double> changes[] = {{0, 1}, {0.3, 0.7}, {1, 0.15}};
  for (const auto& [from, to] : changes) {
    auto before = everyScene(from);
    auto after = everyScene(to);
    for (std::size_t i = 0; i < before.size(); ++i) {
      TourScene& scene = *before[i];
      const char* name = scene.metaObject()->className();
      for (const double ratio : {1.0, 2.0}) {
        // Both pictures are brought to one pixel format, so that equal colours compare as equal
        // values.
        const QImage was = renderWidget(scene, ratio).convertToFormat(QImage::Format_ARGB32);
        const QImage is = renderWidget(*after[i], ratio).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(was.size(), is.size()) << name;
        // Both areas are needed: the old place has to be cleared and the new one drawn. Leaving
        // out either would leave traces on the screen.
        const QRegion area = scene.movingArea(from) | scene.movingArea(to);
        int changed = 0, outside = 0;
        for (int y = 0; y < was.height(); ++y)
          for (int x = 0; x < was.width(); ++x) {
            if (was.pixel(x, y) == is.pixel(x, y)) continue;
            ++changed;
            // The area is in widget coordinates and the image in device pixels, so the position is
            // divided by the ratio: at 2, pixel 301 belongs to coordinate 150. The comparison adds
            // 1 for each changed pixel that lies outside.
            outside += !area.contains(QPoint(int(x / ratio), int(y / ratio)));
          }
        // Without this a scene that did not change at all would pass the next check with nothing
        // compared.
        EXPECT_GT(changed, 0) << name << " " << from << "→" << to;
        EXPECT_EQ(outside, 0) << name << " " << from << "→" << to << " at " << ratio << "×: changed outside what moves";
      }
      double covered = 0;
      // The rectangles of a QRegion do not overlap, so their areas can simply be added up.
      for (const QRect& part : scene.movingArea(0) | scene.movingArea(1)) covered += part.width() * part.height();
      const double share = covered / (scene.width() * scene.height());
      // The remember scene is exempt from the limit; the others must keep what moves below 60% of
      // their area, or the partial repaint would save little.
      if (!qobject_cast<RememberScene*>(&scene)) {
        EXPECT_LT(share, 0.6) << name << " repaints nearly all of itself";
      }
    }
  }
}

TEST_F(WelcomeTourTest, RenderEveryStepStill) {
  auto tour = makeTour(false);
  for (const Step step : WelcomeTourContent::allSteps) {
    tour->go(step);
    // The names count from 1, as the dots do for the user.
    renderViews(*tour, QStringLiteral("welcome-tour-%1").arg(int(step) + 1));
  }
}

}  // namespace
}  // namespace tarnivox::testing
