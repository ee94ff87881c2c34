// The window server's screens on a real X server, and the application's overlay windows on them.
// The placement rule is checked on its own; then a child process of this executable, on Qt's
// xcb platform of an Xorg of the test's own with two outputs side by side, shows a dimming
// overlay on DUMMY1 and a blackout on DUMMY0, and everything is read back from the X server
// itself (places, override-redirect, shapes) and from where a click lands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegion>
#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/RandR/RandRFixture.hpp"
#include "Linux/Windowing/X11Screens.hpp"
#include "Platform/Blackout/BlackoutWindows.hpp"
#include "Platform/Brightness/DimmingOverlays.hpp"
#include "Platform/Notch/NotchCoverWindows.hpp"
#include "Linux/Windowing/CompositingManager.hpp"
#include "Support/X11WindowProbe.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

using Platform = X11Screens::PlatformScreen;

// An output's frame and visible frame: the platform's screen of its name while it agrees with
// the CRTC, else the CRTC's place with its size over the platform's scale.
TEST(X11ScreensPlacement, TakesThePlatformsScreenOfTheOutputWhileItAgreesWithTheCrtc) {
  struct Case {
    const char* name;
    std::vector<Platform> platform;
    double defaultRatio;
    Rect frame;
    Rect visibleFrame;
  };
  const QRect crtc(1920, 0, 2560, 1440);
  const std::vector<Case> cases{
      {"the platform's screen, without the desktop's panel",
       {{"DP-1", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 1},
        {"HDMI-1", QRect(1920, 0, 2560, 1440), QRect(1920, 32, 2560, 1408), 1}},
       1,
       Rect(1920, 0, 2560, 1440),
       Rect(1920, 32, 2560, 1408)},
      {"scaled by two: the origin stays in pixels, the size halves",
       {{"HDMI-1", QRect(1920, 0, 1280, 720), QRect(1920, 0, 1280, 690), 2}},
       1,
       Rect(1920, 0, 1280, 720),
       Rect(1920, 0, 1280, 690)},
      {"no screen of that name: the CRTC over the platform's scale, all of it visible",
       {{"DP-1", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050), 1}},
       2,
       Rect(1920, 0, 1280, 720),
       Rect(1920, 0, 1280, 720)},
      {"a screen the platform knows as it was before a move: the CRTC's place",
       {{"HDMI-1", QRect(0, 1080, 2560, 1440), QRect(0, 1110, 2560, 1410), 1}},
       1,
       Rect(1920, 0, 2560, 1440),
       Rect(1920, 0, 2560, 1440)},
      {"an available area outside the screen is none",
       {{"HDMI-1", QRect(1920, 0, 2560, 1440), QRect(0, 0, 100, 100), 1}},
       1,
       Rect(1920, 0, 2560, 1440),
       Rect(1920, 0, 2560, 1440)},
      {"no platform at all, and no scale", {}, 0, Rect(1920, 0, 2560, 1440), Rect(1920, 0, 2560, 1440)},
  };
  for (const auto& [name, platform, ratio, frame, visibleFrame] : cases) {
    const auto screen = X11Screens::placed("HDMI-1", crtc, platform, ratio);
    EXPECT_EQ(screen.frame, frame) << name;
    EXPECT_EQ(screen.visibleFrame, visibleFrame) << name;
    EXPECT_FALSE(screen.notchArea) << name;
    EXPECT_EQ(screen.safeAreaInsets, EdgeInsets{}) << name;
  }
}

// The display ids the fixture reads, without its server.
struct DisplayIds : testing::RandRFixture {
  using RandRFixture::idOf;
};

// The child's side: the real window server over the X server $DISPLAY names, as the Linux world
// composes it. It tells the parent the windows' ids, then places them again on "again" and ends
// on "quit" (or when its input closes).
TEST(X11WindowsChild, DISABLED_ShowsTheOverlaysOnTheServersScreens) {
  std::string why;
  auto x11 = RandRDisplays::open("", false, &why);
  ASSERT_TRUE(x11) << why;
  const auto dummy0 = DisplayIds::idOf(*x11, "DUMMY0");
  const auto dummy1 = DisplayIds::idOf(*x11, "DUMMY1");
  ASSERT_NE(dummy0, 0u);
  ASSERT_NE(dummy1, 0u);
  DeskState desk{DeskFile::builtIn("/tmp")};
  VirtualClock clock;
  WindowServer server(desk);
  server.setScreenSource(std::make_shared<X11Screens>(*x11->repository));
  server.setComposites(CompositingManager::isRunning());
  EXPECT_FALSE(server.composites()) << "a bare Xorg composites nothing";
  ASSERT_TRUE(server.screen(dummy1)) << "the server's screens are found by the display list's ids";
  EXPECT_EQ(server.screens().front().displayID, dummy0) << "the primary first";

  DimmingOverlays overlays(server);
  NotchCoverWindows notches(server);
  BlackoutWindows blackout(server, clock, nullptr);
  // The blackout first: the overlay ordered front after it stays below its higher level.
  const auto place = [&] {
    EXPECT_TRUE(blackout.cover(dummy0));
    overlays.show({{dummy1, 0.25f}});
    notches.cover({dummy0, dummy1});
    EXPECT_EQ(notches.window(dummy0), nullptr) << "X has no camera housing to cover";
    EXPECT_EQ(notches.window(dummy1), nullptr);
  };
  place();
  ASSERT_TRUE(overlays.window(dummy1));
  ASSERT_TRUE(blackout.window(dummy0));
  std::cout << "overlay " << overlays.window(dummy1)->winId() << "\nblackout " << blackout.window(dummy0)->winId()
            << "\nready" << std::endl;
  std::string line;
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 20) <= 0) continue;
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line == "quit") break;
    if (line == "again") {
      place();
      std::cout << "placed" << std::endl;
    }
    line.clear();
  }
}

class X11Windows : public testing::RandRFixture {
 protected:
  // Starts the child on this server; true once it said the windows' ids.
  bool startChild() {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(server.display()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=X11WindowsChild.*"});
    if (!child.waitForStarted(30'000)) return false;
    const auto said = readUntil("ready");
    for (const auto& line : said) {
      const auto words = line.split(' ');
      if (words.size() == 2 && words[0] == "overlay") overlay = words[1].toUInt();
      if (words.size() == 2 && words[0] == "blackout") blackoutWindow = words[1].toUInt();
    }
    return overlay && blackoutWindow;
  }
  // The child's lines up to and with `last`, waited for with a generous bound.
  QStringList readUntil(const QString& last) {
    QStringList lines;
    const QDeadlineTimer deadline(120'000);
    while (!deadline.hasExpired()) {
      while (child.canReadLine()) {
        lines << QString::fromUtf8(child.readLine()).trimmed();
        if (lines.back() == last) return lines;
      }
      if (child.state() == QProcess::NotRunning) break;
      child.waitForReadyRead(100);
    }
    ADD_FAILURE() << "the child did not say " << last.toStdString() << ": " << lines.join('|').toStdString()
                  << child.readAllStandardError().toStdString();
    return lines;
  }
  void TearDown() override {
    if (child.state() == QProcess::NotRunning) return;
    child.write("quit\n");
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(60'000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
  }
  // Waits until the window stands mapped at `frame`.
  static bool standsAt(const testing::X11WindowProbe& probe, xcb_window_t id, const QRect& frame) {
    return testing::waitUntil([&] {
      const auto window = probe.read(id);
      return window && window->mapped && window->frame == frame;
    });
  }
  static QRect rectOf(const std::optional<Rect>& rect) {
    return rect ? QRect(int(rect->minX()), int(rect->minY()), int(rect->width()), int(rect->height())) : QRect();
  }

  QProcess child;
  xcb_window_t overlay = 0;
  xcb_window_t blackoutWindow = 0;
};

TEST_F(X11Windows, OverlaysStandOnTheirOutputsUnlistedAndLetClicksThroughOnlyWhereTheyShouldAndFollowAMove) {
  const auto first = listed("DUMMY0").geometry;
  ASSERT_TRUE(first);
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, int(first->width()), 0));
  const QRect left = rectOf(first);
  const QRect right = rectOf(listed("DUMMY1").geometry);
  ASSERT_EQ(right, QRect(left.width(), 0, 1280, 720));
  testing::X11WindowProbe probe(server.display());
  ASSERT_TRUE(probe.isConnected());
  // A window of another program on DUMMY1, under the overlay.
  testing::PlainWindow below(server.display(), right);
  ASSERT_TRUE(startChild());

  // The overlay covers DUMMY1 exactly, the blackout DUMMY0: the outputs' real places.
  EXPECT_TRUE(standsAt(probe, overlay, right)) << probe.read(overlay)->frame.x();
  EXPECT_TRUE(standsAt(probe, blackoutWindow, left));
  // Neither is a window of its own: the window manager would not manage or list them.
  EXPECT_TRUE(probe.read(overlay)->overrideRedirect);
  EXPECT_TRUE(probe.read(blackoutWindow)->overrideRedirect);
  // The higher level stays above: the blackout over the overlay ordered front after it.
  EXPECT_TRUE(testing::waitUntil([&] {
    const auto order = probe.stackingOrder();
    const auto blackoutAt = std::find(order.begin(), order.end(), blackoutWindow);
    return blackoutAt != order.end() && std::find(order.begin(), blackoutAt, overlay) != blackoutAt;
  })) << "the overlay above the blackout";
  // The overlay takes no input at all; the blackout takes the keyboard and every click.
  const auto input = probe.shape(overlay, XCB_SHAPE_SK_INPUT);
  ASSERT_TRUE(input);
  EXPECT_TRUE(input->empty()) << input->size() << " input rectangles";
  const auto blackoutInput = probe.shape(blackoutWindow, XCB_SHAPE_SK_INPUT);
  ASSERT_TRUE(blackoutInput);
  QRegion blackoutInputRegion;
  for (const auto& rect : *blackoutInput) blackoutInputRegion += rect;
  EXPECT_EQ(blackoutInputRegion, QRegion(0, 0, left.width(), left.height()));
  // No compositor: the overlay at opacity 0.75 shows three rows in four, opaque, none of them
  // wider than the window.
  const auto bounding = probe.shape(overlay, XCB_SHAPE_SK_BOUNDING);
  ASSERT_TRUE(bounding);
  long shown = 0;
  for (const auto& rect : *bounding) {
    EXPECT_EQ(rect.width(), right.width());
    shown += long(rect.width()) * rect.height();
  }
  EXPECT_NEAR(double(shown) / (right.width() * right.height()), 0.75, 0.01);

  // A click at DUMMY1's centre reaches the window below the overlay.
  ASSERT_TRUE(testing::X11WindowProbe::click(server.display(), right.center()));
  EXPECT_TRUE(testing::waitUntil([&] { return !below.presses().empty(); })) << "the click stayed in the overlay";
  if (!below.presses().empty()) {
    EXPECT_EQ(below.presses().front(), right.center());
  }

  // DUMMY1 moves below DUMMY0 and takes another mode: placed again, the overlay follows it.
  ASSERT_TRUE(server.defineMode(1024, 768));
  ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY1", "1024x768"}));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", "1024x768", "--pos", QString("0x%1").arg(left.height())}));
  const QRect moved = rectOf(listed("DUMMY1").geometry);
  ASSERT_EQ(moved, QRect(0, left.height(), 1024, 768));
  child.write("again\n");
  readUntil("placed");
  EXPECT_TRUE(standsAt(probe, overlay, moved)) << probe.read(overlay)->frame.y();
  EXPECT_TRUE(standsAt(probe, blackoutWindow, left));

  // DUMMY1 switched off: placed again, its overlay goes.
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--off"}));
  child.write("again\n");
  readUntil("placed");
  EXPECT_TRUE(testing::waitUntil([&] {
    const auto window = probe.read(overlay);
    return !window || !window->mapped;
  }));
  EXPECT_TRUE(standsAt(probe, blackoutWindow, left));
}

}  // namespace
}  // namespace tarnivox
