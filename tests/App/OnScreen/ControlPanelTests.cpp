// The «Пульт» on the real application, in its floating panel: the stored widgets with grayscale
// joining the compact row, then "Настройки" opens the main window at the desk without touching
// the stored list.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class ControlPanelOnScreen : public ::testing::Test {
 protected:
  static constexpr char storedWidgets[] = "desk,displays,nightShift";

  // The floating panel's window, once it is up.
  OnScreenApp::Element panel() {
    std::optional<OnScreenApp::Element> found;
    app.waitUntil(
        [&] {
          for (const auto& window : app.windows())
            if (app.name(window) == QStringLiteral("Пульт")) found = window;
          return found.has_value();
        },
        "the window «Пульт»");
    return *found;
  }
  // A button of the panel under any role a button, checkable or not, may take.
  std::optional<OnScreenApp::Element> button(const QString& name, const OnScreenApp::Element& within) {
    for (const char* role : {Role::pushButton, Role::toggleButton, Role::checkBox})
      if (auto found = app.find(role, name, within)) return found;
    return std::nullopt;
  }

  OnScreenApp app;
};

TEST_F(ControlPanelOnScreen, TheStoredWidgetsShowWithGrayscaleAndSettingsOpensTheDesk) {
  app.settings["panelWidgets"] = storedWidgets;
  app.start();
  ASSERT_EQ(app.tvx({"grayscale", "on"}).status, 0);
  ASSERT_EQ(app.tvx({"open", "pult"}).status, 0);
  const auto window = panel();
  app.waitUntil(
      [&] {
        if (!button(QStringLiteral("Открыть Стол"), window)) return false;
        for (const char* display : {"Built-in Display", "DELL U2720Q", "Office 24"})
          if (!app.find(Role::label, QString::fromUtf8(display), window)) return false;
        const auto nightShift = button(QStringLiteral("Ночной свет"), window);
        const auto grayscale = button(QStringLiteral("Ч/б"), window);
        if (!nightShift || !grayscale) return false;
        // Side by side in one row.
        const QRect left = app.extents(*nightShift), right = app.extents(*grayscale);
        return left.center().y() == right.center().y() && left.right() < right.left() &&
               !button(QStringLiteral("Адаптивный белый"), window);
      },
      "the desk map, three cards, «Ночной свет» and «Ч/б» side by side, no «Адаптивный белый»");
  app.shot("pult", QStringLiteral("Пульт"));

  app.click(app.get(Role::pushButton, QStringLiteral("Настройки"), window));
  app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, QStringLiteral("Стол"))); },
                "«Стол» selected in the main window");
  const auto settings = app.settingsFile();
  ASSERT_TRUE(settings.is_object());
  EXPECT_EQ(settings.value("panelWidgets", std::string()), storedWidgets);
}

// Where the floating «Пульт» opens: its top-right corner 10 points inside the top-right of the
// visible frame of the screen under the pointer, kept inside the real screen the pointer is on.
class ControlPanelOnADesktop : public ControlPanelOnScreen {
 protected:
  ControlPanelOnADesktop() { app.windowManager = true; }

  struct Case {
    const char* where;
    QPoint pointer;
    QPoint topRight;  // the panel's top-right corner: one past its last column, its first row
  };

  void expectOpensAt(const Case& c) {
    SCOPED_TRACE(c.where);
    app.movePointer(c.pointer);
    ASSERT_EQ(app.tvx({"open", "pult"}).status, 0);
    QRect frame;
    app.waitUntil(
        [&] {
          const auto ids = app.visibleWindows(QStringLiteral("Пульт"));
          if (ids.size() != 1) return false;
          frame = app.windowFrame(ids.constFirst());
          return frame.isValid() && QPoint(frame.x() + frame.width(), frame.y()) == c.topRight;
        },
        QStringLiteral("the «Пульт» with its top-right corner at %1, %2 (%3)")
            .arg(c.topRight.x())
            .arg(c.topRight.y())
            .arg(c.where)
            .toStdString());
    EXPECT_TRUE(QRect(QPoint(0, 0), app.screenSize).contains(frame));
  }
};

TEST_F(ControlPanelOnADesktop, OpensAtTheTopRightOfTheScreenUnderThePointer) {
  app.start();
  const Case cases[] = {
      {"the built-in display", {700, 500}, {1502, 42}},
      {"the monitor", {2400, 600}, {3422, 34}},
      {"Office 24", {4400, 600}, {5342, 34}},
      {"the real screen beyond the desk's screens", {5370, 1150}, {5366, 10}},
      {"the built-in display again", {200, 900}, {1502, 42}},
  };
  for (const auto& c : cases) expectOpensAt(c);
}

TEST_F(ControlPanelOnADesktop, StaysInsideARealScreenNarrowerThanTheDesk) {
  // The monitor's half of the desk lies mostly beyond the right edge of a 2560-pixel screen.
  app.screenSize = QSize(2560, 1440);
  app.start();
  expectOpensAt({"the monitor", {2400, 600}, {2550, 34}});
}

}  // namespace
}  // namespace tarnivox
