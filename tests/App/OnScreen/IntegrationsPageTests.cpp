// The integrations page on the real application: a link row run from the page acts like the
// link opened by another program.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class IntegrationsPage : public ::testing::Test {
 protected:
  OnScreenApp app;

  // The monitor's level as `tvx list` gives it (its columns are split by tabs), or nothing.
  QString monitorLevel() {
    for (const auto& line : app.tvx({"list"}).out.split('\n'))
      if (const auto columns = line.split('\t'); columns.size() > 2 && columns[0] == "DELL U2720Q") return columns[2];
    return {};
  }
};

TEST_F(IntegrationsPage, ALinkRowRunsItsLink) {
  app.settings["experimentalEnabled"] = true;
  app.start();
  // The monitor answers DDC/CI at 60 % once the application has read it.
  app.waitUntil([&] { return monitorLevel() == "60 %"; }, "«DELL U2720Q» at 60 % in `tvx list`");
  const auto opened = app.tvx({"open", "links"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  const auto row = app.get(Role::listItem, "DELL U2720Q: 50 %");
  // The row lies below the window's bottom edge: a click on the title gives the page the keys,
  // and Page Down scrolls it up.
  app.click(app.get(Role::label, "Интеграции"));
  app.key("Next");
  app.waitUntil([&] { return app.extents(row).bottom() < 560; }, "«DELL U2720Q: 50 %» scrolled into the window");
  app.click(app.get(Role::pushButton, "Выполнить", row));
  app.waitUntil([&] { return monitorLevel() == "50 %"; }, "«DELL U2720Q» at 50 % in `tvx list`");
  app.shot("links");
}

}  // namespace
}  // namespace tarnivox
