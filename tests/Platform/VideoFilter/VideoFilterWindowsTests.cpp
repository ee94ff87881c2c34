/*
 * Checks the windows that show a filtered picture of a display: covers over a whole display, and
 * areas the user can drag and close. Covers follow from the requested displays, the passes and the
 * studio target together, while areas open and close one by one and report through the two
 * callbacks, which the fixture writes into `events` in order. Streams made elsewhere can be
 * attached to get the same passes. Frames are delivered by hand, and rendering tests drain the
 * stream's queue and process Qt events before they look at a picture.
 */
#include "Platform/VideoFilter/VideoFilterWindows.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// Display 1: 1920 × 1080 at the origin; display 2: a small one beside it, for pictures.
constexpr const char* desks = R"({"displays": [
  {"id": 1, "screenName": "Monitor", "main": true, "modes": [{"id": 1, "width": 1920, "height": 1080}]},
  {"id": 2, "origin": [1920, 0], "screenName": "Small", "modes": [{"id": 2, "width": 320, "height": 180}]}],
  "windows": [{"id": 501, "pid": 700, "app": "Notes", "frame": [1950, 20, 120, 90]}]})";

// A pass that is not the identity and is easy to recognise: without saturation, red and blue come
// out equal in each pixel.
VideoFilterPass graded() {
  VideoFilter filter;
  filter.saturation = 0;
  filter.contrast = 1.3;
  return VideoFilterPass(filter, nullptr, 1.0f);
}

struct Fixture : ::testing::Test {
  DeskState desk{DeskFile::parse(desks, "/tmp")};
  WindowServer server{desk};
  DeskScreenCapture capture{desk, server, FrameDelivery::byTests};
  VideoFilterWindows windows{server, capture};
  std::vector<std::string> events;

  Fixture() {
    windows.onFailure = [this](DisplayID d, const std::string& reason) {
      events.push_back("failure " + std::to_string(d) + ": " + reason);
    };
    windows.onAreaClosed = [this](DisplayID d) { events.push_back("area closed " + std::to_string(d)); };
  }
  // Runs while the members still exist, so queued Qt events are handled before the windows and the
  // desk go away.
  ~Fixture() override { QCoreApplication::processEvents(); }
};

TEST_F(Fixture, aCoverNeedsAPassThatChangesSomethingAndStaysOffTheStudioTarget) {
  // Asking for a cover only notes the display. The window appears once a pass that changes the
  // picture is set, and goes again while the display is the studio target.
  windows.cover({1});
  EXPECT_EQ(windows.coverOf(1), nullptr);  // no pass
  windows.setPasses({{1, VideoFilterPass(VideoFilter{}, nullptr, 1.0f)}});
  EXPECT_EQ(windows.coverOf(1), nullptr);  // identity
  windows.setPasses({{1, graded()}});
  auto* cover = windows.coverOf(1);
  ASSERT_NE(cover, nullptr);
  EXPECT_FALSE(cover->isArea());
  EXPECT_EQ(cover->frame(), Rect(0, 0, 1920, 1080));
  EXPECT_TRUE(cover->ignoresMouseEvents());
  EXPECT_EQ(cover->level(), 1001);
  EXPECT_TRUE(cover->isExcludedFromCapture());
  EXPECT_TRUE(cover->isOnScreen());
  ASSERT_NE(cover->stream(), nullptr);
  EXPECT_EQ(windows.attachedCount(), 1u);

  windows.setStudioTarget(1);
  EXPECT_EQ(windows.coverOf(1), nullptr);
  windows.setStudioTarget(std::nullopt);
  EXPECT_NE(windows.coverOf(1), nullptr);
  // Without capture access there are no covers.
  desk.modify([](Desk& live, auto&) { live.capture.access = false; });
  // Setting the same passes again makes the windows look at the capture access anew. The lost
  // cover is not reported as a failure.
  windows.setPasses({{1, graded()}});
  EXPECT_EQ(windows.coverOf(1), nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(Fixture, aCoverIsRebuiltWhenItsDisplayMoves) {
  windows.cover({2});
  windows.setPasses({{2, graded()}});
  auto* before = windows.coverOf(2);
  ASSERT_NE(before, nullptr);
  // With nothing changed the existing cover must stay, not be replaced by an equal one.
  windows.setPasses({{2, graded()}});
  EXPECT_EQ(windows.coverOf(2), before);
  // The desk is changed without a notice, so it is the next setPasses that finds the new origin.
  desk.modify([](Desk& live, auto&) { live.display(2)->origin = Point{1920, 100}; });
  windows.setPasses({{2, graded()}});
  ASSERT_NE(windows.coverOf(2), nullptr);
  EXPECT_EQ(windows.coverOf(2)->frame(), Rect(1920, 100, 320, 180));
}

TEST_F(Fixture, aNewAreaOpensInTheMiddleAndMovingItMovesItsSource) {
  windows.showArea(1);
  windows.showArea(1);
  auto* area = windows.areaOf(1);
  ASSERT_NE(area, nullptr);
  // Half the display in each direction, centred: (1920 - 960) / 2 = 480 and (1080 - 540) / 2 =
  // 270.
  EXPECT_EQ(area->contentRect(), Rect(480, 270, 960, 540));
  EXPECT_FALSE(area->ignoresMouseEvents());
  EXPECT_EQ(area->level(), 25);
  ASSERT_NE(area->stream(), nullptr);
  const auto before = area->stream()->captureStream().configuration();
  EXPECT_EQ(before.sourceRect, Rect(480, 270, 960, 540));

  // The press lands in the 28-point strip above the content, where the area can be dragged. Moving
  // 100 points to the right takes x from 480 to 580; the source rectangle follows, and the size of
  // the stream's picture stays as it was.
  QTest::mousePress(area, Qt::LeftButton, {}, QPoint(300, 10));
  QTest::mouseMove(area, QPoint(400, 10));
  QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(400, 10));
  EXPECT_EQ(area->contentRect(), Rect(580, 270, 960, 540));
  const auto after = area->stream()->captureStream().configuration();
  EXPECT_EQ(after.sourceRect, Rect(580, 270, 960, 540));
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);

  // Dragged far off the screen, it stays on it.
  QTest::mousePress(area, Qt::LeftButton, {}, QPoint(300, 10));
  QTest::mouseMove(area, QPoint(300 + 5000, 10));
  QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(300 + 5000, 10));
  // The drag would put the area thousands of points to the right; it is held with its right edge
  // on the display's, at 1920.
  EXPECT_EQ(area->frame().maxX(), 1920);

  windows.setAreaPassesClicks(true, 1);
  EXPECT_TRUE(area->ignoresMouseEvents());
  windows.closeArea(1);
  EXPECT_EQ(windows.areaOf(1), nullptr);
  EXPECT_TRUE(events.empty());  // closing on request calls nothing
}

TEST_F(Fixture, theUserClosingAnAreaReportsItOnce) {
  windows.showArea(1);
  auto* area = windows.areaOf(1);
  ASSERT_NE(area, nullptr);
  // The close button sits at the left end of the strip. Unlike closeArea, a click there is
  // reported.
  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(14, 14));
  EXPECT_EQ(windows.areaOf(1), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"area closed 1"});
}

TEST_F(Fixture, aFailingAreaReportsItsClosingThenTheFailure) {
  windows.showArea(2);
  auto* area = windows.areaOf(2);
  ASSERT_NE(area, nullptr);
  DeskCaptureStream::of(area->stream()->captureStream()).fail("The display went to sleep");
  desk.waitUntilIdle();
  QCoreApplication::processEvents();
  EXPECT_EQ(windows.areaOf(2), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"area closed 2", "failure 2: The display went to sleep"}));
}

TEST_F(Fixture, anAreaWithoutAScreenOrCaptureAccessFails) {
  // Display 9 is not on the desk, so no area opens and there is no closing to report. Without
  // capture access, below, the area is closed first and the failure follows.
  windows.showArea(9);
  EXPECT_EQ(events, std::vector<std::string>{"failure 9: no screen of its own"});
  events.clear();
  desk.modify([](Desk& live, auto&) { live.capture.access = false; });
  windows.showArea(2);
  EXPECT_EQ(windows.areaOf(2), nullptr);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "area closed 2");
  // rfind with position 0 tests for a prefix, which leaves the wording of the reason open.
  EXPECT_EQ(events[1].rfind("failure 2: ", 0), 0u);
}

TEST_F(Fixture, attachedStreamsFollowTheirDisplaysPassWithOrWithoutGeometry) {
  auto zoomed = graded();
  zoomed.filter.zoom = 2;
  auto layer = std::make_shared<FrameLayer>();
  // Index 1 is the second display listed, the small one with id 2.
  ShareableDisplay small = capture.shareableContent(true).displays.at(1);
  auto tile = DisplayStream::ofDisplay(capture, small, {}, layer, {});
  tile->captureStream().start();
  // The false leaves out the pass's geometry, so the zoom of 2 must not show while the grading
  // does.
  windows.attach(*tile, 2, false);
  const auto captured = DeskCaptureStream::of(tile->captureStream()).deliverFrame();
  ASSERT_NE(captured, nullptr);
  EXPECT_EQ(layer->contents(), captured);  // no pass yet: the identity
  windows.setPasses({{2, zoomed}});
  // No second frame is delivered: the new pass is applied to the one already captured.
  tile->captureStream().queue().drain();
  const auto shown = layer->contents();
  ASSERT_NE(shown, captured);
  // Grey everywhere, and not zoomed: the corner pixel stays the corner's.
  const auto* corner = shown->pixel(0, 0);
  EXPECT_EQ(corner[0], corner[2]);
  EXPECT_NE(corner[0], 0);
  // The tile goes without being detached by hand, and after the next setPasses it must no longer
  // be counted.
  tile.reset();
  windows.setPasses({{2, graded()}});
  EXPECT_EQ(windows.attachedCount(), 0u);
}

TEST_F(Fixture, rendersOfAGradedCoverAndAnArea) {
  windows.cover({2});
  windows.setPasses({{2, graded()}});
  auto* cover = windows.coverOf(2);
  ASSERT_NE(cover, nullptr);
  DeskCaptureStream::of(cover->stream()->captureStream()).deliverFrame();
  cover->stream()->captureStream().queue().drain();
  QCoreApplication::processEvents();
  const QImage coverImage = testing::renderViews(*cover, "filter-cover-graded");
  // The middle of the 320 × 180 cover.
  const QColor middle = testing::pixelAt(coverImage, 160, 90);
  EXPECT_EQ(middle.red(), middle.blue());  // no saturation left

  windows.showArea(2);
  auto* area = windows.areaOf(2);
  ASSERT_NE(area, nullptr);
  DeskCaptureStream::of(area->stream()->captureStream()).deliverFrame();
  area->stream()->captureStream().queue().drain();
  QCoreApplication::processEvents();
  testing::renderViews(*area, "filter-area");
}

}  // namespace
}  // namespace tarnivox

#include "Entities/Capture/WindowFrameText.hpp"

namespace tarnivox {
namespace {

TEST_F(Fixture, anAreaOpensWhereItWasLeftPulledOntoItsScreen) {
  MemorySettingsStore frames;
  // A second set of windows, this time with a settings store; the fixture's own has none. The
  // store is declared first so that it outlives them.
  VideoFilterWindows remembering(server, capture, &frames);
  remembering.showArea(1);
  auto* area = remembering.areaOf(1);
  ASSERT_NE(area, nullptr);
  QTest::mousePress(area, Qt::LeftButton, {}, QPoint(300, 10));
  QTest::mouseMove(area, QPoint(250, 60));
  QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(250, 60));
  // The drag moves by (-50, +50), from (480, 242) to (430, 292). The saved frame includes the
  // strip: 540 + 28 = 568. The key ends in the display's id.
  EXPECT_EQ(frames.stringValue("VideoFilter.1"), WindowFrameText::format(Rect(430, 292, 960, 568)));
  remembering.closeArea(1);
  remembering.showArea(1);
  ASSERT_NE(remembering.areaOf(1), nullptr);
  EXPECT_EQ(remembering.areaOf(1)->frame(), Rect(430, 292, 960, 568));
  remembering.closeArea(1);

  struct Case {
    const char* saved;
    Rect opened;
  };
  // 1700 + 400 passes 1920, so x becomes 1520, and 900 + 300 passes 1080, so y becomes 780. In the
  // last case the content starts at 270 and the strip above it puts the frame at 242.
  for (const auto& c : {Case{"1700 900 400 300", Rect(1520, 780, 400, 300)},  // partly off: pulled on
                        Case{"-50 -50 2500 1500", Rect(0, 0, 1920, 1080)},    // larger: shrunk
                        Case{"not a frame", Rect(480, 242, 960, 568)}}) {     // unreadable: the middle
    // Set while no area is open, because the saved frame is used when an area opens; each round
    // therefore ends with closeArea.
    frames.setValue("VideoFilter.1", c.saved);
    remembering.showArea(1);
    ASSERT_NE(remembering.areaOf(1), nullptr);
    EXPECT_EQ(remembering.areaOf(1)->frame(), c.opened) << c.saved;
    remembering.closeArea(1);
  }
}

}  // namespace
}  // namespace tarnivox
