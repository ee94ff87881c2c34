// A display's page on the real application: the sidebar opens the monitor's page, its rename
// question takes a new name, and the command line lists the monitor under it.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class DisplayPageOnScreen : public ::testing::Test {
 protected:
  OnScreenApp app;
};

TEST_F(DisplayPageOnScreen, TheRenameQuestionNamesTheMonitorEverywhere) {
  app.start();
  // The window is up and answers the router before the click.
  ASSERT_EQ(app.tvx({"open", "general"}).status, 0);
  app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, "Основные настройки")); },
                "«Основные настройки» selected");
  app.click(app.get(Role::listItem, "DELL U2720Q"));
  app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, "DELL U2720Q")); }, "«DELL U2720Q» selected");
  app.waitUntil([&] { return app.find(Role::pushButton, "Переименовать…").has_value(); }, "the page's rename button");
  app.click(app.get(Role::pushButton, "Переименовать…"));
  app.waitUntil([&] { return app.find(Role::text, "Имя экрана").has_value(); }, "the rename field");
  app.key("ctrl+a", "Имя экрана");
  app.type("Work 27", "Имя экрана");
  app.key("Return", "Имя экрана");
  app.waitUntil(
      [&] {
        const auto listed = app.tvx({"list"});
        for (const auto& line : listed.out.split('\n'))
          if (line.contains("4268-16816-1112687436") && line.contains("Work 27")) return true;
        return false;
      },
      "`tvx list` shows «Work 27» for 4268-16816-1112687436");
  app.shot("display-page");
}

}  // namespace
}  // namespace tarnivox
