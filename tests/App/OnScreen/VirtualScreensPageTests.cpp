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
  app.click(waitFor({Role::pushButton, Role::toggleButton}, QStringLiteral("Создать")));
  app.click(waitFor({Role::menuItem}, QStringLiteral("2560×1440 HiDPI")));
  app.waitUntil([&] { return app.tvx({"list"}).out.contains("Виртуальный 1"); }, "`tvx list` lists «Виртуальный 1»");
  waitFor({Role::pushButton, Role::toggleButton}, QStringLiteral("Показать в окне"));
  app.shot("virtual");
}

}  // namespace
}  // namespace tarnivox
