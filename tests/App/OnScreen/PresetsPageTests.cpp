// The presets page on the real application: "Применить" of a stored preset sets the monitor's
// brightness and marks the preset's chip selected.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class PresetsPageOnScreen : public ::testing::Test {
 protected:
  OnScreenApp app;
};

TEST_F(PresetsPageOnScreen, ApplyingAStoredPresetSetsTheMonitorAndSelectsItsChip) {
  DisplaySettings quiet;
  quiet.brightness = 0.3f;
  app.writePresets({Preset{Uuid::random(), "Тихо", {{"4268-16816-1112687436", quiet}}}});
  app.start();
  const auto opened = app.tvx({"open", "presets"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  app.waitUntil([&] { return app.find(Role::pushButton, "Применить").has_value(); }, "«Тихо»'s «Применить» shown");

  app.click(app.get(Role::pushButton, "Применить"));
  app.waitUntil(
      [&] {
        const auto listed = app.tvx({"list"}).out;
        for (const auto& line : listed.split(QLatin1Char('\n'))) {
          const auto columns = line.split(QLatin1Char('\t'));
          if (columns.size() > 2 && columns[0] == QStringLiteral("DELL U2720Q")) return columns[2] == QStringLiteral("30 %");
        }
        return false;
      },
      "«DELL U2720Q» at 30 % in `tvx list`");
  app.waitUntil([&] { return app.isSelected(app.find(Role::pushButton, "Применить")); }, "«Тихо»'s chip selected");
  app.shot("presets");
}

}  // namespace
}  // namespace tarnivox
