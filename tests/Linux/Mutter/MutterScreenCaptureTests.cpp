// Screen capture through Mutter's screen casts on a headless Mutter (one small monitor, XWayland)
// with a PipeWire daemon and WirePlumber of the test's own: a stream of the monitor delivers
// frames of its size, in which a test client's X window stands where the client put it, the
// pointer drawn in only when asked; stopping the stream ends Mutter's session (read back on
// Mutter's bus with gdbus), and a monitor that goes away ends the stream through its error path.

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterDisplays.hpp"
#include "Linux/Mutter/MutterScreenCapture.hpp"
#include "Linux/Mutter/MutterVirtualScreens.hpp"
#include "Support/EventLoop.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/ScreenCastSession.hpp"
#include "Support/X11ColourWindow.hpp"

namespace tarnivox::testing {
namespace {

// What a capture stream's output saw, written on its frames queue and read on the test's thread.
struct CaptureRecord {
  std::mutex mutex;
  FrameRef newest;
  int complete = 0;
  std::vector<std::string> errors;  // main thread

  void attach(CaptureStream& stream) {
    stream.addOutput([this](const CaptureSample& sample) {
      if (sample.status != FrameStatus::complete || !sample.image) return;
      const std::lock_guard lock(mutex);
      newest = sample.image;
      ++complete;
    });
    stream.onStopWithError = [this](const std::string& reason) { errors.push_back(reason); };
  }
  FrameRef frame() {
    const std::lock_guard lock(mutex);
    return newest;
  }
  // Waits until the newest frame passes `test`; it, or the last one seen.
  template <class Test>
  FrameRef awaitFrame(Test test, int timeoutMs = 60000) {
    pumpUntil([&] { return frame() && test(*frame()); }, timeoutMs);
    return frame();
  }
};

std::uint32_t rgbAt(const FrameBuffer& frame, int x, int y) {
  const auto* p = frame.pixel(x, y);
  return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

CaptureConfiguration configured(std::int64_t width, std::int64_t height, bool showsCursor,
                                std::optional<Rect> source = std::nullopt) {
  CaptureConfiguration configuration;
  configuration.width = width;
  configuration.height = height;
  configuration.showsCursor = showsCursor;
  configuration.sourceRect = source;
  return configuration;
}

constexpr std::uint32_t red = 0xFF0000;

class MutterScreenCaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = new ScreenCastSession(HeadlessMutterOptions{{{640, 480}}, /*xwayland=*/true}); }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }

  void SetUp() override {
    if (const auto why = session_->missing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(session_->failure(), "");
    mutter_ = &session_->mutter();
    bus_ = std::make_unique<OwnBusConnection>(QDBusConnection::SessionBus, mutter_->busAddress(),
                                              QStringLiteral("screen capture test"));
    ASSERT_TRUE(bus_->isConnected());
    std::string why;
    auto opened = MutterDisplays::open(bus_->get(), {}, clock_, &why);
    ASSERT_TRUE(opened) << why;
    world_ = std::make_unique<MutterDisplays>(std::move(*opened));
    capture_ = std::make_unique<MutterScreenCapture>(bus_->get(), *world_->repository, nullptr, remote());
  }
  void TearDown() override {
    capture_.reset();
    world_.reset();
  }

  static PipeWireRemote remote() { return PipeWireRemote::socketAt(session_->pipeWireSocket()); }

  // The display of the monitor on `connector`, once the display list has it.
  std::optional<DisplayID> displayOn(const std::string& connector) {
    std::optional<DisplayID> found;
    pumpUntil(
        [&] {
          for (const auto& display : capture_->displays())
            if (display.connector == connector) found = display.id;
          return found.has_value();
        },
        60000);
    return found;
  }

  // Whether Mutter still has the screen-cast session at `path`, asked with gdbus.
  static bool sessionExists(const QString& path) {
    const auto answer = mutter_->gdbus({"introspect", "--session", "--dest", "org.gnome.Mutter.ScreenCast",
                                        "--object-path", path});
    return answer.ok && answer.output.contains("org.gnome.Mutter.ScreenCast.Session");
  }

  static inline ScreenCastSession* session_ = nullptr;
  static inline const HeadlessMutter* mutter_ = nullptr;
  SystemClock clock_;
  std::unique_ptr<OwnBusConnection> bus_;
  std::unique_ptr<MutterDisplays> world_;
  std::unique_ptr<MutterScreenCapture> capture_;
};

TEST_F(MutterScreenCaptureTest, AMonitorsFramesShowATestWindowWhereItStandsWholeOrInARectangle) {
  const auto display = displayOn("Meta-0");
  ASSERT_TRUE(display);
  const auto listed = capture_->pixelSize(*display);
  ASSERT_TRUE(listed);
  EXPECT_EQ(*listed, (std::pair<std::int64_t, std::int64_t>{640, 480}));

  // A red window of XWayland's at (100, 60), 120 × 80.
  ScopedEnvironment authority("XAUTHORITY", mutter_->xauthority().toStdString());
  ColourWindow window(mutter_->x11Display().toStdString(), 100, 60, 120, 80, red);
  ASSERT_NE(window.id(), 0u);

  struct Case {
    const char* name;
    CaptureConfiguration configuration;
    int width, height;
    int left, top;  // the window's corner in the frame
  };
  const Case cases[] = {
      {"the whole monitor", configured(640, 480, false), 640, 480, 100, 60},
      {"a rectangle of it", configured(200, 150, false, Rect(80, 40, 200, 150)), 200, 150, 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureRecord record;
    auto stream = capture_->makeStream(CaptureContentFilter{*display, {}, std::nullopt, 1}, c.configuration);
    record.attach(*stream);
    stream->start();
    const auto frame = record.awaitFrame([&](const FrameBuffer& f) {
      return f.width == c.width && f.height == c.height && rgbAt(f, c.left + 60, c.top + 40) == red;
    });
    ASSERT_TRUE(frame) << "no frame came";
    ASSERT_EQ(frame->width, c.width);
    ASSERT_EQ(frame->height, c.height);
    // The window's corners are inside it, the pixels next to them outside.
    EXPECT_EQ(rgbAt(*frame, c.left, c.top), red);
    EXPECT_EQ(rgbAt(*frame, c.left + 119, c.top + 79), red);
    EXPECT_NE(rgbAt(*frame, c.left - 1, c.top), red);
    EXPECT_NE(rgbAt(*frame, c.left, c.top - 1), red);
    EXPECT_NE(rgbAt(*frame, c.left + 120, c.top + 79), red);
    EXPECT_NE(rgbAt(*frame, c.left + 119, c.top + 80), red);
    EXPECT_EQ(frame->pixel(0, 0)[3], 255) << "opaque";
    EXPECT_TRUE(record.errors.empty()) << record.errors.front();
    stream->stop();
  }
}

TEST_F(MutterScreenCaptureTest, FramesComeNoOftenerThanTheMinimumIntervalAndTheNewestIsShown) {
  const auto display = displayOn("Meta-0");
  ASSERT_TRUE(display);
  ScopedEnvironment authority("XAUTHORITY", mutter_->xauthority().toStdString());
  ColourWindow window(mutter_->x11Display().toStdString(), 100, 60, 120, 80, red);
  CaptureRecord record;
  auto configuration = configured(640, 480, false);
  auto stream = capture_->makeStream(CaptureContentFilter{*display, {}, std::nullopt, 1}, configuration);
  record.attach(*stream);
  stream->start();
  ASSERT_TRUE(record.awaitFrame([](const FrameBuffer& f) { return rgbAt(f, 160, 100) == red; })) << "no frame came";
  // The interval set while the stream runs (the screen cast keeps the rate it began with).
  configuration.minimumFrameInterval = std::chrono::milliseconds(500);
  stream->updateConfiguration(configuration);
  const int before = [&] {
    const std::lock_guard lock(record.mutex);
    return record.complete;
  }();
  const auto began = std::chrono::steady_clock::now();
  // Twelve changes of the window, each drawn by Mutter; the last one green.
  for (int change = 0; change < 12; ++change) {
    window.fill(change == 11 ? 0x00FF00 : (change % 2 == 0 ? 0x0000FF : red));
    pumpFor(60);
  }
  const auto last = record.awaitFrame([](const FrameBuffer& f) { return rgbAt(f, 160, 100) == 0x00FF00; });
  EXPECT_EQ(rgbAt(*last, 160, 100), 0x00FF00u) << "the newest picture is delivered";
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  stream->stop();
  const std::lock_guard lock(record.mutex);
  // One frame may have been on its way when the interval came.
  EXPECT_LE(record.complete - before, int(elapsed / 0.5) + 2) << "in " << elapsed << " s";
}

TEST_F(MutterScreenCaptureTest, StoppingTheStreamEndsMuttersSession) {
  const auto display = displayOn("Meta-0");
  ASSERT_TRUE(display);
  CaptureRecord record;
  auto made = capture_->makeStream(CaptureContentFilter{*display, {}, std::nullopt, 1}, configured(640, 480, false));
  auto& stream = dynamic_cast<MutterCaptureStream&>(*made);
  record.attach(stream);
  stream.start();
  ASSERT_TRUE(record.awaitFrame([](const FrameBuffer&) { return true; })) << "no frame came";
  const QString session = stream.session();
  ASSERT_FALSE(session.isEmpty());
  EXPECT_TRUE(sessionExists(session));

  stream.stop();
  EXPECT_FALSE(stream.isRunning());
  EXPECT_TRUE(pumpUntil([&] { return !sessionExists(session); }, 60000)) << "Mutter still has " << session.toStdString();
  EXPECT_TRUE(record.errors.empty());
}

// The pixels where two frames of one size differ: their count and the rectangle holding them.
struct Difference {
  int count = 0;
  QRect bounds;
};
Difference differenceOf(const FrameBuffer& a, const FrameBuffer& b) {
  Difference found;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (rgbAt(a, x, y) != rgbAt(b, x, y)) {
        ++found.count;
        found.bounds |= QRect(x, y, 1, 1);
      }
  return found;
}

TEST_F(MutterScreenCaptureTest, ThePointerIsDrawnInOnlyWhenTheStreamAsksForIt) {
  const auto display = displayOn("Meta-0");
  ASSERT_TRUE(display);
  // A pointer of Mutter's remote desktop, moved to (300, 200) of the monitor: a headless Mutter has
  // no pointer of its own.
  auto call = [&](const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", path, interface, method);
    message.setArguments(arguments);
    return bus_->get().call(message, QDBus::Block, 30000);
  };
  const auto made = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession", {});
  ASSERT_EQ(made.type(), QDBusMessage::ReplyMessage) << made.errorMessage().toStdString();
  const QString pointer = made.arguments().front().value<QDBusObjectPath>().path();
  const QString session = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
  const auto started = call(pointer, session, "Start", {});
  ASSERT_EQ(started.type(), QDBusMessage::ReplyMessage) << started.errorMessage().toStdString();
  // From wherever it is to the top left corner, then to (300, 200).
  call(pointer, session, "NotifyPointerMotionRelative", {-2000.0, -2000.0});
  call(pointer, session, "NotifyPointerMotionRelative", {300.0, 200.0});

  CaptureRecord without;
  CaptureRecord with;
  auto plain = capture_->makeStream(CaptureContentFilter{*display, {}, std::nullopt, 1}, configured(640, 480, false));
  auto drawn = capture_->makeStream(CaptureContentFilter{*display, {}, std::nullopt, 1}, configured(640, 480, true));
  without.attach(*plain);
  with.attach(*drawn);
  plain->start();
  drawn->start();
  // Until both have a frame and the pointer shows in one: the frames then differ only around it.
  FrameRef a, b;
  pumpUntil(
      [&] {
        a = without.frame();
        b = with.frame();
        return a && b && differenceOf(*a, *b).count > 0;
      },
      60000);
  ASSERT_TRUE(a && b) << "no frames came";
  const auto difference = differenceOf(*a, *b);
  EXPECT_GT(difference.count, 20) << "the pointer is drawn in";
  EXPECT_TRUE(QRect(300 - 64, 200 - 64, 128, 128).contains(difference.bounds))
      << difference.bounds.x() << "," << difference.bounds.y() << " " << difference.bounds.width() << "×"
      << difference.bounds.height();

  // Asked to leave it out, the drawn stream opens the screen cast anew without it.
  auto leftOut = configured(640, 480, false);
  drawn->updateConfiguration(leftOut);
  const auto same = with.awaitFrame([&](const FrameBuffer& f) { return differenceOf(*without.frame(), f).count == 0; });
  EXPECT_EQ(differenceOf(*without.frame(), *same).count, 0) << "the pointer is gone";
  plain->stop();
  drawn->stop();
  call(pointer, session, "Stop", {});
}

TEST_F(MutterScreenCaptureTest, StreamsThatWouldLeaveWindowsOutOrKeepThemAloneAreRefused) {
  const auto display = displayOn("Meta-0");
  ASSERT_TRUE(display);
  const CaptureContentFilter filters[] = {
      {*display, {7}, std::nullopt, 1},
      {*display, {}, std::vector<std::uint32_t>{7}, 1},
  };
  for (const auto& filter : filters) {
    auto stream = capture_->makeStream(filter, configured(640, 480, false));
    EXPECT_THROW(stream->start(), CaptureRefusal);
    EXPECT_FALSE(stream->isRunning());
  }
  auto stream = capture_->makeStream(CaptureContentFilter{*display, {}, std::nullopt, 1}, configured(640, 480, false));
  EXPECT_THROW(stream->updateContentFilter(filters[0]), CaptureRefusal);
  auto missing = capture_->makeStream(CaptureContentFilter{*display + 1, {}, std::nullopt, 1}, configured(640, 480, false));
  EXPECT_THROW(missing->start(), CaptureRefusal);
}

TEST_F(MutterScreenCaptureTest, AMonitorThatGoesAwayEndsTheStreamThroughItsErrorPath) {
  // A monitor of Mutter's own that can go: a virtual screen's.
  MutterVirtualScreens screens(bus_->get(), remote(), true);
  const VirtualScreenConfig config(Uuid::random(), "Виртуальный", 320, 240, false, std::nullopt,
                                   VirtualScreenConfig::screenProductID, std::nullopt, std::nullopt);
  screens.create(config);
  std::optional<MutterScreenCapture::Display> virtualMonitor;
  pumpUntil(
      [&] {
        world_->repository->announceChange();
        pumpFor(100);
        for (const auto& display : capture_->displays())
          if (display.connector != "Meta-0") virtualMonitor = display;
        return virtualMonitor.has_value();
      },
      60000);
  ASSERT_TRUE(virtualMonitor) << "the virtual monitor was not listed";

  CaptureRecord record;
  auto stream = capture_->makeStream(CaptureContentFilter{virtualMonitor->id, {}, std::nullopt, 1},
                                     configured(320, 240, false));
  record.attach(*stream);
  stream->start();
  const auto frame = record.awaitFrame([](const FrameBuffer&) { return true; });
  ASSERT_TRUE(frame) << "no frame came";
  EXPECT_EQ(frame->width, 320);

  screens.destroy(config.id());
  EXPECT_TRUE(pumpUntil([&] { return !record.errors.empty(); }, 60000)) << "the stream did not end";
  EXPECT_FALSE(stream->isRunning());
}

// The part of a picture a stream shows, for a display of 1280 × 720 points.
TEST(MutterCaptureArea, IsTheWholePictureOrTheSourceRectangleAtThePicturesScaleInsideIt) {
  struct Case {
    const char* name;
    QSize picture;
    CaptureConfiguration configuration;
    QRect area;
  };
  const Case cases[] = {
      {"the whole picture", {1280, 720}, configured(1280, 720, true), {0, 0, 1280, 720}},
      {"whole, whatever size was asked", {2560, 1440}, configured(1280, 720, true), {0, 0, 2560, 1440}},
      {"a rectangle at scale 1", {1280, 720}, configured(200, 100, true, Rect(10, 20, 200, 100)), {10, 20, 200, 100}},
      {"a rectangle at scale 2", {2560, 1440}, configured(400, 200, true, Rect(10, 20, 200, 100)), {20, 40, 400, 200}},
      {"a rectangle past the edge", {1280, 720}, configured(200, 100, true, Rect(1200, 700, 200, 100)),
       {1200, 700, 80, 20}},
      {"a rectangle outside", {1280, 720}, configured(200, 100, true, Rect(2000, 0, 200, 100)), {}},
      {"a rectangle beyond any picture", {1280, 720}, configured(200, 100, true, Rect(1e12, 0, 200, 100)), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect area = MutterCaptureStream::pictureArea(c.picture, Rect(0, 0, 1280, 720), c.configuration);
    if (c.area.isEmpty())
      EXPECT_TRUE(area.isEmpty());
    else
      EXPECT_EQ(area, c.area);
  }
}

}  // namespace
}  // namespace tarnivox::testing
