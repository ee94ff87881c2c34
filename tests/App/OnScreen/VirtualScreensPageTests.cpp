// The virtual-screens page on the real application: "Создать" offers the sizes, one makes a live
// virtual screen that `tvx list` lists, and its row gains the picture-in-picture button.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class VirtualScreensPage : public ::testing::Test {
 protected:
  // An element of the page under any of `roles`, once AT-SPI finds it.
  OnScreenApp::Element waitFor(std::initializer_list<const char*> roles, const QString& name) {
    std::optional<OnScreenApp::Element> found;
    app.waitUntil(
        [&] {
          for (const char* role : roles) {
            found = app.find(role, name);
            if (found) return true;
          }
          return false;
        },
        "«" + name.toStdString() + "»");
    return *found;
  }

  OnScreenApp app;
};

TEST_F(VirtualScreensPage, CreatingAScreenListsItAndOffersItsPicture) {
  app.start();
  const auto opened = app.tvx({"open", "virtual"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  // The empty list's «Создать» chip, which assistive technologies know by what it does.
  // (the list's footer keeps a hidden chip of the same name: the one with room on screen).
  std::optional<OnScreenApp::Element> create;
  app.waitUntil(
      [&] {
        for (const auto& element : app.findAll(Role::pushButton))
          if (app.name(element) == QStringLiteral("Добавить виртуальный экран") && !app.extents(element).isEmpty())
            create = element;
        return create.has_value();
      },
      "the chip «Создать» on screen");
  const QRect chip = app.extents(*create);
  app.click(*create);
  // The menu's items are not on the accessibility bus: its second entry, «2560×1440 HiDPI», is
  // clicked where the menu opens under the chip.
  app.click(QPoint(chip.left() + 40, chip.bottom() + 34));
  app.waitUntil([&] { return app.tvx({"list"}).out.contains("Виртуальный 1"); }, "`tvx list` lists «Виртуальный 1»");
  waitFor({Role::label}, QStringLiteral("2560×1440 HiDPI"));
  // The chip is checkable: a check box to assistive technologies.
  waitFor({Role::pushButton, Role::toggleButton, Role::checkBox}, QStringLiteral("Показать в окне"));
  app.shot("virtual");
}

}  // namespace
}  // namespace tarnivox
