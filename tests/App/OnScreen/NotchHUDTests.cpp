// The on-screen HUD on the real application: a brightness command shows the panel under the
// built-in display's notch, never taking the focus, and a command for the monitor moves it under
// that monitor's menu bar.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;

class NotchHUD : public ::testing::Test {
 protected:
  // Waits until exactly one visible HUD window lies at `frame`, and answers its id.
  QString waitForPanelAt(const QRect& frame) {
    QString id;
    app.waitUntil(
        [&] {
          const auto ids = app.visibleWindows("Tarnivox HUD");
          if (ids.size() != 1) return false;
          id = ids.constFirst();
          return app.windowFrame(id) == frame;
        },
        QStringLiteral("one HUD window at %1x%2+%3+%4")
            .arg(frame.width())
            .arg(frame.height())
            .arg(frame.x())
            .arg(frame.y())
            .toStdString());
    return id;
  }

  OnScreenApp app;
};

TEST_F(NotchHUD, ABrightnessCommandShowsThePanelOnItsDisplayWithoutTakingTheFocus) {
  app.start();
  const auto builtIn = app.tvx({"brightness", "Built-in Display", "50"});
  ASSERT_EQ(builtIn.status, 0) << builtIn.err.toStdString();
  const auto id = waitForPanelAt(QRect(436, 0, 640, 90));
  app.shot("hud", "Tarnivox HUD");
  EXPECT_TRUE(app.windowProperty(id, "WM_HINTS").contains("Client accepts input or input focus: False"))
      << app.windowProperty(id, "WM_HINTS").toStdString();

  const auto monitor = app.tvx({"brightness", "DELL U2720Q", "40"});
  ASSERT_EQ(monitor.status, 0) << monitor.err.toStdString();
  EXPECT_EQ(waitForPanelAt(QRect(2152, 24, 640, 90)), id);
  // The island paints on a real screen: no painter refused its device (an effect nested in the
  // content's blur did, every frame of a collapse).
  EXPECT_FALSE(app.log().contains("QPainter")) << app.log().toStdString();
}

}  // namespace
}  // namespace tarnivox
