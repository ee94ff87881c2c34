// The studio page on the real application: a command opens it, a click on a layout card
// chooses the layout, which the settings file keeps and the card reports as selected.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class StudioPageOnScreen : public ::testing::Test {
 protected:
  OnScreenApp app;
};

TEST_F(StudioPageOnScreen, ACommandOpensThePageAndAClickChoosesTheLayout) {
  app.start();
  const auto opened = app.tvx({"open", "studio"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  app.waitUntil([&] { return app.find(Role::pushButton, "Три экрана").has_value(); }, "the card «Три экрана»");
  // The layout cards lie below the map, past the bottom of a window of the default size: the
  // wheel over the page scrolls them into view, each notch handled before the next, so that the
  // page has stopped when the card is clicked.
  const QPoint header = app.centre(app.get(Role::pushButton, "Включить «Студию»"));
  const auto card = app.get(Role::pushButton, "Три экрана");
  const QRect window = app.windowFrame(app.visibleWindows(QStringLiteral("Tarnivox")).value(0));
  app.click(app.scrollIntoView(card, QPoint(app.centre(card).x(), header.y() + 120), window).center());
  app.waitUntil(
      [&] {
        const auto settings = app.settingsFile();
        return settings.is_object() && settings.contains("studio.layout") && settings["studio.layout"] == "three" &&
               app.isSelected(app.find(Role::pushButton, "Три экрана"));
      },
      "\"studio.layout\": \"three\" stored and «Три экрана» selected");
  app.shot("studio");
}

}  // namespace
}  // namespace tarnivox
