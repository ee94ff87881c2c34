// The welcome tour on the real application: never seen, it lies over the main window; the
// right-arrow key walks to the last step, the remembered-settings switch is turned off there,
// and Return ends the tour, which stores both settings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

const QString tourWindow = QStringLiteral("Знакомство");

class WelcomeTour : public ::testing::Test {
 protected:
  OnScreenApp app;
};

TEST_F(WelcomeTour, RightArrowsToTheEndThenReturnStoresTheSwitchAndTheSeenMark) {
  app.settings.erase("welcomeSeen");
  app.start();
  app.waitUntil([&] { return !app.visibleWindows(tourWindow).isEmpty(); }, "the tour's dialog");
  app.get(Role::pushButton, QStringLiteral("Шаг 1 из 7"));
  app.shot("tour", tourWindow);
  for (int i = 0; i < 6; ++i) app.key("Right", tourWindow);
  app.get(Role::label, QStringLiteral("Всё готово"));
  app.waitUntil([&] { return app.isSelected(app.find(Role::pushButton, QStringLiteral("Шаг 7 из 7"))); },
                "the last dot selected");
  const auto remember = app.get(Role::checkBox, QStringLiteral("Запоминать настройки экранов"));
  EXPECT_TRUE(app.isChecked(remember));
  app.click(remember);
  app.waitUntil([&] { return !app.isChecked(app.find(Role::checkBox, QStringLiteral("Запоминать настройки экранов"))); },
                "the switch off");
  app.key("Return", tourWindow);
  app.waitUntil([&] { return app.visibleWindows(tourWindow).isEmpty(); }, "the tour gone");
  app.waitUntil(
      [&] {
        const auto file = app.settingsFile();
        return file.value("rememberDisplaySettings", true) == false && file.value("welcomeSeen", false) == true;
      },
      "rememberDisplaySettings false and welcomeSeen true in the settings file");
}

// On a desktop with a window manager the tour is a sheet over the main window, on first start
// as when it is shown again from the general page.
class WelcomeTourOnADesktop : public WelcomeTour {
 protected:
  WelcomeTourOnADesktop() { app.windowManager = true; }

  void expectOverTheMainWindow(const char* when) {
    SCOPED_TRACE(when);
    QRect main, tour;
    app.waitUntil(
        [&] {
          const auto mains = app.visibleWindows(QStringLiteral("Tarnivox"));
          const auto tours = app.visibleWindows(tourWindow);
          if (mains.size() != 1 || tours.size() != 1) return false;
          main = app.windowFrame(mains.constFirst());
          tour = app.windowFrame(tours.constFirst());
          return main.contains(tour) && std::abs(main.center().x() - tour.center().x()) <= 1;
        },
        std::string("the tour centred over the main window, ") + when);
  }
};

TEST_F(WelcomeTourOnADesktop, IsASheetOverTheMainWindowOnFirstStartAndWhenShownAgain) {
  app.settings.erase("welcomeSeen");
  app.start();
  expectOverTheMainWindow("on first start");
  app.shot("tour-desktop", tourWindow);
  app.click(app.get(Role::pushButton, QStringLiteral("Пропустить")));
  app.waitUntil([&] { return app.visibleWindows(tourWindow).isEmpty(); }, "the tour gone");

  app.tvx({"open", "general"});
  app.click(app.get(Role::pushButton, QStringLiteral("Показать знакомство снова")));
  expectOverTheMainWindow("shown again");
}

}  // namespace
}  // namespace tarnivox
