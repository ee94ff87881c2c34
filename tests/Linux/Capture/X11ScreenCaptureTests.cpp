/*
 * Starts real capture streams on the shared X server, paints windows of known colours and checks
 * the pixels of the frames that come back. Frames arrive in their own time, so a test describes
 * the frame it needs to frameWhere and examines the one returned. Windows are placed in screen
 * coordinates, while frames count from the corner of the captured display or source rectangle, so
 * the numbers differ by that origin. Two tests also compare the stream's counters before and after
 * a change, to show how many rows were fetched. The server and its outputs last for the whole
 * suite, so the test that rearranges the outputs has to stay last.
 */
#include "Linux/Capture/X11ScreenCapture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <tuple>

#include "Linux/Capture/X11CaptureBands.hpp"
#include "X11CaptureFixture.hpp"

namespace tarnivox {
namespace {

using testing::ColourWindow;
using testing::eventually;
using testing::opaqueAt;
using testing::rgbAt;

// Written as 0xRRGGBB, the form rgbAt is compared with. None of them is 0, which lets the tables
// of points below use 0 for "anything but blue".
constexpr std::uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, magenta = 0xff00ff, yellow = 0xffff00;

class X11ScreenCaptureTest : public testing::X11CaptureFixture {};

// Places a window on DUMMY1 only and captures both displays, so that one stream proves the
// position and the other proves that nothing leaks across.
TEST_F(X11ScreenCaptureTest, aWindowShowsAtItsPixelsInItsOwnDisplaysFramesOnlyAndOpaque) {
  const auto left = displayAt(0), right = displayAt(640);
  ASSERT_TRUE(left && right);
  // Screen x 740 is x 100 in DUMMY1's frames, because that output starts at 640. The window
  // therefore covers 100 to 179 across and 50 to 109 down there; the points checked below lie just
  // inside and just outside these edges.
  ColourWindow window(display(), 640 + 100, 50, 80, 60, red);
  auto ofRight = startStream(*right, {});
  auto ofLeft = startStream(*left, {});
  const auto frame = ofRight.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 120, 70) == red; });
  ASSERT_TRUE(frame) << "the window never showed in DUMMY1's frames";
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  EXPECT_NE(rgbAt(*frame, 99, 70), red) << "left of the window";
  EXPECT_NE(rgbAt(*frame, 120, 110), red) << "below the window";
  EXPECT_EQ(rgbAt(*frame, 179, 109), red) << "its last pixel";
  for (const auto& [x, y] : {std::pair{0, 0}, {120, 70}, {639, 479}}) EXPECT_TRUE(opaqueAt(*frame, x, y)) << x << "," << y;
  // Any frame of DUMMY0 will do, since red must never be in one. The step of 7 pixels is far
  // smaller than the 80×60 window, so a copy of it could not fall between the samples.
  const auto other = ofLeft.samples->frameWhere([](const FrameBuffer&) { return true; });
  ASSERT_TRUE(other);
  for (int y = 0; y < other->height; y += 7)
    for (int x = 0; x < other->width; x += 7) ASSERT_NE(rgbAt(*other, x, y), red) << "DUMMY0 at " << x << "," << y;
}

TEST_F(X11ScreenCaptureTest, anUnchangedScreenGivesIdleFramesWithoutFetchingAndAChangeFetchesOnlyItsRows) {
  const auto left = displayAt(0);
  ASSERT_TRUE(left);
  ColourWindow window(display(), 200, 300, 100, 40, green);
  auto started = startStream(*left, {});
  ASSERT_TRUE(started.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 250, 320) == green; }));
  // Every segment of the pool is written whole once; after that each catches up on changes only.
  for (const std::uint32_t colour : {red, green, yellow, magenta, green, red}) {
    // The window starts green and each colour differs from the one before, so every fill is a real
    // change that the stream has to fetch. Waiting for each colour keeps two fills from merging
    // into one frame.
    window.fill(colour);
    ASSERT_TRUE(started.samples->frameWhere([&](const FrameBuffer& f) { return rgbAt(f, 250, 320) == colour; }));
  }
  // The baseline for both halves of the test: four more idle frames must leave these counts as
  // they are, and the blue fill is measured from them.
  const auto settled = started.x11().counts();
  const int idleBefore = started.samples->idle();
  ASSERT_TRUE(eventually([&] { return started.samples->idle() >= idleBefore + 4; }));
  EXPECT_EQ(started.x11().counts().fetches, settled.fetches) << "idle frames asked the server for nothing";
  EXPECT_EQ(started.x11().counts().complete, settled.complete);

  window.fill(blue);
  const auto frame = started.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 250, 320) == blue; });
  ASSERT_TRUE(frame);
  // A change narrower than the frame is copied into place: the pixels beside it in its rows stay
  // as they were, and all are opaque.
  for (const auto& [x, y, colour] : {std::tuple{200, 300, blue}, {299, 339, blue}, {199, 320, 0u}, {300, 320, 0u},
                                     {639, 339, 0u}, {0, 300, 0u}}) {
    // Blue points are the window's first and last pixels, (200, 300) and (299, 339). Those marked
    // 0 lie beside it in the same rows, such as x 199 and x 300, where a copy that is too wide or
    // shifted would show.
    if (colour != 0) {
      EXPECT_EQ(rgbAt(*frame, x, y), colour) << x << "," << y;
    } else {
      EXPECT_NE(rgbAt(*frame, x, y), blue) << x << "," << y;
    }
    EXPECT_TRUE(opaqueAt(*frame, x, y)) << x << "," << y;
  }
  // Taking differences from the settled counts keeps the earlier whole writes out of the bound.
  // Two fetches, for example, may bring at most 2 * (40 + joinGap) rows.
  const auto changed = started.x11().counts();
  EXPECT_GT(changed.fetches, settled.fetches);
  // Each fetch brings the rows its segment lacks: the window's 40 rows (and what a segment that
  // was not current since missed), never the whole 480.
  EXPECT_LE(changed.rows - settled.rows, (changed.fetches - settled.fetches) * (40 + RowBands::joinGap))
      << "only the changed rows are copied";
}

// Where the server has shared pixmaps and Render it copies the changes into the frames itself;
// the older ways, for servers without them, give the same frames: a window at its pixels, its
// changes alone fetched, every pixel opaque (X leaves the pad byte of a pixel as it is: 0 here).
TEST_F(X11ScreenCaptureTest, everyWayOfFetchingGivesTheSameOpaqueFramesOfOnlyTheChangedRows) {
  const auto left = displayAt(0);
  ASSERT_TRUE(left);
  ColourWindow window(display(), 200, 300, 100, 40, green);
  for (const auto way : {X11Fetch::sharedPixmaps, X11Fetch::sharedImages, X11Fetch::plainImages}) {
    SCOPED_TRACE(static_cast<int>(way));
    // The pass before left the window blue, so it has to be green again before this stream's first
    // frame is awaited.
    window.fill(green);
    CaptureConfiguration configuration;
    configuration.width = left->pixels.width();
    configuration.height = left->pixels.height();
    // A fixed aim, which the stream's callback below returns whatever it is asked: whole display,
    // no windows singled out.
    const X11CaptureStream::Aim aim{left->pixels, {}, std::nullopt};
    testing::SampleRecorder samples;
    // Built directly instead of through startStream, which has no parameter for the way of
    // fetching. It is declared after the recorder and so is destroyed before it.
    X11CaptureStream stream(
        display(), CaptureContentFilter{left->id, {}, std::nullopt, 1}, configuration,
        [aim](const CaptureContentFilter&, const CaptureConfiguration&, std::string&) { return aim; }, way);
    samples.attach(stream);
    stream.start();
    ASSERT_TRUE(samples.frameWhere([](const FrameBuffer& f) { return rgbAt(f, 250, 320) == green; }));
    // Without this check a stream that fell back to another way would still pass the pixel checks,
    // and one way would go untested.
    EXPECT_EQ(stream.counts().way, way) << "the dummy driver's server offers every way";
    // Every segment of the pool is written whole once; after that each catches up on changes.
    for (const std::uint32_t colour : {red, yellow, magenta, green}) {
      window.fill(colour);
      ASSERT_TRUE(samples.frameWhere([&](const FrameBuffer& f) { return rgbAt(f, 250, 320) == colour; }));
    }
    const auto settled = stream.counts();
    window.fill(blue);
    const auto frame = samples.frameWhere([](const FrameBuffer& f) { return rgbAt(f, 250, 320) == blue; });
    ASSERT_TRUE(frame);
    for (const auto& [x, y, colour] : {std::tuple{200, 300, blue}, {299, 339, blue}, {199, 320, 0u}, {300, 320, 0u},
                                       {639, 339, 0u}, {0, 300, 0u}, {639, 479, 0u}}) {
      if (colour != 0) {
        EXPECT_EQ(rgbAt(*frame, x, y), colour) << x << "," << y;
      } else {
        EXPECT_NE(rgbAt(*frame, x, y), blue) << x << "," << y;
      }
      EXPECT_TRUE(opaqueAt(*frame, x, y)) << x << "," << y;
    }
    const auto changed = stream.counts();
    EXPECT_GT(changed.fetches, settled.fetches);
    EXPECT_LE(changed.rows - settled.rows, (changed.fetches - settled.fetches) * (40 + RowBands::joinGap));
    stream.stop();
  }
}

TEST_F(X11ScreenCaptureTest, theCursorIsDrawnInOnlyWhenTheStreamAsksForIt) {
  const auto left = displayAt(0);
  ASSERT_TRUE(left);
  // Covers all of DUMMY0, so any pixel that is not blue must come from the cursor.
  ColourWindow backdrop(display(), 0, 0, 640, 480, blue);
  backdrop.warpPointer(320, 240);
  // Counts the pixels that are not blue in the 80×80 square around (320, 240), where the pointer
  // has been put.
  const auto nonBlueNear = [](const FrameBuffer& f) {
    int found = 0;
    for (int y = 200; y < 280; ++y)
      for (int x = 280; x < 360; ++x) found += rgbAt(f, x, y) != blue;
    return found;
  };
  auto without = startStream(*left, {}, false);
  auto with = startStream(*left, {}, true);
  const auto bare = without.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 10, 10) == blue; });
  ASSERT_TRUE(bare);
  EXPECT_EQ(nonBlueNear(*bare), 0) << "no cursor unless asked";
  ASSERT_TRUE(with.samples->frameWhere([&](const FrameBuffer& f) { return rgbAt(f, 10, 10) == blue && nonBlueNear(f) > 0; }))
      << "the cursor was never drawn in";
  // It follows the pointer, and leaves no trace where it was.
  backdrop.warpPointer(100, 100);
  // Both conditions must hold in the same frame: the cursor is in the square around (100, 100) and
  // the old square is wholly blue again. The two squares do not overlap, so one cursor cannot
  // count in both.
  ASSERT_TRUE(with.samples->frameWhere([&](const FrameBuffer& f) {
    int near = 0;
    for (int y = 90; y < 130; ++y)
      for (int x = 90; x < 130; ++x) near += rgbAt(f, x, y) != blue;
    return near > 0 && nonBlueNear(f) == 0;
  }));
}

TEST_F(X11ScreenCaptureTest, aWindowLeftOutIsAbsentWhileTheWindowUnderItAndItsChangesShow) {
  const auto left = displayAt(0);
  ASSERT_TRUE(left);
  // The lower window spans 50 to 249 across and 50 to 199 down, the upper one 100 to 199 and 80 to
  // 179. So (150, 130) is in both, while (60, 60) and (210, 190) belong to the lower one alone.
  ColourWindow under(display(), 50, 50, 200, 150, green);
  ColourWindow ours(display(), 100, 80, 100, 100, magenta);
  ours.raise();
  auto plain = startStream(*left, {});
  // The leading 0 is only a placeholder: startStream puts the display's id in its place.
  auto filtered = startStream(*left, {0, {ours.id()}, std::nullopt, 1});
  ASSERT_TRUE(plain.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 150, 130) == magenta; }))
      << "the plain capture shows every window";
  ASSERT_TRUE(filtered.samples->frameWhere([](const FrameBuffer& f) {
    return rgbAt(f, 150, 130) == green && rgbAt(f, 60, 60) == green && rgbAt(f, 210, 190) != magenta;
  })) << "our window is left out and the window under it shows";
  // What changes under our window shows although the screen does not show it.
  under.fill(yellow);
  ASSERT_TRUE(filtered.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 150, 130) == yellow; }));
  // The unfiltered stream still has the upper window there, so the yellow came from the filter and
  // not from a change in stacking.
  EXPECT_EQ(rgbAt(*plain.samples->last(), 150, 130), magenta);
}

TEST_F(X11ScreenCaptureTest, oneApplicationsWindowIsCapturedAloneAndItsClosingEndsTheCapture) {
  const auto left = displayAt(0);
  ASSERT_TRUE(left);
  ColourWindow app(display(), 300, 100, 160, 120, red);
  ColourWindow over(display(), 380, 150, 200, 200, blue);
  over.raise();
  std::atomic<bool> inactive{false};
  // The source rectangle is the window's own, so frame point (10, 10) is screen point (310, 110).
  // Point (120, 100) is screen (420, 200), which the blue window covers on screen.
  auto started = startStream(*left, {0, {}, std::vector<std::uint32_t>{app.id()}, 1}, false, Rect(300, 100, 160, 120));
  started.stream->onInactive = [&] { inactive = true; };
  const auto frame = started.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 10, 10) == red; });
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 160);
  EXPECT_EQ(frame->height, 120);
  EXPECT_EQ(rgbAt(*frame, 120, 100), red) << "the window over it is not part of the picture";
  app.destroy();
  EXPECT_TRUE(eventually([&] { return inactive.load(); })) << "a captured window that closes ends the capture";
}

// Last: it changes the outputs.
TEST_F(X11ScreenCaptureTest, aMovedCrtcReaimsTheStreamAndOneSwitchedOffEndsIt) {
  const auto right = displayAt(640);
  ASSERT_TRUE(right);
  // These are declared before the stream so that they outlive it, as its callback refers to them.
  std::atomic<bool> ended{false};
  std::string reason;
  std::mutex guard;
  auto started = startStream(*right, {});
  started.stream->onStopWithError = [&](const std::string& why) {
    // The reason is stored before the flag is raised, so whoever sees the flag finds the text
    // complete.
    std::lock_guard lock(guard);
    reason = why;
    ended = true;
  };
  ASSERT_TRUE(started.samples->frameWhere([](const FrameBuffer&) { return true; }));
  // Moves DUMMY1 from the right of DUMMY0 to directly below it, with its size unchanged.
  ASSERT_TRUE(server().xrandr({"--output", "DUMMY1", "--pos", "0x480"}));
  EXPECT_TRUE(eventually([&] { return started.x11().aim().pixels == QRect(0, 480, 640, 480); }))
      << "the stream follows its display";
  // Screen (10, 490) is (10, 10) in the moved display's frames, so the window reaches (59, 59)
  // there and contains (20, 20). Red at that point shows that the pixels, not just the reported
  // aim, come from the new place.
  ColourWindow below(display(), 10, 490, 50, 50, red);
  EXPECT_TRUE(started.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 20, 20) == red; }));
  EXPECT_FALSE(ended.load());
  // Nothing turns the output on again, so a later test asking for the display at x 640 would not
  // find it.
  ASSERT_TRUE(server().xrandr({"--output", "DUMMY1", "--off"}));
  ASSERT_TRUE(eventually([&] { return ended.load(); })) << "the display went away";
  std::lock_guard lock(guard);
  EXPECT_EQ(reason, "The display is not available for capture");
}

}  // namespace
}  // namespace tarnivox
