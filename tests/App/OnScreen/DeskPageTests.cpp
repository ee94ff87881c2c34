// The desk on the real application: the mirror tool, then a tile dragged onto another makes
// that display mirror the dragged one, and the notice says so.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class DeskPage : public ::testing::Test {
 protected:
  // A button of the page under either role a checkable button may take.
  OnScreenApp::Element button(const QString& name) {
    std::optional<OnScreenApp::Element> found;
    app.waitUntil(
        [&] {
          for (const char* role : {Role::pushButton, Role::toggleButton, Role::checkBox}) {
            found = app.find(role, name);
            if (found) return true;
          }
          return false;
        },
        "the button «" + name.toStdString() + "»");
    return *found;
  }

  OnScreenApp app;
};

TEST_F(DeskPage, TheMirrorToolLinksOffice24OntoDell) {
  app.start();
  const auto opened = app.tvx({"open", "desk"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  app.click(button(QStringLiteral("Зеркало")));
  app.waitUntil([&] { return app.isChecked(button(QStringLiteral("Зеркало"))); }, "the mirror tool chosen");

  const auto office = button(QStringLiteral("Office 24"));
  const auto dell = button(QStringLiteral("DELL U2720Q"));
  app.drag(app.centre(office), app.centre(dell));
  app.waitUntil(
      [&] {
        return app.log().contains(QStringLiteral("Did mirror 2 of 3")) &&
               app.find(Role::label, QStringLiteral("Зеркалирование включено")).has_value();
      },
      "DELL mirrors Office 24 and the notice shows");
  app.shot("desk");
}

}  // namespace
}  // namespace tarnivox
