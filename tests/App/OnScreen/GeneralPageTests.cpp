// The general page on the real application: the experimental features switched on by a click
// reach the settings file, and the integrations join the sidebar.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class GeneralPage : public ::testing::Test {
 protected:
  // The switch of a row, under either role a checkable button may take.
  std::optional<OnScreenApp::Element> switchNamed(const QString& name) {
    for (const char* role : {Role::checkBox, Role::toggleButton, Role::pushButton})
      if (auto found = app.find(role, name)) return found;
    return std::nullopt;
  }

  OnScreenApp app;
};

TEST_F(GeneralPage, TheExperimentalSwitchReachesTheSettingsAndBringsTheIntegrations) {
  app.start();
  const auto opened = app.tvx({"open", "general"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  const QString title = QStringLiteral("Экспериментальные функции");
  app.waitUntil([&] { return switchNamed(title).has_value(); }, "the switch «Экспериментальные функции»");
  // The switch lies below the fold: the wheel over the page brings it into view, each notch
  // handled before the next, so that the page has stopped when the switch is clicked.
  const auto page = app.centre(app.get(Role::label, QStringLiteral("Основные настройки")));
  const QRect window = app.windowFrame(app.visibleWindows(QStringLiteral("Tarnivox")).value(0));
  const auto experimental = switchNamed(title);
  ASSERT_TRUE(experimental);
  app.click(app.scrollIntoView(*experimental, page, window).center());
  app.waitUntil(
      [&] {
        const auto settings = app.settingsFile();
        return settings.is_object() && settings.value("experimentalEnabled", false) &&
               app.find(Role::listItem, QStringLiteral("Интеграции")).has_value();
      },
      "\"experimentalEnabled\": true stored and «Интеграции» in the sidebar");
  EXPECT_TRUE(app.isChecked(switchNamed(title)));
  app.shot("general");
}

}  // namespace
}  // namespace tarnivox
