// The virtual-screen views: the illustrations' phase loop on the animation clock, the four-step
// onboarding driven with keys and the pointer, the section's form, question and unsupported
// state, and renders of every look.
#include <chrono>
#include <optional>

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Controls/TransitionBox.hpp"
#include "Features/VirtualScreens/SizeScene.hpp"
#include "Features/VirtualScreens/VirtualScreenScene.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Features/VirtualScreens/VirtualScreensOnboarding.hpp"
#include "Features/VirtualScreens/VirtualScreensSection.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using Kind = VirtualScreenScene::Kind;
using Step = VirtualScreensOnboarding::Step;

// Keeps reduced motion on for a scope, also when an ASSERT leaves the test early. The destructor
// switches the shared flag off instead of restoring an earlier value, so two of these must not be
// nested: the end of the inner one would end the outer one too.
class ScopedReducedMotion {
 public:
  ScopedReducedMotion() { AnimationDriver::shared().setReducedMotion(true); }
  ~ScopedReducedMotion() { AnimationDriver::shared().setReducedMotion(false); }
};

using testing::onScreen;

// The model refers to the bridge and the bridge to the desk, so they are declared in the opposite
// order of their destruction. The bridge and the model are held by pointer because unsupported()
// has to build both again.
class VirtualScreenViews : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  DeskState desk{DeskFile::builtIn("/tmp")};
  std::unique_ptr<CGVirtualDisplayBridge> bridge = std::make_unique<CGVirtualDisplayBridge>(desk);
  MemorySettingsStore defaults;
  std::unique_ptr<VirtualScreensModel> model = std::make_unique<VirtualScreensModel>(*bridge, defaults);

  // Rebuilds the chain on a desk that lacks virtual displays. The old model goes first, since it
  // refers to the bridge about to be replaced. A section built earlier would still point to the
  // old model, so this may only be called while no section is alive.
  void unsupported() {
    desk.setMissing("CGVirtualDisplay");
    model.reset();
    bridge = std::make_unique<CGVirtualDisplayBridge>(desk);
    model = std::make_unique<VirtualScreensModel>(*bridge, defaults);
  }
  // Moves the clock in ticks of 10 ms, so that waits and motions following one another each get
  // their frames. A total between ticks is rounded up: 25 ms takes three ticks, 30 ms in all.
  void step(Duration total) {
    for (Duration passed{}; passed < total; passed += 10ms) clock.advance(10ms);
  }
};

// --- Illustrations ---

TEST_F(VirtualScreenViews, ScenesStandStillAtPhaseTwoWithoutAnimationOrWithReducedMotion) {
  // Two ways to the same still picture: with `reduced` false the scene is built not animating,
  // with true it is built animating while the reduced motion setting holds it back.
  for (const Kind kind : {Kind::ghost, Kind::lost}) {
    for (const bool reduced : {false, true}) {
      SCOPED_TRACE(std::to_string(int(kind)) + (reduced ? " reduced motion" : " not animating"));
      // Declared before the scene, so the setting is on when the scene is built and goes off only
      // after the scene is destroyed.
      std::optional<ScopedReducedMotion> reduce;
      if (reduced) reduce.emplace();
      std::unique_ptr<VirtualScreenScene> scene(onScreen(new VirtualScreenScene(kind, reduced), QSize(400, 150)));
      for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(scene->isLooping());
        EXPECT_EQ(scene->phase(), 2);
        EXPECT_EQ(scene->shown(), VirtualScreenScene::layout(kind, 2));
        step(2s);
      }
    }
  }
}

TEST_F(VirtualScreenViews, TheLoopStepsThroughItsPhasesAfterTheirDelaysAndStopsWhenHidden) {
  std::unique_ptr<VirtualScreenScene> scene(onScreen(new VirtualScreenScene(Kind::ghost, true), QSize(400, 150)));
  EXPECT_TRUE(scene->isLooping());
  const auto at = [](int phase) { return VirtualScreenScene::layout(Kind::ghost, phase); };
  // The loop begins at phase 0, unlike a still scene, which stands at phase 2.
  EXPECT_EQ(scene->shown(), at(0));
  step(590ms);  // still waiting before phase 1
  EXPECT_EQ(scene->shown(), at(0));
  // In every moment of the loop the pointer keeps to the window: 6 right of its centre, 8 above.
  for (int tick = 0; tick < 1000; ++tick) {
    step(10ms);
    const auto now = scene->shown();
    ASSERT_NEAR(now.pointer.x(), now.window.x() + 6, 1e-9);
    ASSERT_NEAR(now.pointer.y(), now.window.y() - 8, 1e-9);
    ASSERT_DOUBLE_EQ(now.pointerOpacity, now.windowOpacity);
  }
  // Ten seconds in, the loop has gone round at least once (about 7 s a round).
  EXPECT_TRUE(scene->isLooping());
  scene->hide();
  EXPECT_FALSE(scene->isLooping());
  // Hiding freezes the picture wherever the loop happened to be, so the reference is taken after
  // the hide, and five more seconds must not change it.
  const auto still = scene->shown();
  step(5s);
  EXPECT_EQ(scene->shown(), still);
  scene->show();
  EXPECT_TRUE(scene->isLooping());
  // Showing the scene again starts the loop from the beginning instead of going on from the frozen
  // picture.
  EXPECT_EQ(scene->shown(), at(0));
}

TEST_F(VirtualScreenViews, AMinimisedWindowStopsTheLoopWithNothingLeftOnTheClockAndRestoringStartsItAgain) {
  for (const Kind kind : {Kind::ghost, Kind::lost}) {
    SCOPED_TRACE(int(kind));
    std::unique_ptr<VirtualScreenScene> scene(onScreen(new VirtualScreenScene(kind, true), QSize(400, 150)));
    step(1500ms);  // in the first motion
    ASSERT_TRUE(scene->isLooping());
    // Minimising does not hide the widget in Qt's sense, as isVisible() stays true, so the scene
    // has to react to the window state as well.
    scene->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(scene->isLooping());
    EXPECT_EQ(clock.pendingCount(), 0u) << "neither a wait nor a frame is left for a picture nobody sees";
    // Minimised, the scene goes to the still phase 2, where a hidden one keeps its last picture.
    EXPECT_EQ(scene->shown(), VirtualScreenScene::layout(kind, 2));
    scene->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(scene->isLooping());
    EXPECT_EQ(scene->shown(), VirtualScreenScene::layout(kind, 0));
  }
}

// One round of a scene's loop: each phase's wait and motion.
Duration round(Kind kind) {
  // Waits are already in the clock's unit, but a motion gives its length as a number of seconds,
  // hence the conversion before adding.
  Duration total{};
  for (int phase = 0; phase < VirtualScreenScene::phaseCount; ++phase)
    total += VirtualScreenScene::delay(kind, phase) +
             std::chrono::duration_cast<Duration>(
                 std::chrono::duration<double>(VirtualScreenScene::motion(kind, phase).duration()));
  return total;
}

TEST_F(VirtualScreenViews, FramesDrawPicturesMadeOnceNotOnePerFrame) {
  for (const Kind kind : {Kind::ghost, Kind::lost}) {
    SCOPED_TRACE(int(kind));
    std::unique_ptr<VirtualScreenScene> scene(onScreen(new VirtualScreenScene(kind, true), QSize(400, 150)));
    int frames = 0;
    // Plays one whole round at 40 ms a frame. Each grab() forces a paint, so pictures are built
    // just as they would be for frames on screen.
    const auto drawRound = [&] {
      for (Duration passed{}; passed < round(kind); passed += 40ms) {
        clock.advance(40ms);
        (void)scene->grab();
        ++frames;
      }
    };
    drawRound();
    // Taken after one round, when the loop has been through all its states; two more rounds follow
    // to show whether the number still grows.
    const int firstRound = scene->ghostBuilds();
    drawRound();
    drawRound();
    EXPECT_EQ(scene->artBuilds(), 1) << "the still pieces are made once";
    EXPECT_EQ(scene->backdropBuilds(), 1);
    if (kind == Kind::ghost) {
      // Clear, the invisible screen is a picture for each scale it rests at: 0.85 and 1.
      EXPECT_EQ(firstRound, 2);
      // The same count after three rounds as after one: the pictures of the first round are used
      // again.
      EXPECT_EQ(scene->ghostBuilds(), 2);
    } else {
      // Blurred, one for each quarter step of its blur up to 6 (and a spring's overshoot),
      // however many rounds go by; clear, one at scale 1.
      EXPECT_LE(scene->ghostBuilds(), 1 + 7 * 4);
      // Guards against one picture per frame. A lost round takes about 6.6 s, some 166 frames of
      // 40 ms, so three rounds give about 500 frames, well above ten times the limit of 29
      // pictures.
      EXPECT_GT(frames, 10 * scene->ghostBuilds());
    }
  }
}

TEST_F(VirtualScreenViews, TheLostSceneReachesEachPhaseAfterItsDelayAndMotion) {
  std::unique_ptr<VirtualScreenScene> scene(onScreen(new VirtualScreenScene(Kind::lost, true), QSize(400, 150)));
  const auto at = [](int phase) { return VirtualScreenScene::layout(Kind::lost, phase); };
  // Compares within tolerances, because a sample taken shortly after a motion need not hit the
  // exact end values of the layout.
  const auto near = [](const VirtualScreenScene::Layout& a, const VirtualScreenScene::Layout& b) {
    return std::abs(a.ghostOpacity - b.ghostOpacity) < 0.01 && std::abs(a.ghostBlur - b.ghostBlur) < 0.05 &&
           std::abs(a.window.x() - b.window.x()) < 0.5 && std::abs(a.pointer.x() - b.pointer.x()) < 0.5;
  };
  step(800ms + 1200ms + 20ms);  // delay and ease of phase 1
  EXPECT_TRUE(near(scene->shown(), at(1)));
  // The spring starts 600 ms into this step and rests about 1330 ms later, at 1930 of the 2000 ms.
  // The sample thus falls into the 2200 ms wait that follows, while the scene stands at phase 2.
  step(600ms + 1400ms);  // delay and the spring of phase 2 (settled in about 1.33 s)
  EXPECT_TRUE(near(scene->shown(), at(2)));
  // About 90 ms of the 2200 ms wait have already gone, so this ends roughly 110 ms after the last
  // motion. That is still inside the 800 ms wait before phase 1 of the next round.
  step(2200ms + 500ms + 20ms);  // back to phase 0
  EXPECT_TRUE(near(scene->shown(), at(0)));
}

TEST_F(VirtualScreenViews, RendersTheScenesAtEachPhase) {
  for (const Kind kind : {Kind::ghost, Kind::lost})
    for (int phase = 0; phase < 3; ++phase) {
      // atPhase() gives a scene fixed at one phase, so the render needs no clock and must match
      // that phase's layout exactly.
      std::unique_ptr<VirtualScreenScene> scene(VirtualScreenScene::atPhase(kind, phase));
      scene->resize(408, 150);
      const auto name = QStringLiteral("virtual-screen-%1-phase-%2")
                            .arg(kind == Kind::ghost ? QStringLiteral("ghost") : QStringLiteral("lost"))
                            .arg(phase);
      const QImage image = testing::renderViews(*scene, name);
      EXPECT_FALSE(image.isNull());
      EXPECT_EQ(scene->shown(), VirtualScreenScene::layout(kind, phase));
    }
}

// --- Onboarding ---

TEST_F(VirtualScreenViews, ReturnWalksTheStepsAndCreatesTheSelectedSizeNotTheHoveredOne) {
  int closed = 0;
  int customs = 0;
  std::unique_ptr<VirtualScreensOnboarding> onboarding(onScreen(
      new VirtualScreensOnboarding(*model, true, [&] { ++customs; }, {}, [&] { ++closed; }),
      VirtualScreensOnboarding::fixedSize));
  // Key events should meet the onboarding as the active window with the focus, as they would for a
  // user.
  QApplication::setActiveWindow(onboarding.get());
  onboarding->setFocus();
  // The onboarding opens on the first page, so three presses lead through the other three. None of
  // them may create a screen; that is left to a further press on the last page.
  for (const Step expected : {Step::why, Step::lost, Step::size}) {
    QTest::keyClick(onboarding.get(), Qt::Key_Return);
    EXPECT_EQ(onboarding->step(), expected);
  }
  EXPECT_TRUE(model->screens().empty());

  // The pointer rests on the 3840×2160 chip; 2560×1440 stays selected.
  auto chips = onboarding->findChildren<PanelChip*>();
  const auto chip = std::find_if(chips.begin(), chips.end(), [](auto* c) { return c->text() == "3840×2160 HiDPI"; });
  ASSERT_NE(chip, chips.end());
  // The hover is made by sending the chip an enter event, so no real pointer has to move and the
  // result does not depend on where it is.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(*chip, &enter);
  EXPECT_EQ(onboarding->sizeScene().preset(), (SizeScene::Preset{3840, 2160, true}));
  step(2s);
  // The preview of 3840×2160 is 180 wide, and its height follows from the ratio: 180 × 2160 / 3840
  // = 101.25.
  EXPECT_EQ(onboarding->sizeScene().shownSize(), QSizeF(180, 101.25));
  // Hovering changes the preview but not the selection, and the selection is what the next Return
  // creates.
  EXPECT_EQ(onboarding->selected(), (SizeScene::Preset{2560, 1440, true}));

  QTest::keyClick(onboarding.get(), Qt::Key_Return);
  ASSERT_EQ(model->screens().size(), 1u);
  EXPECT_EQ(model->screens().front().width(), 2560);
  EXPECT_EQ(model->screens().front().height(), 1440);
  EXPECT_TRUE(model->screens().front().hiDPI());
  // Creating closes the onboarding exactly once and does not open the custom form.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(customs, 0);
}

// Moving between neighbouring chips can report the new chip's enter before the old one's leave.
// The late leave must not take away the newer preview.
TEST_F(VirtualScreenViews, LeavingAChipThatIsNoLongerHoveredKeepsTheNewerPreview) {
  std::unique_ptr<VirtualScreensOnboarding> onboarding(onScreen(
      new VirtualScreensOnboarding(*model, false, [] {}, {}, [] {}), VirtualScreensOnboarding::fixedSize));
  // go() takes an offset and not a page number: from the first page, 3 leads to the last.
  onboarding->go(3);
  const auto& presets = VirtualScreensOnboarding::presets;
  onboarding->hover(presets[0]);
  onboarding->hover(presets[2]);
  // The first chip is no longer the hovered one, so this leave changes nothing.
  onboarding->leave(presets[0]);
  EXPECT_EQ(onboarding->sizeScene().preset(), presets[2]);
  EXPECT_EQ(onboarding->sizeScene().shownSize(), QSizeF(180, 101.25));  // at once: no motion
  onboarding->leave(presets[2]);
  // Leaving the chip that is hovered brings the preview back to the selected size, the second
  // preset.
  EXPECT_EQ(onboarding->sizeScene().preset(), presets[1]);
  onboarding->go(1);  // beyond the last step: ignored
  EXPECT_EQ(onboarding->step(), Step::size);
  // From the last page, index 3, this would lead to index -1. A step out of range is ignored, not
  // cut to the first page.
  onboarding->go(-4);
  EXPECT_EQ(onboarding->step(), Step::size);
}

// The digits are compared as pictures with a reference text that is told to roll upwards. Both
// change at the same clock time and are drawn after the same 60 ms, so equal pictures mean the
// same direction and the same spring.
TEST_F(VirtualScreenViews, ThePreviewsDigitsRollUpwardsWithTheSizeSpringAndChangeAtOnceWithoutMotion) {
  const auto sizeOf = [](const SizeScene::Preset& preset) {
    return QStringLiteral("%1×%2").arg(preset.width).arg(preset.height);
  };
  for (const bool animates : {true, false}) {
    SCOPED_TRACE(animates);
    std::unique_ptr<VirtualScreensOnboarding> onboarding(onScreen(
        new VirtualScreensOnboarding(*model, animates, [] {}, {}, [] {}), VirtualScreensOnboarding::fixedSize));
    onboarding->go(3);
    step(2s);
    auto& text = onboarding->sizeScene().sizeText();
    EXPECT_EQ(text.text(), "2560×1440");
    // To a larger size and then to a smaller one: both times the digits roll as when counting up.
    QString before = text.text();
    for (const auto& preset : {VirtualScreensOnboarding::presets[2], VirtualScreensOnboarding::presets[0]}) {
      // The reference needs the size, font and motion of the preview's text, since a difference in
      // any of them would change the pixels. It starts from the old size, set without a roll.
      std::unique_ptr<NumericText> upwards(onScreen(new NumericText, text.size()));
      upwards->setFont(text.font());
      upwards->setMotion(Motion::spring(0.45, 0.75));
      upwards->setText(before, 0);
      onboarding->hover(preset);
      // Follows hover() with no tick between, so both changes start at the same moment. The 1 asks
      // for upward rolling even when the new size is the smaller one.
      upwards->setText(sizeOf(preset), 1);
      EXPECT_EQ(text.text(), sizeOf(preset));
      step(60ms);
      const QImage now = testing::renderWidget(text, 1);
      if (animates) {
        EXPECT_EQ(now, testing::renderWidget(*upwards, 1));
        // The preview's frame is still on its way as well, so digits and size move together.
        EXPECT_NE(onboarding->sizeScene().shownSize(), SizeScene::previewSize(preset));
      } else {
        EXPECT_EQ(onboarding->sizeScene().shownSize(), SizeScene::previewSize(preset));
      }
      step(2s);
      // At rest, and without motion at once, it is the new size standing still.
      if (animates) EXPECT_NE(now, testing::renderWidget(text, 1));
      else EXPECT_EQ(now, testing::renderWidget(text, 1));
      // Once settled, the two must agree in both modes; this also shows that the reference was set
      // up like the preview's text.
      EXPECT_EQ(testing::renderWidget(text, 1), testing::renderWidget(*upwards, 1));
      // The next preset starts from this size, and so must the new reference.
      before = sizeOf(preset);
    }
  }
}

TEST_F(VirtualScreenViews, WithoutMotionTheOnboardingScenesStandStill) {
  std::unique_ptr<VirtualScreensOnboarding> onboarding(onScreen(
      new VirtualScreensOnboarding(*model, false, [] {}, {}, [] {}), VirtualScreensOnboarding::fixedSize));
  EXPECT_FALSE(onboarding->ghostScene().isLooping());
  EXPECT_EQ(onboarding->ghostScene().phase(), 2);
  // Set before the second onboarding is built: that one asks for animation, and the setting must
  // override the wish. The first was built without animation and needed no setting.
  ScopedReducedMotion reduced;
  std::unique_ptr<VirtualScreensOnboarding> animated(onScreen(
      new VirtualScreensOnboarding(*model, true, [] {}, {}, [] {}), VirtualScreensOnboarding::fixedSize));
  EXPECT_FALSE(animated->ghostScene().isLooping());
  // The lost scene is on the third page, so it is brought up before its stillness is checked.
  animated->go(2);
  EXPECT_FALSE(animated->lostScene().isLooping());
  EXPECT_EQ(animated->lostScene().shown(), VirtualScreenScene::layout(Kind::lost, 2));
}

// The page effects of the onboarding that are at work, and the blur of the page that goes.
std::vector<QGraphicsBlurEffect*> activeBlurs(QWidget& onboarding) {
  std::vector<QGraphicsBlurEffect*> active;
  // The effects stay attached between page changes and are merely disabled at rest, so existing is
  // not enough to count as active.
  for (auto* effect : onboarding.findChildren<QGraphicsBlurEffect*>(QStringLiteral("pageChange")))
    if (effect->isEnabled()) active.push_back(effect);
  return active;
}

TEST_F(VirtualScreenViews, AStepChangeBlursTheOldPageOutAndTheNewOneIn) {
  std::unique_ptr<VirtualScreensOnboarding> onboarding(onScreen(
      new VirtualScreensOnboarding(*model, true, [] {}, {}, [] {}), VirtualScreensOnboarding::fixedSize));
  // The widget that shows the outgoing page exists from the start and stays hidden until a page
  // change.
  auto* leaving = onboarding->findChild<QWidget*>(QStringLiteral("leavingPage"));
  ASSERT_NE(leaving, nullptr);
  EXPECT_TRUE(activeBlurs(*onboarding).empty());
  EXPECT_FALSE(leaving->isVisible());

  onboarding->go(1);
  // 40 ms into the change, both pages are still visibly under way.
  step(40ms);
  auto* going = qobject_cast<QGraphicsBlurEffect*>(leaving->graphicsEffect());
  ASSERT_NE(going, nullptr);
  EXPECT_TRUE(leaving->isVisible());
  // Exactly two effects work during a change, one on each page. The one that does not belong to
  // the leaving page must be the new page's.
  ASSERT_EQ(activeBlurs(*onboarding).size(), 2u);
  QGraphicsBlurEffect* coming = nullptr;
  for (auto* effect : activeBlurs(*onboarding))
    if (effect != going) coming = effect;
  ASSERT_NE(coming, nullptr);
  // Part way: the new page still blurred, the old one already blurred, the two adding up.
  EXPECT_GT(coming->blurRadius(), 0);
  EXPECT_LT(coming->blurRadius(), 10);
  EXPECT_GT(going->blurRadius(), 0);
  // One progress drives both blurs in opposite directions over a range of 10: if the new page is
  // down to 7, the old one is at 3.
  EXPECT_NEAR(coming->blurRadius() + going->blurRadius(), 10, 1e-9);
  const double early = coming->blurRadius();
  step(60ms);
  EXPECT_LT(coming->blurRadius(), early);

  step(2s);
  EXPECT_TRUE(activeBlurs(*onboarding).empty());
  // The effect object outlives the change, so its pointer can still be read, with the radius back
  // at 0.
  EXPECT_EQ(coming->blurRadius(), 0);
  EXPECT_FALSE(leaving->isVisible());

  ScopedReducedMotion reduced;
  // No tick follows: with reduced motion the new page must be in place when go() returns, with no
  // effect left at work.
  onboarding->go(1);
  EXPECT_TRUE(activeBlurs(*onboarding).empty());
  EXPECT_FALSE(leaving->isVisible());
  EXPECT_EQ(onboarding->step(), Step::lost);
}

TEST_F(VirtualScreenViews, AStepChangeShrinksTheOldPageAwayAndGrowsTheNewOneIntoPlace) {
  std::unique_ptr<VirtualScreensOnboarding> onboarding(onScreen(
      new VirtualScreensOnboarding(*model, true, [] {}, {}, [] {}), VirtualScreensOnboarding::fixedSize));
  auto* leaving = onboarding->findChild<QWidget*>(QStringLiteral("leavingPage"));
  ASSERT_NE(leaving, nullptr);
  // Reads the scale as a property by name, so the effect's own class need not be known here. If
  // the property were missing, this would give 0 and fail the checks against 0.9.
  const auto scaleOf = [](QGraphicsEffect* effect) { return effect->property("scale").toDouble(); };

  onboarding->go(1);
  step(40ms);
  QGraphicsEffect* going = leaving->graphicsEffect();
  ASSERT_EQ(activeBlurs(*onboarding).size(), 2u);
  QGraphicsEffect* coming = nullptr;
  for (auto* effect : activeBlurs(*onboarding))
    if (effect != going) coming = effect;
  ASSERT_NE(coming, nullptr);
  // Part way both pages are drawn smaller than they stand, the old one shrinking as the new grows.
  EXPECT_GT(scaleOf(coming), 0.9);
  EXPECT_LT(scaleOf(coming), 1);
  EXPECT_GT(scaleOf(going), 0.9);
  EXPECT_LT(scaleOf(going), 1);
  // Both scales run between 0.9 and 1 in opposite directions, so the sum stays at 1.9: a new page
  // at 0.93 meets an old one at 0.97.
  EXPECT_NEAR(scaleOf(coming) + scaleOf(going), 1.9, 1e-9);
  const double early = scaleOf(coming);
  step(60ms);
  EXPECT_GT(scaleOf(coming), early);
  testing::renderViews(*onboarding, QStringLiteral("virtual-screens-onboarding-page-change"));
  step(2s);
  EXPECT_EQ(scaleOf(coming), 1);

  // Without motion the new page stands at its full size at once.
  ScopedReducedMotion reduced;
  onboarding->go(1);
  // With reduced motion no effect is active, so activeBlurs() cannot lead to the new page's
  // effect. All page effects except the leaving one are checked instead.
  for (auto* effect : onboarding->findChildren<QGraphicsBlurEffect*>(QStringLiteral("pageChange")))
    if (effect != going) {
      EXPECT_EQ(scaleOf(effect), 1);
    }
  EXPECT_TRUE(activeBlurs(*onboarding).empty());
  EXPECT_FALSE(leaving->isVisible());
}

TEST_F(VirtualScreenViews, RendersTheFourOnboardingSteps) {
  // Built without being shown, so the size it would get on screen is set by hand before the
  // renders.
  std::unique_ptr<VirtualScreensOnboarding> onboarding(
      new VirtualScreensOnboarding(*model, false, [] {}, [] {}, [] {}));
  onboarding->resize(VirtualScreensOnboarding::fixedSize);
  const char* names[] = {"what", "why", "lost", "size"};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) onboarding->go(1);
    step(1s);  // the chips' own change of look
    testing::renderViews(*onboarding, QStringLiteral("virtual-screens-onboarding-%1").arg(names[i]));
  }
}

// --- Section ---

TEST_F(VirtualScreenViews, ClosingTheOnboardingInAnyWayMarksItSeenAndTheHeaderThenOffersTheMenu) {
  enum class Way { skip, outside, create };
  for (const Way way : {Way::skip, Way::outside, Way::create}) {
    SCOPED_TRACE(int(way));
    // The settings and the model are shared by the three rounds, so the mark and the screens of
    // the round before are cleared before a new section reads them.
    defaults.remove(VirtualScreensSection::onboardingSeenKey);
    // Goes over a copy, because remove() changes the list being walked.
    for (const auto& screen : std::vector(model->screens())) model->remove(screen.id());
    std::unique_ptr<VirtualScreensSection> section(onScreen(
        new VirtualScreensSection(model.get(), defaults, VirtualScreensSection::Style::panel), QSize(360, 120)));
    // isVisibleTo() asks whether the chip would show if the section did, so the answer does not
    // depend on the window's own state.
    ASSERT_TRUE(section->firstRunChip()->isVisibleTo(section.get()));
    ASSERT_FALSE(section->addMenuChip()->isVisibleTo(section.get()));
    QTest::mouseClick(section->firstRunChip(), Qt::LeftButton);
    ASSERT_NE(section->onboarding(), nullptr);
    auto* onboarding = section->onboarding();
    if (way == Way::skip) {
      // The skip button has no accessor, so it is found by its caption.
      QAbstractButton* skip = nullptr;
      for (auto* button : onboarding->findChildren<QAbstractButton*>())
        if (button->text() == "Пропустить") skip = button;
      ASSERT_NE(skip, nullptr);
      QTest::mouseClick(skip, Qt::LeftButton);
    } else if (way == Way::outside) {
      // Closes the window around the onboarding, with no button of the onboarding involved.
      onboarding->window()->close();
    } else {
      // From the first page to the last, where the default action creates the selected size.
      onboarding->go(3);
      onboarding->performDefault();
    }
    QApplication::processEvents();
    // Objects released with deleteLater() go only when control returns to an event loop, which
    // does not happen inside a test. Sending the deferred deletes by hand lets the section's
    // pointer be checked now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(section->onboarding(), nullptr);
    EXPECT_TRUE(defaults.boolValue(VirtualScreensSection::onboardingSeenKey));
    EXPECT_TRUE(section->addMenuChip()->isVisibleTo(section.get()));
    EXPECT_FALSE(section->firstRunChip()->isVisibleTo(section.get()));
  }
}

TEST_F(VirtualScreenViews, TheCustomFormStaysOpenOnAnOutOfRangeSizeAndClosesAfterACreation) {
  std::unique_ptr<VirtualScreensSection> section(onScreen(
      new VirtualScreensSection(model.get(), defaults, VirtualScreensSection::Style::page), QSize(420, 200)));
  EXPECT_FALSE(section->showsCustom());
  // The form opens with 2560 by 1600 and HiDPI on. The height is never edited in this test, so it
  // must turn up unchanged in the created screen.
  section->openCustom();
  EXPECT_EQ(section->widthField()->text(), "2560");
  EXPECT_EQ(section->heightField()->text(), "1600");
  EXPECT_TRUE(section->hiDPISwitch()->isChecked());
  // 500 lies below the lower limit of 640: the form must stay open with the error and create
  // nothing.
  section->widthField()->setText("500");
  QTest::mouseClick(section->customCreate(), Qt::LeftButton);
  EXPECT_TRUE(section->showsCustom());
  EXPECT_TRUE(section->errorLine()->isVisibleTo(section.get()));
  EXPECT_EQ(section->errorLine()->text(), "Размер вне диапазона 640…8192");
  EXPECT_TRUE(model->screens().empty());

  section->widthField()->setText("1024");
  QTest::mouseClick(section->customCreate(), Qt::LeftButton);
  EXPECT_FALSE(section->showsCustom());
  // A successful creation also takes away the error of the attempt before.
  EXPECT_FALSE(section->errorLine()->isVisibleTo(section.get()));
  ASSERT_EQ(model->screens().size(), 1u);
  EXPECT_EQ(model->screens().front().width(), 1024);
  EXPECT_EQ(model->screens().front().height(), 1600);
  section->openCustom();
  EXPECT_EQ(section->widthField()->text(), "1024");  // the entered values stay
}

TEST_F(VirtualScreenViews, DeletingAsksFirstAndOnlyTheDestructiveAnswerRemoves) {
  model->add(1920, 1080, false);
  std::unique_ptr<VirtualScreensSection> section(onScreen(
      new VirtualScreensSection(model.get(), defaults, VirtualScreensSection::Style::panel), QSize(420, 200)));
  QSignalSpy changes(model.get(), &VirtualScreensModel::screensChanged);
  // Runs one full question: press delete, check the texts, press the answer with the given
  // caption. Both answers share it, so they differ in nothing but that button. An ASSERT in here
  // leaves the lambda and not the test.
  const auto answer = [&](const QString& button) {
    auto* remove = section->findChild<PanelChip*>(QStringLiteral("deleteButton"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    // The click has already returned while the question is open, so it must be shown without
    // blocking; otherwise the test could not reach the line that answers it.
    auto* question = section->deleteQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Удалить «Виртуальный 1»?");
    EXPECT_EQ(question->informativeText(), "Экран исчезнет, а окна с него переедут на другой экран.");
    for (auto* candidate : question->buttons())
      if (candidate->text() == button) QTest::mouseClick(candidate, Qt::LeftButton);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The section must forget the question after either answer, so the next press can ask again.
    EXPECT_EQ(section->deleteQuestion(), nullptr);
  };
  answer(QStringLiteral("Отмена"));
  EXPECT_EQ(model->screens().size(), 1u);
  // Cancelling must not even announce a change, and the deletion below announces exactly one.
  EXPECT_EQ(changes.count(), 0);
  answer(QStringLiteral("Удалить"));
  EXPECT_TRUE(model->screens().empty());
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(VirtualScreenViews, WithoutVirtualDisplaysNoAddControlShowsAndTheCaptionDoes) {
  // Has to come before the sections are built, because it replaces the model they are given.
  unsupported();
  for (const auto style : {VirtualScreensSection::Style::panel, VirtualScreensSection::Style::page}) {
    std::unique_ptr<VirtualScreensSection> section(
        onScreen(new VirtualScreensSection(model.get(), defaults, style), QSize(420, 160)));
    EXPECT_TRUE(section->unsupportedCaption()->isVisibleTo(section.get()));
    EXPECT_EQ(section->unsupportedCaption()->text(), "Виртуальные экраны в этом сеансе недоступны");
    // Add controls are recognised by their plus symbol, so this covers them all without naming
    // each chip.
    for (auto* chip : section->findChildren<PanelChip*>())
      if (chip->symbol() == "plus") {
        EXPECT_FALSE(chip->isVisibleTo(section.get())) << chip->text().toStdString();
      }
    if (style == VirtualScreensSection::Style::panel) {
      EXPECT_TRUE(section->infoChip()->isVisibleTo(section.get()));
    }
  }
}

// The places of the listed screens, in layout order, and the row one of them holds.
std::vector<QWidget*> rowPlaces(VirtualScreensSection& section) {
  std::vector<QWidget*> places;
  // Looks at direct children only, since deeper widgets may not be places. isHidden() tells
  // whether a place itself was hidden, whatever its parents do.
  for (QWidget* place : section.findChildren<QWidget*>(QStringLiteral("screenRow"), Qt::FindDirectChildrenOnly))
    if (!place->isHidden()) places.push_back(place);
  // findChildren() does not follow the layout, and a place can be created in another order than it
  // is listed, so they are sorted by their position.
  std::sort(places.begin(), places.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  return places;
}
// The first direct child of a place, or null if it has none.
QWidget* rowIn(QWidget* place) { return place->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).value(0); }
// A place without an opacity effect, or with a disabled one, is drawn fully opaque and so counts
// as 1.
double fadeOf(QWidget* place) {
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(place->graphicsEffect());
  return fade && fade->isEnabled() ? fade->opacity() : 1;
}

TEST_F(VirtualScreenViews, RowsComeAndGoWithTheListSpring) {
  for (const auto style : {VirtualScreensSection::Style::panel, VirtualScreensSection::Style::page}) {
    SCOPED_TRACE(int(style));
    // The second style would otherwise start with the screen left by the first.
    for (const auto& screen : std::vector(model->screens())) model->remove(screen.id());
    model->add(1920, 1080, false);
    std::unique_ptr<VirtualScreensSection> section(
        onScreen(new VirtualScreensSection(model.get(), defaults, style), QSize(420, 300)));
    // What is listed when the section appears is simply there.
    ASSERT_EQ(rowPlaces(*section).size(), 1u);
    // The resting height of a single row, the measure for part-way and finished places below.
    const int full = rowPlaces(*section)[0]->height();
    ASSERT_GT(full, 0);
    EXPECT_EQ(fadeOf(rowPlaces(*section)[0]), 1);

    // A new screen's place opens under the first, the row coming down from its top edge and fading in.
    model->add(2560, 1440, true);
    step(100ms);
    // The clock only moves the animation; the layout follows through posted events, which must be
    // handled before positions and heights are read.
    QApplication::processEvents();
    auto places = rowPlaces(*section);
    ASSERT_EQ(places.size(), 2u);
    QWidget* entering = places[1];
    EXPECT_GT(entering->height(), 0);
    EXPECT_LT(entering->height(), full);
    // The row sits above its place's top edge and slides down to 0 as the place opens.
    EXPECT_LT(rowIn(entering)->y(), 0);
    EXPECT_GT(fadeOf(entering), 0);
    EXPECT_LT(fadeOf(entering), 1);
    step(2s);
    QApplication::processEvents();
    EXPECT_EQ(entering->height(), full);
    EXPECT_EQ(rowIn(entering)->y(), 0);
    EXPECT_EQ(fadeOf(entering), 1);

    // The first screen goes: its place closes where it stood, then the row is gone.
    model->remove(model->screens().front().id());
    step(100ms);
    QApplication::processEvents();
    places = rowPlaces(*section);
    // The model lists one screen now, but the section keeps the place of the removed one until its
    // closing has been played.
    ASSERT_EQ(places.size(), 2u);
    EXPECT_NE(places[0], entering);
    EXPECT_LT(places[0]->height(), full);
    EXPECT_LT(fadeOf(places[0]), 1);
    // The screen behind this row no longer exists, so its buttons must not take clicks while it
    // fades.
    EXPECT_TRUE(places[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    step(2s);
    QApplication::processEvents();
    places = rowPlaces(*section);
    ASSERT_EQ(places.size(), 1u);
    // The same widget as before: the remaining row moves up instead of being built anew.
    EXPECT_EQ(places[0], entering);
    EXPECT_EQ(places[0]->height(), full);
  }
}

// The clock is not advanced once: handling the posted layout events must be enough to reach each
// end state.
TEST_F(VirtualScreenViews, WithReducedMotionRowsComeAndGoAtOnce) {
  ScopedReducedMotion reduced;
  std::unique_ptr<VirtualScreensSection> section(onScreen(
      new VirtualScreensSection(model.get(), defaults, VirtualScreensSection::Style::panel), QSize(420, 300)));
  model->add(1920, 1080, false);
  QApplication::processEvents();
  auto places = rowPlaces(*section);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_GT(places[0]->height(), 0);
  EXPECT_EQ(rowIn(places[0])->y(), 0);
  EXPECT_EQ(fadeOf(places[0]), 1);
  model->remove(model->screens().front().id());
  QApplication::processEvents();
  EXPECT_TRUE(rowPlaces(*section).empty());
}

TEST_F(VirtualScreenViews, ThePagesEmptyRowAndAddMenuSwapWithTheListSpringOrAtOnceWithoutMotion) {
  for (const bool reducedMotion : {false, true}) {
    SCOPED_TRACE(reducedMotion);
    // Declared before the section, so the setting covers its whole life, including its
    // destruction.
    std::optional<ScopedReducedMotion> reduced;
    if (reducedMotion) reduced.emplace();
    for (const auto& screen : std::vector(model->screens())) model->remove(screen.id());
    std::unique_ptr<VirtualScreensSection> section(
        onScreen(new VirtualScreensSection(model.get(), defaults, VirtualScreensSection::Style::page), QSize(420, 300)));
    TransitionBox* empty = section->footerEmpty();
    TransitionBox* add = section->footerAdd();
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(add->isVisible());
    // Taken at rest, so that the part-way check can show the place really closing and not just
    // fading.
    const int emptyHeight = empty->height();
    ASSERT_GT(emptyHeight, 0);

    model->add(1920, 1080, false);
    if (!reducedMotion) {
      // Part way the empty row fades out as its place closes, while the add menu fades in.
      step(100ms);
      QApplication::processEvents();
      EXPECT_TRUE(empty->isVisible());
      EXPECT_GT(empty->reveal(), 0);
      EXPECT_LT(empty->reveal(), 1);
      EXPECT_LT(empty->height(), emptyHeight);
      EXPECT_TRUE(add->isVisible());
      EXPECT_GT(add->reveal(), 0);
      EXPECT_LT(add->reveal(), 1);
      testing::renderViews(*section, QStringLiteral("virtual-screens-page-footer-swap"));
      step(2s);
    }
    // Both modes meet here: one after the spring has played out, the other directly after add().
    // The same end state is asked of both.
    QApplication::processEvents();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(empty->reveal(), 0);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->reveal(), 1);
    // Fully revealed, the box takes exactly the height its content asks for, with nothing left cut
    // off by the transition.
    EXPECT_EQ(add->height(), add->content()->sizeHint().height());
  }
}

TEST_F(VirtualScreenViews, WithoutAModelTheSectionTakesNoSpace) {
  QWidget host;
  auto* section = new VirtualScreensSection(nullptr, defaults, VirtualScreensSection::Style::panel, {}, {}, &host);
  host.setAttribute(Qt::WA_DontShowOnScreen);
  // Showing a parent also shows its children, except those hidden explicitly. The section must
  // therefore have hidden itself when it was built without a model.
  host.show();
  EXPECT_FALSE(section->isVisible());
}

TEST_F(VirtualScreenViews, RendersThePanelAndPageLooks) {
  // The section lives only for one call, so none is left pointing to the model when unsupported()
  // replaces it further down.
  const auto render = [&](VirtualScreensSection::Style style, const QString& name) {
    VirtualScreensSection section(model.get(), defaults, style);
    const int width = 400;
    // A section whose height depends on its width gets the height for 400; otherwise its size hint
    // decides.
    section.resize(width, section.hasHeightForWidth() ? section.heightForWidth(width) : section.sizeHint().height());
    testing::renderViews(section, name);
  };
  render(VirtualScreensSection::Style::panel, "virtual-screens-panel-empty");
  render(VirtualScreensSection::Style::page, "virtual-screens-page-empty");
  model->add(2560, 1440, true);
  model->add(1920, 1080, false);
  // The rate is 60000 / 1001, the NTSC one, so the renders also show how a rate that is no whole
  // number looks in a row. It goes to the second screen, 1920×1080.
  model->setRefreshRate(59.94005994005994, model->screens()[1].id());
  render(VirtualScreensSection::Style::panel, "virtual-screens-panel-two");
  render(VirtualScreensSection::Style::page, "virtual-screens-page-two");
  unsupported();
  render(VirtualScreensSection::Style::panel, "virtual-screens-panel-unsupported");
  render(VirtualScreensSection::Style::page, "virtual-screens-page-unsupported");
}

}  // namespace
}  // namespace tarnivox
