/*
 * Runs the studio compositor against a simulated desk, window server and virtual clock, and checks
 * its window, tile streams, pointer guard, window sweep and refused starts. The fixture's members
 * share one DeskState: tests change it with modify, move time with clock.advance, and read the
 * outcome from the compositor, the server and the captured log. startWith carries a start to its
 * end before a test goes on, while the last test leaves a start waiting and overtakes it. Frames
 * and stream errors are fed in by hand.
 */
#include "Platform/Studio/ScreenCaptureStudioCompositor.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Capture/DisplayCaptureError.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The target (1) is 1200 × 400 points; the tiles are displays 10 (the main display, 1920 wide),
// 11 and 12 beside it. Their pictures are small, so that frames stay cheap.
constexpr const char* studioDesk = R"({"displays": [
  {"id": 1, "screenName": "Wide", "modes": [{"id": 1, "width": 1200, "height": 400}]},
  {"id": 10, "main": true, "origin": [1200, 0], "screenName": "Tile 1",
   "modes": [{"id": 10, "width": 1920, "height": 1080, "pixelWidth": 192, "pixelHeight": 108}]},
  {"id": 11, "origin": [3120, 0], "screenName": "Tile 2", "modes": [{"id": 11, "width": 160, "height": 100}]},
  {"id": 12, "origin": [3280, 0], "screenName": "Tile 3", "modes": [{"id": 12, "width": 160, "height": 100}]}],
  "windows": [{"id": 501, "pid": 700, "app": "Notes", "frame": [-900, 100, 3000, 200]},
              {"id": 502, "pid": 700, "app": "Notes", "frame": [100, 100, 300, 200], "minimized": true},
              {"id": 503, "pid": 701, "app": "Mail", "frame": [1300, 100, 300, 200]}]})";

struct Fixture : ::testing::Test {
  DeskState desk{DeskFile::parse(studioDesk, "/tmp")};
  WindowServer server{desk};
  DeskScreenCapture capture{desk, server, FrameDelivery::byTests};
  VideoFilterWindows filters{server, capture};
  bool trusted = true;
  // The lambda reads `trusted` when it is called, so a test can grant or withdraw Accessibility
  // while the compositor runs.
  AccessibilityElements accessibility{desk, [this] { return trusted; }};
  VirtualClock clock;
  ScreenCaptureStudioCompositor compositor{server, capture, filters, accessibility, clock};
  ScopedLogCapture logs;

  static std::vector<StudioTileSource> twoTiles() {
    return {{10, Rect(0, 0, 594, 400)}, {11, Rect(606, 0, 594, 400)}};
  }
  void startWith(std::vector<StudioTileSource> tiles, double rate) {
    std::optional<std::string> error;
    bool done = false;
    // The lambda captures nothing and takes what it needs as parameters: a coroutine keeps its
    // parameters in its frame, while the closure is a temporary that dies with this statement.
    // `done` and `error` are locals passed by reference, so the start has to end before startWith
    // returns; the assertion on `done` checks that. The ASSERTs below leave only this helper, not
    // the calling test.
    [](ScreenCaptureStudioCompositor& c, std::vector<StudioTileSource> t, double r, bool& d,
       std::optional<std::string>& e) -> QCoro::Task<void> {
      try {
        co_await c.start(1, std::move(t), r);
      } catch (const std::exception& x) {
        e = x.what();
      }
      d = true;
    }(compositor, std::move(tiles), rate, done, error);
    ASSERT_TRUE(done);
    ASSERT_FALSE(error) << *error;
  }
  Rect windowFrame(std::uint32_t id) {
    return desk.read([id](const Desk& d) {
      for (const auto& w : d.capture.windows)
        if (w.id == id) return w.frame;
      return Rect::null();
    });
  }
  bool logged(const std::string& text) {
    const auto messages = logs.messages("Studio");
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
};

TEST_F(Fixture, startsAtTheRoundedRateCoveringTheTargetAndLogsTheRateAsGiven) {
  // 47.5 is rounded to 48, giving an interval of 1/48 s cut to Duration's resolution, while the
  // log keeps 47.500000.
  startWith(twoTiles(), 47.5);
  EXPECT_TRUE(compositor.isRunning());
  EXPECT_EQ(compositor.frameInterval(), std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 48)));
  ASSERT_EQ(compositor.streams().size(), 2u);
  for (const auto& stream : compositor.streams())
    EXPECT_EQ(stream->captureStream().configuration().minimumFrameInterval, compositor.frameInterval());
  // Display 10 is 1920 points but 192 pixels wide, so the stream takes its size from the pixels,
  // not from the points or the tile's 594.
  EXPECT_EQ(compositor.streams()[0]->captureStream().configuration().width, 192);
  auto* window = compositor.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frame(), Rect(0, 0, 1200, 400));
  EXPECT_EQ(window->level(), 26);
  EXPECT_TRUE(window->ignoresMouseEvents());
  EXPECT_TRUE(window->isExcludedFromCapture());
  EXPECT_TRUE(window->isOnScreen());
  EXPECT_EQ(filters.studioTarget(), DisplayID{1});
  EXPECT_TRUE(logged("Studio started on 1: 2 tiles, 47.500000 Hz"));
  EXPECT_TRUE(logged("Studio tile 10 at 594×400pt"));

  compositor.stop();
  EXPECT_FALSE(compositor.isRunning());
  EXPECT_EQ(compositor.window(), nullptr);
  EXPECT_EQ(filters.studioTarget(), std::nullopt);
  EXPECT_EQ(server.pointerMonitorCount(), 0u);
  EXPECT_TRUE(logged("Studio stopped"));
}

TEST_F(Fixture, unfitRatesUseSixty) {
  // There is no stop between the rounds, so from the second one on a start also has to replace a
  // running studio. The log line checked below shows the replacement rate, not the one given.
  for (const double rate : {0.0, -5.0, std::numeric_limits<double>::infinity(), 1e12}) {
    startWith(twoTiles(), rate);
    EXPECT_EQ(compositor.frameInterval(), std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 60)))
        << rate;
  }
  EXPECT_TRUE(logged("Studio started on 1: 2 tiles, 60.000000 Hz"));
}

TEST_F(Fixture, thePointerIsKeptOffTheTarget) {
  // It starts on the target: the first move onto the target goes to the first tile's centre.
  ASSERT_TRUE(Rect(0, 0, 1200, 400).contains(server.mouseLocation()));
  startWith(twoTiles(), 60);
  server.movePointer(Point{300, 300});
  // The centre of display 10: its left edge at 1200 plus half of 1920, and half of 1080.
  EXPECT_EQ(server.mouseLocation(), (Point{1200 + 960, 540}));
  // From a point outside, a move onto the target warps back to it.
  server.movePointer(Point{3150, 50});
  server.movePointer(Point{600, 200});
  EXPECT_EQ(server.mouseLocation(), (Point{3150, 50}));
  compositor.stop();
  server.movePointer(Point{600, 200});
  EXPECT_EQ(server.mouseLocation(), (Point{600, 200}));
}

TEST_F(Fixture, theSweepMovesOtherWindowsOnTheTargetOntoTheMainTileEveryTwoSeconds) {
  startWith(twoTiles(), 60);
  // Window 501 spans x -900 to 2100 and so crosses the whole width of the target. At 1900 ms no
  // sweep has run; the next 100 ms reach the first one, at 2 s. The width is cut from 3000 to the
  // tile's 1920, while y and height stay.
  clock.advance(1900ms);
  EXPECT_EQ(windowFrame(501), Rect(-900, 100, 3000, 200));
  clock.advance(100ms);
  EXPECT_EQ(windowFrame(501), Rect(1200, 100, 1920, 200));  // narrowed, at the destination's left edge
  EXPECT_EQ(windowFrame(502), Rect(100, 100, 300, 200));    // minimized: stays
  EXPECT_EQ(windowFrame(503), Rect(1300, 100, 300, 200));   // not on the target
  EXPECT_TRUE(logged("Studio: moved a window of Notes off the target onto tile 10"));
  compositor.stop();
  // Puts window 501 back on the target. The 4 s that follow would hold two more sweeps if stopping
  // had left the timer going.
  desk.modify([](Desk& d, auto&) { d.capture.windows[0].frame = Rect(100, 0, 300, 200); });
  clock.advance(4s);
  EXPECT_EQ(windowFrame(501), Rect(100, 0, 300, 200));
}

TEST_F(Fixture, withoutAccessibilityTheWindowsStayAndThatIsLoggedOnce) {
  trusted = false;
  startWith(twoTiles(), 60);
  // Sweeps fall at 2, 4 and 6 s, yet the message is logged once. Permission is looked up again
  // later, so the sweep at 8 s moves the window without a new start.
  clock.advance(6s);
  EXPECT_EQ(windowFrame(501), Rect(-900, 100, 3000, 200));
  const auto messages = logs.messages("Studio");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Studio: windows under the studio, no Accessibility to move them"), 1);
  trusted = true;
  clock.advance(2s);
  EXPECT_EQ(windowFrame(501).width(), 1920);
}

TEST_F(Fixture, aTileStreamThatStopsByItselfStopsTheStudioAndReportsIt) {
  std::vector<std::string> failures;
  compositor.onFailure = [&](const std::string& text) { failures.push_back(text); };
  startWith(twoTiles(), 60);
  DeskCaptureStream::of(compositor.streams()[1]->captureStream()).fail("The display went away");
  // Lets pending desk work finish and then the queued Qt events run, so the checks see the state
  // after the error was handled.
  desk.waitUntilIdle();
  QCoreApplication::processEvents();
  EXPECT_FALSE(compositor.isRunning());
  EXPECT_EQ(failures, std::vector<std::string>{"The display went away"});
  EXPECT_TRUE(logged("Studio stream stopped with error: The display went away"));
}

TEST_F(Fixture, refusedStartsLeaveNothingRunning) {
  // Returns the exception a start ended with, or null if there was none. As in startWith, the
  // coroutine writes to a local, so the start must end before this returns.
  const auto attempt = [&](std::vector<StudioTileSource> tiles, DisplayID target) {
    std::exception_ptr error;
    [](ScreenCaptureStudioCompositor& c, std::vector<StudioTileSource> t, DisplayID target_,
       std::exception_ptr& e) -> QCoro::Task<void> {
      try {
        co_await c.start(target_, std::move(t), 60);
      } catch (...) {
        e = std::current_exception();
      }
    }(compositor, std::move(tiles), target, error);
    return error;
  };
  // No screen for the target: nothing was made, so nothing is said to stop.
  auto error = attempt(twoTiles(), 99);
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), StudioCaptureError);
  EXPECT_FALSE(logged("Studio stopped"));
  EXPECT_FALSE(compositor.isRunning());
  // No capture access.
  desk.modify([](Desk& d, auto&) { d.capture.access = false; });
  error = attempt(twoTiles(), 1);
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error);
  } catch (const DisplayCaptureError& e) {
    EXPECT_EQ(e, DisplayCaptureError::noPermission());
  }
  EXPECT_EQ(compositor.window(), nullptr);
}

TEST_F(Fixture, renderOfTheStudioWindowWithThreeTiles) {
  // The tiles leave 8 points at the edges and 10 between them: the first ends at 396, the second
  // runs from 406 to 794, the third from 804 to 1192. So (2, 2) shows the background and (600,
  // 200) lies in the middle tile.
  startWith({{10, Rect(8, 8, 388, 384)}, {11, Rect(406, 8, 388, 384)}, {12, Rect(804, 8, 388, 384)}}, 30);
  for (const auto& stream : compositor.streams()) {
    // The test delivers the frame itself. Draining the queue and then processing the Qt events
    // puts the pictures in place before the window is rendered.
    DeskCaptureStream::of(stream->captureStream()).deliverFrame();
    stream->captureStream().queue().drain();
  }
  QCoreApplication::processEvents();
  const QImage image = testing::renderViews(*compositor.window(), "studio-window-three-tiles");
  EXPECT_EQ(testing::pixelAt(image, 2, 2), QColor(Qt::black));
  EXPECT_NE(testing::pixelAt(image, 600, 200), QColor(Qt::black));
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

TEST_F(Fixture, aStartOvertakenWhileWaitingForItsDisplaysEndsCancelledAndLeavesTheNewRunAlone) {
  // Both live in the test body because the coroutine writes to them after the lambda call has
  // returned.
  std::exception_ptr firstError;
  bool firstDone = false;
  [](ScreenCaptureStudioCompositor& c, std::exception_ptr& e, bool& done) -> QCoro::Task<void> {
    try {
      // Named before the await: GCC 12 cannot make a braced list into a coroutine's temporary.
      std::vector<StudioTileSource> tiles{{10, Rect(0, 0, 594, 400)}, {77, Rect(606, 0, 594, 400)}};
      co_await c.start(1, std::move(tiles), 60);
    } catch (...) {
      e = std::current_exception();
    }
    done = true;
  }(compositor, firstError, firstDone);
  ASSERT_FALSE(firstDone);  // display 77 is not listed yet
  startWith(twoTiles(), 30);
  ASSERT_TRUE(compositor.isRunning());
  auto* window = compositor.window();
  const auto streams = compositor.streams();

  desk.modify([](Desk& live, auto& notices) {
    Desk::Display late;
    late.id = 77;
    late.origin = Point{3440, 0};
    late.screenName = "Late";
    late.modes = {Desk::Mode{77, 160, 100, 160, 100}};
    late.currentMode = 77;
    live.displays.push_back(late);
    notices[77] |= ReconfigurationFlag::added;
  });
  // Time moves only through this clock. The 200 ms let the waiting start go on, and it has to end
  // as cancelled even though display 77 is now there, because another start took over meanwhile.
  clock.advance(200ms);
  ASSERT_TRUE(firstDone);
  ASSERT_TRUE(firstError);
  EXPECT_THROW(std::rethrow_exception(firstError), StudioStartCancelled);
  EXPECT_TRUE(logged("Studio start failed: The operation was cancelled"));
  EXPECT_TRUE(compositor.isRunning());
  EXPECT_EQ(compositor.window(), window);
  EXPECT_EQ(compositor.streams(), streams);
  for (const auto& stream : streams) EXPECT_FALSE(stream->isStopped());
}

}  // namespace
}  // namespace tarnivox
