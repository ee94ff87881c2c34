// The presets page on the real application: "Применить" of a stored preset sets the monitor's
// brightness and marks the preset's chip selected; its menus and the save form are read out.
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

// A screen reader reaches the menus of «Новый пресет» and «Ещё…» and the save form: each is
// listed among the application's windows while open, its items named.
TEST_F(PresetsPageOnScreen, TheMenusAndTheSaveFormAreReadOut) {
  app.writePresets({Preset{Uuid::random(), "Тихо", {}}});
  app.start();
  const auto opened = app.tvx({"open", "presets"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();

  app.click(app.get(Role::pushButton, "Новый пресет"));
  const auto fromCurrent = app.get(Role::menuItem, "Из текущих настроек…");
  EXPECT_TRUE(app.find(Role::menuItem, "Пустой").has_value());
  EXPECT_FALSE(app.findAll(Role::popupMenu).empty());

  app.click(fromCurrent);
  const auto form = app.get(Role::dialog, "Новый пресет");
  EXPECT_TRUE(app.find(Role::text, "Название", form).has_value());
  EXPECT_TRUE(app.find(Role::pushButton, "Сохранить", form).has_value());
  app.shot("presets-save-form");
  app.click(app.get(Role::pushButton, "Отмена", form));
  app.waitUntil([&] { return !app.find(Role::dialog, "Новый пресет").has_value(); }, "the save form closed");

  app.click(app.get(Role::pushButton, "Ещё…"));
  for (const auto* item : {"Обновить из текущих", "Выше", "Ниже", "Удалить"})
    EXPECT_TRUE(app.find(Role::menuItem, QString::fromUtf8(item)).has_value()) << item;
  app.click(app.get(Role::menuItem, "Дублировать"));
  app.waitUntil(
      [&] {
        const auto file = app.presetsFile();
        return file.is_object() && file.contains("presets") && file["presets"].size() == 2;
      },
      "the duplicate in presets.json");
  app.waitUntil([&] { return !app.find(Role::menuItem, "Дублировать").has_value(); }, "the menu closed");
}

}  // namespace
}  // namespace tarnivox
