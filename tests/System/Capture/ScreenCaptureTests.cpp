/*
 * Checks screen capture against a desk described in JSON text. The text is parsed into a Desk, a
 * DeskState holds it, a WindowServer is built on that state and a DeskScreenCapture on both, so
 * the objects are declared in that order. Frames come when a test calls deliverFrame on a started
 * stream, which returns the image or null and also hands a sample to the stream's outputs. The
 * outputs run on another thread, so what they record is guarded by a mutex.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <thread>

#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Capture/DeskScreenCapture.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

// Members of a JSON object without the outer braces, so a test can append more, such as a
// "capture" entry, before deskWith closes the object. The second screen starts at x = 1512, where
// the first one ends, and the first has two pixels per point. Window 503 has text for its frame on
// purpose, to be the entry that parsing rejects.
constexpr const char* twoScreens = R"("displays": [
  {"id": 1, "screenName": "Panel", "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964}]},
  {"id": 2, "origin": [1512, 0], "screenName": "Monitor", "modes": [{"id": 2, "width": 1920, "height": 1080}]}],
  "windows": [{"id": 501, "pid": 700, "app": "Notes", "frame": [1600, 100, 400, 300]},
              {"id": 502, "pid": 701, "frame": [0, 0, 10, 10], "minimized": true},
              {"id": 503, "pid": 702, "frame": "wide"}],
  "dock": {"orientation": "left", "pid": 4242, "bar": [0, 300, 80, 400]})";

Desk deskWith(const std::string& members, std::vector<std::string>* problems = nullptr) {
  return DeskFile::parse("{" + members + "}", "/tmp", problems);
}

struct Colour {
  int r, g, b, a;
  bool operator==(const Colour&) const = default;
};

// The frame stores blue, green, red, alpha; reordering the bytes here lets expectations be written
// as red, green, blue, alpha.
Colour pixel(const FrameBuffer& frame, int x, int y) {
  const auto* p = frame.pixel(x, y);
  return {p[2], p[1], p[0], p[3]};
}

// Bad entries are dropped one by one and reported by their index in the JSON array, not by their
// id: the third window gives "windows[2] skipped". A "capture" member of the wrong type is treated
// more strictly and throws.
TEST(CaptureDesk, windowsAndDockAreReadAndABadWindowIsSkipped) {
  std::vector<std::string> problems;
  const Desk desk = deskWith(twoScreens, &problems);
  ASSERT_EQ(desk.capture.windows.size(), 2u);
  EXPECT_EQ(desk.capture.windows[0].app, "Notes");
  EXPECT_EQ(desk.capture.windows[0].frame, Rect(1600, 100, 400, 300));
  EXPECT_TRUE(desk.capture.windows[1].minimized);
  // The JSON says nothing about being on screen; "minimized" alone makes the window count as off
  // screen.
  EXPECT_FALSE(desk.capture.windows[1].onScreen);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("windows[2] skipped"), std::string::npos);
  EXPECT_EQ(desk.capture.dock.orientation, Json("left"));
  EXPECT_EQ(desk.capture.dock.pid, 4242);
  EXPECT_EQ(desk.capture.dock.bar, Rect(0, 300, 80, 400));
  EXPECT_TRUE(desk.capture.access);
  EXPECT_TRUE(deskWith(R"("capture": {"access": false})").capture.access == false);
  EXPECT_THROW(deskWith(R"("capture": 1)"), DecodingError);
  // A window without its frame is skipped like any other bad window, never the whole desk.
  problems.clear();
  const Desk frameless =
      deskWith(R"("windows": [{"id": 601, "pid": 1}, {"id": 602, "pid": 1, "frame": [0, 0, 1, 1]}])", &problems);
  ASSERT_EQ(frameless.capture.windows.size(), 1u);
  EXPECT_EQ(frameless.capture.windows[0].id, 602u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("windows[0] skipped"), std::string::npos);
}

TEST(ScreenCapture, accessIsTheDeskFlagAndAskingGrantsItOnlyWhenTheUserWould) {
  // Both answers of the user are played through: a request that is granted must change hasAccess,
  // and one that is turned down must leave it false.
  for (const bool grants : {true, false}) {
    DeskState desk(deskWith(std::string(twoScreens) + R"(, "capture": {"access": false, "grantsOnRequest": )" +
                            (grants ? "true" : "false") + "}"));
    WindowServer server(desk);
    DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
    EXPECT_FALSE(capture.hasAccess());
    // Listing content has to be refused before the request, while the flag is still false.
    EXPECT_THROW(capture.shareableContent(true), CaptureRefusal);
    EXPECT_EQ(capture.requestAccess(), grants);
    EXPECT_EQ(capture.hasAccess(), grants);
  }
}

TEST(ScreenCapture, listsTheScreensAndTheWindowsWithOursFirst) {
  DeskState desk(deskWith(twoScreens));
  WindowServer server(desk);
  DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
  ServerWindow ours(server);
  ours.setFrame(Rect(10, 10, 100, 100), false);
  ours.orderFrontRegardless();
  const auto content = capture.shareableContent(true);
  ASSERT_EQ(content.displays.size(), 2u);
  EXPECT_EQ(content.displays[1].displayID, 2u);
  EXPECT_EQ(content.displays[1].width, 1920);
  EXPECT_EQ(content.displays[1].frame, Rect(1512, 0, 1920, 1080));
  std::vector<std::uint32_t> ids;
  for (const auto& window : content.windows) ids.push_back(window.windowID);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{ours.windowNumber(), 1, 501}));  // the minimized one is off screen
  // Including windows that are off screen adds the minimized 502 to the three listed above. Window
  // 503 is not counted, as parsing already dropped it.
  EXPECT_EQ(capture.windowList(false).size(), 4u);
  // The size is in pixels, 3024 by 1964, not the mode's 1512 by 982 points. A display number the
  // desk lacks gives no value.
  EXPECT_EQ(capture.pixelSize(1), (std::pair<std::int64_t, std::int64_t>{3024, 1964}));
  EXPECT_FALSE(capture.pixelSize(9));
}

// What an output was given and on which thread. The output writes from another thread than the
// test's, so the vectors are touched under the mutex.
struct Received {
  std::mutex mutex;
  std::vector<CaptureSample> samples;
  std::vector<std::thread::id> threads;
};

// The frame is half the size of the 1920 by 1080 display, so a global point maps to ((x - 1512) /
// 2, y / 2). Of the four deliveries after and before the start, the first reaches no output; the
// other three give complete, idle and complete samples.
TEST(CaptureStream, rendersTheDisplayAsBGRAFramesOnItsOwnQueueAndAnUnchangedScreenGivesIdleFrames) {
  DeskState desk(deskWith(twoScreens));
  WindowServer server(desk);
  DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
  CaptureConfiguration configuration;
  configuration.width = 960;
  configuration.height = 540;
  configuration.showsCursor = true;
  auto stream = capture.makeDeskStream({2, {}, std::nullopt, 1}, configuration);
  Received received;
  stream->addOutput([&](const CaptureSample& sample) {
    std::lock_guard lock(received.mutex);
    received.samples.push_back(sample);
    received.threads.push_back(std::this_thread::get_id());
  });
  EXPECT_EQ(stream->deliverFrame(), nullptr);  // not started
  stream->start();
  // Global x 2472 is 960 on this display, its middle, which lands at (480, 270) in the frame.
  server.movePointer(Point{1512 + 960, 540});
  const auto first = stream->deliverFrame();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 960);
  EXPECT_EQ(first->height, 540);
  EXPECT_EQ(stream->deliverFrame(), nullptr);  // nothing changed
  // With showsCursor set, moving the pointer is enough to make the screen count as changed.
  server.movePointer(Point{1512 + 100, 540});
  EXPECT_NE(stream->deliverFrame(), nullptr);
  // Taken after the last deliverFrame, because the output locks the same mutex on its own thread.
  // The count below relies on each delivery having reached the output by the time deliverFrame
  // returns.
  std::lock_guard lock(received.mutex);
  ASSERT_EQ(received.samples.size(), 3u);
  EXPECT_EQ(received.samples[0].status, FrameStatus::complete);
  EXPECT_EQ(received.samples[1].status, FrameStatus::idle);
  EXPECT_EQ(received.samples[1].image, nullptr);
  EXPECT_EQ(received.samples[2].status, FrameStatus::complete);
  for (const auto& id : received.threads) EXPECT_NE(id, std::this_thread::get_id());
  // The other application's window (1600…2000 × 100…400 globally) at half scale, opaque.
  const Colour inWindow = pixel(*first, (1800 - 1512) / 2, 250 / 2);
  EXPECT_EQ(inWindow, (Colour{0x9B, 0xBB, 0x59, 255}));
  // Frame point (700, 100) is global (2912, 200), well to the right of the window, which ends at x
  // = 2000.
  EXPECT_NE(pixel(*first, 700, 100), inWindow);
  EXPECT_EQ(pixel(*first, 960 / 2 + 1, 540 / 2 + 3), (Colour{255, 255, 255, 255}));  // the pointer, at half scale
}

// The source rectangle is relative to the display, so it covers global x 1712 to 2012 at full
// scale. The shared window fills frame columns 0 to 99 and the unshared one 200 to 299, which is
// why columns 50 and 250 are sampled.
TEST(CaptureStream, aSourceRectangleCapturesOnlyThatPartAndOurWindowsShowUnlessNotShared) {
  DeskState desk(deskWith(twoScreens));
  WindowServer server(desk);
  DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
  ServerWindow shared(server), hidden(server);
  shared.setBackgroundColor(QColor(10, 200, 30));
  shared.setFrame(Rect(1512 + 200, 200, 100, 100), false);
  shared.orderFrontRegardless();
  hidden.setBackgroundColor(QColor(250, 0, 250));
  hidden.setFrame(Rect(1512 + 400, 200, 100, 100), false);
  hidden.setSharingType(WindowSharing::none);
  hidden.orderFrontRegardless();
  CaptureConfiguration configuration;
  configuration.width = 300;
  configuration.height = 100;
  configuration.sourceRect = Rect(200, 200, 300, 100);
  configuration.showsCursor = false;
  auto stream = capture.makeDeskStream({2, {}, std::nullopt, 1}, configuration);
  stream->start();
  const auto frame = stream->deliverFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(pixel(*frame, 50, 50), (Colour{10, 200, 30, 255}));
  EXPECT_NE(pixel(*frame, 250, 50), (Colour{250, 0, 250, 255}));
  // Leaving our green window out by its number.
  stream->updateContentFilter({2, {shared.windowNumber()}, std::nullopt, 1});
  const auto without = stream->deliverFrame();
  // Changing the filter has to yield a new image although no window moved.
  ASSERT_NE(without, nullptr);
  EXPECT_NE(pixel(*without, 50, 50), (Colour{10, 200, 30, 255}));
}

TEST(CaptureStream, failingAndEndingReportOnTheSystemThread) {
  DeskState desk(deskWith(twoScreens));
  WindowServer server(desk);
  DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
  CaptureConfiguration configuration;
  configuration.width = 64;
  configuration.height = 64;
  auto stream = capture.makeDeskStream({1, {}, std::nullopt, 2}, configuration);
  std::mutex mutex;
  std::vector<std::string> reports;
  stream->onStopWithError = [&](const std::string& text) {
    std::lock_guard lock(mutex);
    reports.push_back(text);
  };
  stream->onInactive = [&] {
    std::lock_guard lock(mutex);
    reports.push_back("inactive");
  };
  // Both callbacks are set before the start, so no report can come before there is something to
  // receive it.
  stream->start();
  stream->becomeInactive();
  stream->fail("The display went away");
  // The reports may still be pending when fail returns; waiting lets both arrive, in order, before
  // the list is compared.
  desk.waitUntilIdle();
  EXPECT_FALSE(stream->isRunning());
  std::lock_guard lock(mutex);
  EXPECT_EQ(reports, (std::vector<std::string>{"inactive", "The display went away"}));
}

TEST(CaptureStream, startIsRefusedWithoutAccessOrScreen) {
  DeskState desk(deskWith(std::string(twoScreens) + R"(, "capture": {"access": false})"));
  WindowServer server(desk);
  DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
  CaptureConfiguration configuration;
  configuration.width = 64;
  configuration.height = 64;
  EXPECT_THROW(capture.makeStream({1, {}, std::nullopt, 1}, configuration)->start(), CaptureRefusal);
  // This desk has no "grantsOnRequest" member, and the request is still granted. Without the grant
  // the next refusal would prove nothing about the missing screen 9.
  capture.requestAccess();
  EXPECT_THROW(capture.makeStream({9, {}, std::nullopt, 1}, configuration)->start(), CaptureRefusal);
  EXPECT_NO_THROW(capture.makeStream({1, {}, std::nullopt, 1}, configuration)->start());
  // Each stream above was a temporary that ended with its statement, so even the one that started
  // is no longer listed.
  EXPECT_TRUE(capture.streams().empty());
}

}  // namespace
}  // namespace tarnivox
