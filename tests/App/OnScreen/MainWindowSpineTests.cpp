// The main window's spine on the real application: a command chooses the page and the sidebar
// follows; a click on a row chooses another page, and the selection moves with it.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class MainWindowSpine : public ::testing::Test {
 protected:
  OnScreenApp app;
};

TEST_F(MainWindowSpine, ACommandAndAClickChooseThePageAndTheSidebarFollows) {
  app.start();
  const auto opened = app.tvx({"open", "general"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, "Основные настройки")); },
                "«Основные настройки» selected");

  app.click(app.get(Role::listItem, "Консоль"));
  app.waitUntil(
      [&] {
        return app.isSelected(app.find(Role::listItem, "Консоль")) &&
               !app.isSelected(app.find(Role::listItem, "Основные настройки"));
      },
      "«Консоль» selected, «Основные настройки» not");
  app.shot("spine");
}

}  // namespace
}  // namespace tarnivox
