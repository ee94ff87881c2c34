// The on-screen HUD on the real application: a brightness command shows the panel under the
// built-in display's notch, never taking the focus, and a command for the monitor moves it under
// that monitor's menu bar. On a desktop with a window manager and no compositor the panel is a
// notification the manager leaves alone, clicks pass through it, nothing but the island covers
// what lies below, it goes after the HUD's time, and it stays inside the real screen.
//
// The HUD goes by itself after its time, which is shorter than the readings take on a busy
// machine: the application is held still from a command's answer until the readings are done, so
// that the HUD stands while they run. A reading that finds it gone already, or not yet where it
// goes, is taken again after a new command.
#include <gtest/gtest.h>

#include <functional>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;

const QString hudTitle = QStringLiteral("Tarnivox HUD");

class NotchHUD : public ::testing::Test {
 protected:
  // Brightness commands for `display` until, with the application held after one, the one
  // visible HUD window stands at `frame` and `reading` (when given) counts what it read. Answers
  // the window's id.
  QString whileShownAt(const QString& display, const QRect& frame,
                       const std::function<bool(const QString& id)>& reading = {}) {
    QString id;
    app.waitUntil(
        [&] {
          // Each command changes the level, so each one shows the HUD, or keeps it up.
          level_ = level_ == 40 ? 41 : 40;
          const auto run = app.tvx({"brightness", display, QString::number(level_)});
          if (run.status != 0) throw testing::OnScreenFailure("tvx brightness failed: " + run.err.toStdString());
          const auto held = app.hold();
          const auto ids = app.visibleWindows(hudTitle);
          if (ids.size() != 1 || app.windowFrame(ids.constFirst()) != frame) return false;
          id = ids.constFirst();
          return !reading || reading(id);
        },
        QStringLiteral("one HUD window at %1x%2+%3+%4 for %5%6")
            .arg(frame.width())
            .arg(frame.height())
            .arg(frame.x())
            .arg(frame.y())
            .arg(display, reading ? QStringLiteral(", its reading counted") : QString())
            .toStdString());
    return id;
  }

  OnScreenApp app;
  int level_ = 40;
};

TEST_F(NotchHUD, ABrightnessCommandShowsThePanelOnItsDisplayWithoutTakingTheFocus) {
  app.start();
  const QRect underNotch(436, 0, 640, 90);
  QString hints;
  QImage shown;
  const auto id = whileShownAt("Built-in Display", underNotch, [&](const QString& window) {
    hints = app.windowProperty(window, "WM_HINTS");
    shown = app.grab(underNotch);
    return true;
  });
  app.keepShot("hud", shown);
  EXPECT_TRUE(hints.contains("Client accepts input or input focus: False")) << hints.toStdString();
  EXPECT_EQ(whileShownAt("DELL U2720Q", QRect(2152, 24, 640, 90)), id);
  // The island paints on a real screen: no painter refused its device (an effect nested in the
  // content's blur did, every frame of a collapse).
  EXPECT_FALSE(app.log().contains("QPainter")) << app.log().toStdString();
}

class NotchHUDOnADesktop : public NotchHUD {
 protected:
  NotchHUDOnADesktop() { app.windowManager = true; }
};

TEST_F(NotchHUDOnADesktop, IsAnUnmanagedClickThroughIslandThatGoesAfterItsTime) {
  app.start();
  // Under the monitor's menu bar; the brightness pill is 180 × 32 points, 6 below the panel's
  // top, centred.
  const QRect frame(2152, 24, 640, 90);
  const QRect pill(320 - 90, 6, 180, 32);
  const QPoint panelCentre = frame.topLeft() + QPoint(320, 45);
  const QPoint pillCentre = frame.topLeft() + QPoint(320, 22);
  QString info, type, underPanel, underPill;
  QStringList managed;
  QImage shown;
  const auto id = whileShownAt("DELL U2720Q", frame, [&](const QString& window) {
    // Right after its first event the island may not have grown as far as the pill's centre:
    // the shot comes first, so that the hold is short when it does not count.
    shown = app.grab(frame);
    if (shown.size() != frame.size() || qGray(shown.pixel(pillCentre - frame.topLeft())) >= 48) return false;
    info = app.windowInfo(window);
    type = app.windowProperty(window, "_NET_WM_WINDOW_TYPE");
    managed = app.managedWindows();
    underPanel = app.windowUnderPointer(panelCentre);
    underPill = app.windowUnderPointer(pillCentre);
    return true;
  });
  app.keepShot("hud-desktop", shown);

  // The window manager neither manages nor lists it, though it manages the main window.
  EXPECT_TRUE(info.contains("Override Redirect State: yes")) << info.toStdString();
  EXPECT_TRUE(type.contains("_NET_WM_WINDOW_TYPE_NOTIFICATION")) << type.toStdString();
  EXPECT_FALSE(managed.contains(id)) << managed.join(' ').toStdString();
  const auto main = app.visibleWindows("Tarnivox");
  ASSERT_EQ(main.size(), 1);
  EXPECT_TRUE(managed.contains(main.constFirst())) << managed.join(' ').toStdString();

  // A click at its centre, or on the island itself, reaches what lies below: the same window as
  // once the HUD has gone.
  EXPECT_NE(underPanel, id);
  EXPECT_NE(underPill, id);

  // Without a compositor nothing outside the island is black: the white root shows there.
  const QRect allowed = pill.adjusted(-12, -3, 12, 3);  // the spring's overshoot and the edges' shading
  int blackOutside = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (qGray(shown.pixel(x, y)) < 48 && !allowed.contains(x, y)) ++blackOutside;
  EXPECT_EQ(blackOutside, 0);
  EXPECT_EQ(QColor(shown.pixel(320, 45)), QColor(Qt::white));

  app.waitUntil([&] { return app.visibleWindows(hudTitle).isEmpty(); }, "the HUD gone after its time");
  EXPECT_EQ(underPanel, app.windowUnderPointer(panelCentre));
  EXPECT_EQ(underPill, app.windowUnderPointer(pillCentre));
}

TEST_F(NotchHUDOnADesktop, StaysInsideARealScreenNarrowerThanTheDesk) {
  // The monitor's half of the desk lies mostly beyond the right edge of a 2560-pixel screen.
  app.screenSize = QSize(2560, 1440);
  app.start();
  EXPECT_FALSE(whileShownAt("DELL U2720Q", QRect(2560 - 640, 24, 640, 90)).isEmpty());
  EXPECT_FALSE(whileShownAt("Built-in Display", QRect(436, 0, 640, 90)).isEmpty());
}

}  // namespace
}  // namespace tarnivox
