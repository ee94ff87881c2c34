// The rules page on the real application: "Новое правило" opens the editor on the built-in
// display and the stored preset, and Return stores the rule in the presets file.
#include <gtest/gtest.h>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

// A token of the editor's sentence: a button that opens a menu.
constexpr char kButtonMenu[] = "button menu";

class RulesPageOnScreen : public ::testing::Test {
 protected:
  OnScreenApp app;
};

TEST_F(RulesPageOnScreen, ANewRuleIsSavedWithReturn) {
  const Preset work{Uuid::random(), "Работа", {}};
  app.writePresets({work});
  app.start();
  const auto opened = app.tvx({"open", "rules"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  app.click(app.get(Role::pushButton, "Новое правило"));
  app.get(kButtonMenu, "Built-in Display");
  app.get(kButtonMenu, "Пресет «Работа»");
  app.key("Return", "Правило");
  app.waitUntil(
      [&] {
        const auto file = app.presetsFile();
        const auto rules = file.find("rules");
        if (rules == file.end() || !rules->is_array() || rules->size() != 1) return false;
        const auto& rule = rules->front();
        return rule.value("isEnabled", false) && rule.value("presetID", std::string()) == work.id.string() &&
               rule.value("trigger", Json()) == Json::parse(R"({"displayConnected": {"hardwareKey": "1552-41010-0"}})");
      },
      "one enabled rule on the built-in display with «Работа» in presets.json");
  app.shot("rules");
}

}  // namespace
}  // namespace tarnivox
