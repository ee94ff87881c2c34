// The editor of the «Пульт» on the real application, nothing stored: from the control panel's
// "Изменить «Пульт»" to the page, then the tile «Ч/б» dragged onto the upper half of the
// preview's «Стол» lands before it in "panelWidgets".
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class PanelEditorOnScreen : public ::testing::Test {
 protected:
  OnScreenApp app;
};

TEST_F(PanelEditorOnScreen, DraggingGrayscaleOntoTheDeskPlacesItBeforeTheDesk) {
  app.start();
  ASSERT_EQ(app.tvx({"open", "pult"}).status, 0);
  app.click(app.get(Role::pushButton, QStringLiteral("Изменить «Пульт»")));
  std::optional<OnScreenApp::Element> window;
  app.waitUntil(
      [&] {
        for (const auto& shown : app.windows())
          if (app.name(shown) == "Tarnivox") window = shown;
        return window && app.find(Role::pushButton, QStringLiteral("Сбросить"), window).has_value();
      },
      "the main window shows the editor of the «Пульт»");
  // The gallery scrolls until the tile «Ч/б» is inside the window, each notch handled before the
  // next, so that the gallery has stopped when the drag starts.
  const QRect frame = app.extents(*window);
  const auto tile = app.get(Role::pushButton, QStringLiteral("Ч/б"), window);
  app.scrollIntoView(tile, QPoint(app.centre(tile).x(), frame.center().y()), frame);
  // A placed widget of the preview is one element named by its title (a panel).
  const auto desk = app.get(QStringLiteral("panel"), QStringLiteral("Стол"), window);
  const QRect block = app.extents(desk);
  app.drag(app.centre(tile), QPoint(block.center().x(), block.top() + block.height() / 4));
  app.waitUntil(
      [&] {
        return app.settingsFile().value("panelWidgets", std::string()) ==
               "presets,grayscale,desk,displays,nightShift,trueTone,virtualScreens,studio";
      },
      "«Ч/б» stored before «Стол»");
  app.shot("panel-editor");
}

}  // namespace
}  // namespace tarnivox
