/*
 * Tests screen capture streams: finding displays with retries, the capture size, the ways a stream
 * ends, and the picture it puts into a layer. A stream is built from a shareable display or a
 * filter, and once started its frames go through the current pass into the layer. The fixture
 * delivers frames by hand and keeps a virtual clock for the searches; the last test alone runs
 * with automatic delivery. An end that the owner did not ask for reaches onStop through the desk
 * and the Qt event loop.
 */
#include "Platform/Capture/DisplayStream.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Capture/DisplayCaptureError.hpp"
#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The panel has twice as many pixels as points, so its scale is 2; the other display is 64 by 64,
// small enough to follow single pixels.
constexpr const char* panel = R"({"displays": [
  {"id": 1, "screenName": "Panel", "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964}]},
  {"id": 2, "origin": [1512, 0], "screenName": "Small", "modes": [{"id": 2, "width": 64, "height": 64}]}]})";

struct Fixture : ::testing::Test {
  DeskState desk{DeskFile::parse(panel, "/tmp")};
  WindowServer server{desk};
  DeskScreenCapture capture{desk, server, FrameDelivery::byTests};
  VirtualClock clock;

  ShareableDisplay shareable(DisplayID id) {
    for (const auto& d : capture.shareableContent(true).displays)
      if (d.displayID == id) return d;
    throw std::runtime_error("not listed");
  }
};

struct Search {
  std::optional<Duration> endedAt;
  std::map<DisplayID, ShareableDisplay> found;
  std::optional<DisplayCaptureError> error;
};

// Takes the ids by value, as the coroutine may still be suspended when the caller's list has gone;
// out is a reference and has to outlive the search.
QCoro::Task<void> search(ScreenCapture& capture, VirtualClock& clock, std::vector<DisplayID> ids, Search& out) {
  const auto start = clock.monotonicNow();
  try {
    out.found = co_await DisplayStream::findDisplays(capture, clock, std::move(ids));
  } catch (const DisplayCaptureError& error) {
    out.error = error;
  }
  out.endedAt = clock.monotonicNow() - start;
}

void addDisplay(DeskState& desk, DisplayID id) {
  desk.modify([id](Desk& live, auto& notices) {
    Desk::Display display;
    display.id = id;
    display.origin = Point{5000, 0};
    display.screenName = "Late";
    display.modes = {Desk::Mode{70, 800, 600, 800, 600}};
    display.currentMode = 70;
    live.displays.push_back(display);
    notices[id] |= ReconfigurationFlag::added;
  });
}

TEST_F(Fixture, findDisplaysRetriesUntilTheDisplayIsListedAndFailsWithTheFirstMissingAfterTwoSeconds) {
  Search empty;
  search(capture, clock, {}, empty);
  EXPECT_EQ(empty.endedAt, Duration::zero());
  EXPECT_EQ(empty.found.size(), 2u);

  Search late;
  auto timer = clock.schedule(1s, [&] { addDisplay(desk, 7); });
  search(capture, clock, {1, 7}, late);
  // Small steps keep the measured end exact to 10 ms; the limit of 300 steps, or 3 seconds, stops
  // a search that never ends from hanging the test.
  for (int step = 0; step < 300 && !late.endedAt; ++step) clock.advance(10ms);
  ASSERT_TRUE(late.endedAt);
  // Display 7 arrives at 1000 ms and is seen by the next retry, at 1050 ms.
  EXPECT_EQ(*late.endedAt, 1050ms);
  EXPECT_FALSE(late.error);
  EXPECT_TRUE(late.found.contains(7));

  Search never;
  search(capture, clock, {9, 8}, never);
  for (int step = 0; step < 300 && !never.endedAt; ++step) clock.advance(10ms);
  ASSERT_TRUE(never.endedAt);
  // The 2 seconds are checked at the retries, so giving up falls on the first one past the limit.
  EXPECT_EQ(*never.endedAt, 2100ms);
  ASSERT_TRUE(never.error);
  // The error names the first missing id in the order asked, not the smallest.
  EXPECT_EQ(*never.error, DisplayCaptureError::sourceNotFound(9));
}

TEST_F(Fixture, captureSizeFollowsTheSourceRectangleTimesTheScale) {
  DisplayStream::Options options;
  options.sourceRect = Rect(10, 10, 300.7, 200.2);
  auto stream = DisplayStream::ofDisplay(capture, shareable(1), {}, std::make_shared<FrameLayer>(), options);
  EXPECT_EQ(stream->scale(), 2);
  // Scaled first and cut to whole pixels after: 300.7 times 2 = 601.4 gives 601, where cutting
  // first would give 600.
  EXPECT_EQ(stream->captureStream().configuration().width, 601);
  EXPECT_EQ(stream->captureStream().configuration().height, 400);
  stream->update(Rect(0, 0, 100.9, 50.6));
  EXPECT_EQ(stream->captureStream().configuration().width, 201);
  EXPECT_EQ(stream->captureStream().configuration().height, 101);
  // An unfit rectangle is logged and changes nothing.
  ScopedLogCapture logs;
  stream->update(Rect(0, 0, std::numeric_limits<double>::infinity(), 10));
  EXPECT_EQ(stream->captureStream().configuration().width, 201);
  EXPECT_EQ(logs.messages("Capture").size(), 1u);
  // Without a rectangle the capture is the mode's pixel size.
  auto whole = DisplayStream::ofDisplay(capture, shareable(1), {}, std::make_shared<FrameLayer>(), {});
  EXPECT_EQ(whole->captureStream().configuration().width, 3024);
  EXPECT_EQ(whole->captureStream().configuration().height, 1964);
}

TEST_F(Fixture, anErrorEndsTheCaptureOnceUnlessTheOwnerStoppedItFirst) {
  for (const bool stopsFirst : {false, true}) {
    SCOPED_TRACE(stopsFirst);
    ScopedLogCapture logs;
    std::vector<std::string> stops;
    DisplayStream::Options options;
    options.onStop = [&](const std::string& reason) { stops.push_back(reason); };
    auto stream = DisplayStream::ofDisplay(capture, shareable(2), {}, std::make_shared<FrameLayer>(), options);
    stream->captureStream().start();
    if (stopsFirst) stream->stop();
    DeskCaptureStream::of(stream->captureStream()).fail("The display went away");
    // A second failure must not call onStop again, and after the owner's own stop neither one is
    // reported or logged.
    DeskCaptureStream::of(stream->captureStream()).fail("Again");
    // The reason reaches onStop by way of the desk and the event loop, so both are drained before
    // the check; otherwise the empty list of the stopped case would prove nothing.
    desk.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, stopsFirst ? std::vector<std::string>{} : std::vector<std::string>{"The display went away"});
    const auto messages = logs.messages("Capture");
    const bool logged = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
      return m.find("stopped with error") != std::string::npos;
    });
    EXPECT_EQ(logged, !stopsFirst);
    EXPECT_TRUE(stream->isStopped());
  }
}

TEST_F(Fixture, aNewPassShowsTheLastFrameAgainOnAStillScreenButNotOnceStopped) {
  auto layer = std::make_shared<FrameLayer>();
  auto stream = DisplayStream::ofDisplay(capture, shareable(2), {}, layer, {});
  stream->captureStream().start();
  const auto captured = DeskCaptureStream::of(stream->captureStream()).deliverFrame();
  ASSERT_NE(captured, nullptr);
  EXPECT_EQ(layer->contents(), captured);
  // An idle frame leaves the picture as it is.
  EXPECT_EQ(DeskCaptureStream::of(stream->captureStream()).deliverFrame(), nullptr);
  EXPECT_EQ(layer->contents(), captured);

  VideoFilterPass flip;
  flip.filter.flipsHorizontally = true;
  stream->setPass(flip);
  // The last frame is drawn again on the stream's queue, so the layer is read only once that is
  // drained.
  stream->captureStream().queue().drain();
  const auto shown = layer->contents();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown, captured);
  EXPECT_EQ(shown->pixel(0, 5)[0], captured->pixel(63, 5)[0]);
  EXPECT_EQ(shown->pixel(0, 5)[2], captured->pixel(63, 5)[2]);

  stream->stop();
  // An unflipped pass would replace the picture if the stopped stream still drew, so finding the
  // same frame pointer shows that it did not.
  stream->setPass(VideoFilterPass{});
  stream->captureStream().queue().drain();
  EXPECT_EQ(layer->contents(), shown);
}

}  // namespace
}  // namespace tarnivox

#include "Support/EventLoop.hpp"
#include "Support/RunTask.hpp"

namespace tarnivox {
namespace {

TEST_F(Fixture, aWindowCaptureEndsWhenItsWindowGoesAndADisplayCaptureDoesNot) {
  for (const bool window : {true, false}) {
    std::vector<std::string> stops;
    DisplayStream::Options options;
    options.onStop = [&](const std::string& reason) { stops.push_back(reason); };
    // A window list makes this a capture of windows; without one the same filter captures display
    // 2 as a whole.
    const CaptureContentFilter filter{2, {}, window ? std::optional(std::vector<std::uint32_t>{501}) : std::nullopt, 1};
    DisplayStream stream(capture, filter, "window", 64, 64, std::make_shared<FrameLayer>(), options);
    EXPECT_EQ(stream.captureStream().configuration().scalesToFit, window);
    stream.captureStream().start();
    // Both captures go inactive, but only for the window capture does that count as an end.
    DeskCaptureStream::of(stream.captureStream()).becomeInactive();
    desk.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, window ? std::vector<std::string>{"The window closed"} : std::vector<std::string>{}) << window;
  }
}

TEST(DisplayStreamDelivery, aRunningStreamDeliversOnItsOwnWhenDeliveryIsAutomatic) {
  DeskState desk{DeskFile::parse(panel, "/tmp")};
  WindowServer server{desk};
  DeskScreenCapture capture{desk, server, FrameDelivery::automatic};
  auto layer = std::make_shared<FrameLayer>();
  // The second listed display, the 64 by 64 one, whose width the layer's picture is checked
  // against.
  const auto shareable = capture.shareableContent(true).displays.at(1);
  auto stream = DisplayStream::ofDisplay(capture, shareable, {}, layer, {});
  testing::runTask(stream->start());
  // However slow the machine, the first picture comes.
  ASSERT_TRUE(testing::pumpUntil([&] { return layer->contents() != nullptr; }, 60'000));
  EXPECT_EQ(layer->contents()->width, 64);
  stream->stop();
}

}  // namespace
}  // namespace tarnivox
