#include "Linux/Capture/WlrScreenCapture.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <memory>
#include <mutex>
#include <string>

#include "CaptureSamples.hpp"
#include "Support/HeadlessSway.hpp"
#include "WaylandTestWindow.hpp"

namespace tarnivox {
namespace {

using testing::HeadlessSway;
using testing::rgbAt;
using testing::SampleRecorder;

constexpr DisplayID leftDisplay = 11, rightDisplay = 12, rightByPlace = 13, notAnOutput = 14;

// HEADLESS-1 (640×480 at the origin, red) and HEADLESS-2 (320×240 right of it, blue); the test's
// own window floats without a border.
const char* const swayConfiguration = R"(output HEADLESS-1 mode 640x480 position 0 0
output HEADLESS-2 mode 320x240 position 640 0
default_floating_border none
for_window [app_id="tarnivox-test"] floating enable
)";

class WlrScreenCaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sway_ = std::make_unique<HeadlessSway>(swayConfiguration);
    if (!sway_->isRunning() || !background("HEADLESS-1", "#ff0000") || !background("HEADLESS-2", "#0000ff")) return;
    // The world's display list: the outputs by name, one of them again without a name (found by
    // its place), and a display no output shows.
    capture_ = std::make_unique<WlrScreenCapture>(sway_->socket().toStdString(), [] { return listed_; });
  }
  static void TearDownTestSuite() {
    capture_.reset();
    sway_.reset();
  }
  void SetUp() override {
    if (!sway_->isInstalled()) GTEST_SKIP() << sway_->whyNotRunning();
    ASSERT_TRUE(sway_->isRunning()) << sway_->whyNotRunning();
    ASSERT_TRUE(capture_) << "the backgrounds could not be shown";
  }

  // A stream of a display (or a rectangle of it), started, with a recorder and its end.
  struct Started {
    std::unique_ptr<SampleRecorder> samples = std::make_unique<SampleRecorder>();
    std::shared_ptr<std::string> ended = std::make_shared<std::string>();
    std::shared_ptr<std::mutex> endMutex = std::make_shared<std::mutex>();
    std::unique_ptr<CaptureStream> stream;  // goes first, with the frames on their way
    WlrCaptureStream& wlr() { return static_cast<WlrCaptureStream&>(*stream); }
    std::string end() const {
      std::lock_guard lock(*endMutex);
      return *ended;
    }
  };
  static Started startStream(DisplayID display, std::int64_t width, std::int64_t height,
                             std::optional<Rect> source = std::nullopt) {
    CaptureContentFilter filter;
    filter.display = display;
    CaptureConfiguration configuration;
    configuration.width = width;
    configuration.height = height;
    configuration.sourceRect = source;
    configuration.showsCursor = false;
    Started started;
    started.stream = capture_->makeStream(filter, configuration);
    started.samples->attach(*started.stream);
    started.stream->onStopWithError = [ended = started.ended, mutex = started.endMutex](const std::string& why) {
      std::lock_guard lock(*mutex);
      *ended = why;
    };
    started.stream->start();
    return started;
  }

  // Whether the stream comes to give idle frames without a copy between two of them.
  static bool settles(Started& started) {
    auto counts = started.wlr().counts();
    return testing::eventually([&] {
      const auto now = started.wlr().counts();
      if (now.copies != counts.copies) counts = now;
      return now.copies == counts.copies && now.idle >= counts.idle + 2;
    });
  }

  static bool background(const QString& output, const QString& colour) {
    return sway_->background(output, {"-c", colour});
  }

  // The world's display list (main thread).
  static inline std::vector<WlrScreenCapture::Display> listed_{
      {leftDisplay, Rect(0, 0, 640, 480), 640, 480, "HEADLESS-1"},
      {rightDisplay, Rect(640, 0, 320, 240), 320, 240, "HEADLESS-2"},
      {rightByPlace, Rect(640, 0, 320, 240), 320, 240, ""},
      {notAnOutput, Rect(0, 480, 100, 100), 100, 100, "DP-9"}};
  static inline std::unique_ptr<HeadlessSway> sway_;
  static inline std::unique_ptr<WlrScreenCapture> capture_;
};

// Each output's frames have the size sway gives its mode and show its background, opaque;
// a display without an output name is found by its place, and a rectangle of points is cut out.
TEST_F(WlrScreenCaptureTest, eachOutputGivesFramesOfItsModesSizeShowingItsOwnPicture) {
  struct Case {
    const char* name;
    DisplayID display;
    QString output;  // whose size sway reports
    std::optional<Rect> source;
    int width, height;
    std::uint32_t colour;
  };
  const std::vector<Case> cases{
      {"HEADLESS-1 by name", leftDisplay, "HEADLESS-1", std::nullopt, 0, 0, 0xFF0000},
      {"HEADLESS-2 by name", rightDisplay, "HEADLESS-2", std::nullopt, 0, 0, 0x0000FF},
      {"HEADLESS-2 by its place", rightByPlace, "HEADLESS-2", std::nullopt, 0, 0, 0x0000FF},
      {"a rectangle of HEADLESS-1", leftDisplay, "", Rect(600, 400, 100, 100), 40, 80, 0xFF0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int width = c.width, height = c.height;
    if (!c.output.isEmpty()) {
      const auto shown = sway_->output(c.output);
      ASSERT_TRUE(shown && shown->active);
      width = shown->width;
      height = shown->height;
    }
    auto started = startStream(c.display, c.source ? 100 : width, c.source ? 100 : height, c.source);
    const auto frame = started.samples->frameWhere([&](const FrameBuffer& f) {
      return f.width == width && f.height == height && rgbAt(f, 0, 0) == c.colour;
    });
    ASSERT_TRUE(frame) << "no frame of " << width << "×" << height;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {width - 1, 0}, {width / 2, height / 2}, {width - 1, height - 1}}) {
      EXPECT_EQ(rgbAt(*frame, x, y), c.colour) << x << "," << y;
      EXPECT_TRUE(testing::opaqueAt(*frame, x, y)) << x << "," << y;
    }
    EXPECT_EQ(started.end(), "");
  }
}

// A picture with four quarters of known colours shows each quarter at its own pixels: the copy
// is the right way up and not mirrored.
TEST_F(WlrScreenCaptureTest, aKnownPictureShowsEachColourAtItsPlace) {
  QImage picture(640, 480, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(0, 0, 320, 240, QColor(0xFF, 0, 0));
  painter.fillRect(320, 0, 320, 240, QColor(0, 0xFF, 0));
  painter.fillRect(0, 240, 320, 240, QColor(0, 0, 0xFF));
  painter.fillRect(320, 240, 320, 240, QColor(0xFF, 0xFF, 0xFF));
  painter.end();
  const auto file = sway_->path("quarters.png");
  ASSERT_TRUE(picture.save(file));
  auto started = startStream(leftDisplay, 640, 480);
  ASSERT_TRUE(sway_->background("HEADLESS-1", {"-i", file, "-m", "stretch"}));
  const auto frame = started.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 479, 359) == 0xFFFFFF; });
  ASSERT_TRUE(frame);
  EXPECT_EQ(rgbAt(*frame, 160, 120), 0xFF0000u);
  EXPECT_EQ(rgbAt(*frame, 480, 120), 0x00FF00u);
  EXPECT_EQ(rgbAt(*frame, 160, 360), 0x0000FFu);
  EXPECT_EQ(rgbAt(*frame, 480, 360), 0xFFFFFFu);
  ASSERT_TRUE(background("HEADLESS-1", "#ff0000"));
  EXPECT_TRUE(started.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 480, 360) == 0xFF0000; }));
}

// Damage copies: the output that changed is copied again and only its damaged rows reach the
// frames; the other output's stream is not copied at all and gives idle frames.
TEST_F(WlrScreenCaptureTest, onlyTheOutputThatChangedIsCopiedAndTheOtherStaysIdle) {
  auto left = startStream(leftDisplay, 640, 480);
  auto right = startStream(rightDisplay, 320, 240);
  ASSERT_TRUE(left.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 0, 0) == 0xFF0000; }));
  ASSERT_TRUE(right.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 0, 0) == 0x0000FF; }));
  // Settled (the compositor may send what it drew since the first copy once more): nothing changes,
  // so idle frames come without copies.
  ASSERT_TRUE(settles(left));
  ASSERT_TRUE(settles(right));

  const auto leftBefore = left.wlr().counts();
  const auto rightBefore = right.wlr().counts();
  ASSERT_TRUE(background("HEADLESS-2", "#00ff00"));
  ASSERT_TRUE(right.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 160, 120) == 0x00FF00; }));
  // Time passes on the left: it is told idle twice more after the right's change showed.
  const auto leftIdle = left.wlr().counts().idle;
  ASSERT_TRUE(testing::eventually([&] { return left.wlr().counts().idle >= leftIdle + 2; }));
  const auto leftAfter = left.wlr().counts();
  const auto rightAfter = right.wlr().counts();
  EXPECT_EQ(leftAfter.copies, leftBefore.copies);
  EXPECT_EQ(leftAfter.damagedRows, leftBefore.damagedRows);
  EXPECT_EQ(leftAfter.rows, leftBefore.rows);
  EXPECT_EQ(leftAfter.complete, leftBefore.complete);
  EXPECT_GT(rightAfter.copies, rightBefore.copies);
  // The background covers the output: each copy told at most its 240 rows, and no frame was
  // written for more than that.
  EXPECT_GT(rightAfter.damagedRows, rightBefore.damagedRows);
  EXPECT_LE(rightAfter.damagedRows - rightBefore.damagedRows, 240u * (rightAfter.copies - rightBefore.copies));
  EXPECT_LE(rightAfter.rows - rightBefore.rows, 240u * (rightAfter.complete - rightBefore.complete));
  ASSERT_TRUE(background("HEADLESS-2", "#0000ff"));
}

// A window that repaints a small part of itself damages only those rows: the copy reports them
// alone and only they are copied into the frames, which show the new colour there, at the place
// sway says the window is, and the old one around it.
TEST_F(WlrScreenCaptureTest, aSmallChangeIsReportedAndCopiedAloneAtItsPlace) {
  auto left = startStream(leftDisplay, 640, 480);
  ASSERT_TRUE(left.samples->frameWhere([](const FrameBuffer& f) { return rgbAt(f, 0, 0) == 0xFF0000; }));
  ASSERT_TRUE(sway_->swaymsg({"focus", "output", "HEADLESS-1"}));
  testing::WaylandTestWindow window(sway_->socket().toStdString(), "tarnivox-test", 64, 64, 0x00FF00);
  ASSERT_TRUE(window.isShown());
  // Where sway placed it.
  QRect placed;
  ASSERT_TRUE(testing::eventually([&] {
    const auto tree = sway_->swaymsg({"-r", "-t", "get_tree"});
    const auto found = tree ? tree->indexOf("\"app_id\": \"tarnivox-test\"") : -1;
    if (found < 0) return false;
    const auto rect = QJsonDocument::fromJson(*tree);
    std::function<bool(const QJsonObject&)> find = [&](const QJsonObject& node) {
      if (node["app_id"].toString() == "tarnivox-test") {
        const auto r = node["rect"].toObject();
        placed = QRect(r["x"].toInt(), r["y"].toInt(), r["width"].toInt(), r["height"].toInt());
        return true;
      }
      for (const char* children : {"nodes", "floating_nodes"})
        for (const auto& child : node[children].toArray())
          if (find(child.toObject())) return true;
      return false;
    };
    return find(rect.object()) && placed.width() == 64;
  }));
  ASSERT_TRUE(QRect(0, 0, 640, 480).contains(placed)) << "on HEADLESS-1";
  ASSERT_TRUE(left.samples->frameWhere(
      [&](const FrameBuffer& f) { return rgbAt(f, placed.x() + 32, placed.y() + 32) == 0x00FF00; }));
  ASSERT_TRUE(settles(left));

  // A frame's memory catches up on what changed since it was last written, which includes the
  // change of the frame before it (held while shown): after one small change, the next costs the
  // rows of both.
  ASSERT_TRUE(window.paint(40, 40, 8, 8, 0x0000FF));
  ASSERT_TRUE(left.samples->frameWhere(
      [&](const FrameBuffer& f) { return rgbAt(f, placed.x() + 44, placed.y() + 44) == 0x0000FF; }));
  ASSERT_TRUE(settles(left));
  const auto before = left.wlr().counts();
  ASSERT_TRUE(window.paint(8, 8, 8, 8, 0xFFFFFF));
  const auto frame = left.samples->frameWhere(
      [&](const FrameBuffer& f) { return rgbAt(f, placed.x() + 12, placed.y() + 12) == 0xFFFFFF; });
  ASSERT_TRUE(frame);
  EXPECT_EQ(rgbAt(*frame, placed.x() + 7, placed.y() + 12), 0x00FF00u);
  EXPECT_EQ(rgbAt(*frame, placed.x() + 12, placed.y() + 16), 0x00FF00u);
  EXPECT_EQ(rgbAt(*frame, placed.x() + 44, placed.y() + 44), 0x0000FFu);
  EXPECT_EQ(rgbAt(*frame, placed.x() + 30, placed.y() + 30), 0x00FF00u);
  EXPECT_EQ(rgbAt(*frame, placed.x() - 1, placed.y()), 0xFF0000u);
  EXPECT_EQ(rgbAt(*frame, 0, 0), 0xFF0000u);
  const auto after = left.wlr().counts();
  ASSERT_GT(after.copies, before.copies);
  ASSERT_GT(after.complete, before.complete);
  EXPECT_GE(after.damagedRows - before.damagedRows, 8u);
  EXPECT_LE(after.damagedRows - before.damagedRows, 8u * (after.copies - before.copies));
  EXPECT_LE(after.rows - before.rows, 16u * (after.complete - before.complete));
}

// A display that leaves the world's list ends its stream through the error path; a display no
// output shows and a stream that would leave windows out are ended or refused with the reason.
TEST_F(WlrScreenCaptureTest, aDisplayGoneEndsItsStreamAndWhatCannotBeCapturedIsRefused) {
  auto right = startStream(rightDisplay, 320, 240);
  ASSERT_TRUE(right.samples->frameWhere([](const FrameBuffer& f) { return f.width == 320; }));
  const auto listed = listed_;
  std::erase_if(listed_, [](const auto& display) { return display.id == rightDisplay; });
  capture_->displaysChanged();
  listed_ = listed;
  EXPECT_TRUE(testing::eventually([&] { return !right.end().empty(); }));
  EXPECT_EQ(right.end(), "The display is not available for capture");
  EXPECT_FALSE(right.stream->isRunning());

  auto missing = startStream(notAnOutput, 100, 100);
  EXPECT_TRUE(testing::eventually([&] { return !missing.end().empty(); }));
  EXPECT_EQ(missing.end(), "The display is not one of the compositor's outputs");

  CaptureContentFilter leavingOut;
  leavingOut.display = leftDisplay;
  leavingOut.excludedWindows = {7};
  CaptureContentFilter keepingOne;
  keepingOne.display = leftDisplay;
  keepingOne.includedWindows = std::vector<std::uint32_t>{7};
  CaptureConfiguration configuration;
  configuration.width = 640;
  configuration.height = 480;
  for (const auto& filter : {leavingOut, keepingOne}) {
    auto stream = capture_->makeStream(filter, configuration);
    try {
      stream->start();
      ADD_FAILURE() << "a stream that leaves windows out started";
    } catch (const CaptureRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), WlrScreenCapture::cannotLeaveWindowsOut);
    }
  }
}

// A compositor that goes away ends the stream through the error path (a sway of this test's own,
// which it ends).
TEST(WlrScreenCaptureEnd, theCompositorGoingAwayEndsTheStream) {
  auto sway = std::make_unique<HeadlessSway>(swayConfiguration);
  if (!sway->isInstalled()) GTEST_SKIP() << sway->whyNotRunning();
  ASSERT_TRUE(sway->isRunning()) << sway->whyNotRunning();
  WlrScreenCapture capture(sway->socket().toStdString(), [] {
    return std::vector<WlrScreenCapture::Display>{{leftDisplay, Rect(0, 0, 640, 480), 640, 480, "HEADLESS-1"}};
  });
  CaptureContentFilter filter;
  filter.display = leftDisplay;
  CaptureConfiguration configuration;
  configuration.width = 640;
  configuration.height = 480;
  // What the stream reports to outlives it: its queue may still deliver while it is being destroyed.
  SampleRecorder samples;
  std::mutex mutex;
  std::string ended;
  auto stream = capture.makeStream(filter, configuration);
  samples.attach(*stream);
  stream->onStopWithError = [&](const std::string& why) {
    std::lock_guard lock(mutex);
    ended = why;
  };
  stream->start();
  ASSERT_TRUE(samples.frameWhere([](const FrameBuffer& f) { return f.width == 640 && f.height == 480; }));
  sway.reset();
  EXPECT_TRUE(testing::eventually([&] {
    std::lock_guard lock(mutex);
    return !ended.empty();
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(ended, "The Wayland compositor closed the capture's connection");
}

}  // namespace
}  // namespace tarnivox
