// The hotkeys page over the composed application: the titles and symbols of bindings from their
// command words, the add menu, problems, and the empty state.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "Entities/Settings/Experimental.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "../PagesDesk.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Screens/MainWindow/Hotkeys/HotkeysPage.hpp"
#include "Shared/Controls/EmptyHint.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// The tests put bindings into the composed application, either as JSON in the defaults before
// start() or through its HotkeysModel afterwards, and then read the page's rows, hint and add
// menu. Bindings hold only command words, so the page has to look up display keys and preset ids
// to make a title. These two keys belong to the monitors the desk calls "DELL U2720Q" and "Office
// 24".
constexpr const char* dell = "4268-16816-1112687436";
constexpr const char* office = "7789-23305-16843009";

class HotkeysPageTest : public testing::PagesDesk {
 protected:
  // EXPECT_NE is used because gtest's ASSERT_ macros return void and do not compile in a function
  // that returns a value.
  HotkeysPage& page() {
    auto* page = open<HotkeysPage>(MainSection::hotkeys);
    EXPECT_NE(page, nullptr);
    return *page;
  }
  const HotkeyRow* rowTitled(HotkeysPage& page, const QString& title) {
    for (auto* row : page.rows())
      if (row->titleText() == title) return row;
    return nullptr;
  }
  // A started application already has a default binding, so an empty list has to be made. The
  // front is read anew on each pass because every removal changes the list.
  void removeAll() {
    auto& hotkeys = app->hotkeys();
    while (!hotkeys.bindings().empty()) hotkeys.remove(hotkeys.bindings().front().id);
  }
  // Takes the top level only; entries of a submenu need a call of their own. Order is kept, so
  // comparisons also check the order of the menu.
  static std::vector<QString> titles(const std::vector<HotkeyMenuItem>& items) {
    std::vector<QString> titles;
    for (const auto& item : items) titles.push_back(item.title);
    return titles;
  }
  // The same id stands as text in the preset case below, which is how that binding finds the saved
  // name.
  const Uuid workID = *Uuid::parse("00000000-0000-0000-0000-000000000001");
};

TEST_F(HotkeysPageTest, ABindingIsNamedFromItsWords) {
  // Saved before start(), so that the application has the preset when the titles are made.
  JSONPresetStore(dir.path("support/Tarnivox/presets.json")).save({Preset{workID, "Работа", {}}}, {});
  struct Case {
    std::vector<std::string> words;
    QString title;
    std::string symbol;
  };
  // Words that can't be resolved still give a row. "15" and "+15" both read as DisplayPort 1,
  // while "hdmi" and "256" are shown as typed; an id ending in FF matches no preset and reads as
  // deleted; the unknown display 0000-1-2 is shown by its key.
  const std::vector<Case> cases{
      {{"open", "pult"}, "Открыть «Пульт»", "slider.horizontal.3"},
      {{"open", "desk"}, "Открыть окно", "slider.horizontal.3"},
      {{"x"}, "Неизвестное действие", "questionmark"},
      {{"preset", "00000000-0000-0000-0000-000000000001"}, "Пресет «Работа»", "rectangle.stack"},
      {{"preset", "00000000-0000-0000-0000-0000000000FF"}, "Пресет удалён", "rectangle.stack"},
      {{"input", dell, "15"}, "DELL U2720Q: вход DisplayPort 1", "cable.connector"},
      {{"input", dell, "+15"}, "DELL U2720Q: вход DisplayPort 1", "cable.connector"},
      {{"input", dell, "hdmi"}, "DELL U2720Q: вход hdmi", "cable.connector"},
      {{"input", dell, "256"}, "DELL U2720Q: вход 256", "cable.connector"},
      {{"rotate", office, "90"}, "Office 24: поворот 90°", "rotate.right"},
      {{"blackout", "0000-1-2", "toggle"}, "Погасить экран: 0000-1-2", "eye.slash"},
      {{"brightness", "down"}, "Яркость \u2212", "sun.min"},
      {{"brightness", "up"}, "Яркость +", "sun.max"},
      {{"brightness", office, "70"}, "Яркость Office 24: 70 %", "sun.max"},
      {{"nightshift", "on"}, "Ночной свет", "moon"},
      {{"resolution", office, "1920x1080"}, "Office 24: 1920×1080", "display"},
  };
  // Stored as an imported settings file would leave them, words that form no command included.
  Json stored = Json::array();
  for (std::size_t i = 0; i < cases.size(); ++i)
    stored.push_back(HotkeyBinding(Uuid::random(), std::nullopt, cases[i].words).toJson());
  // Must precede start(). The stored list takes the place of the default binding, so the row count
  // below equals the number of cases exactly.
  defaults.setJsonData(HotkeysModel::defaultsKey, stored);
  start();
  auto& page = this->page();
  // Fatal on a mismatch, because the loop indexes the rows by case number.
  ASSERT_EQ(page.rows().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].title.toStdString());
    EXPECT_EQ(page.rows()[i]->titleText(), cases[i].title);
    EXPECT_EQ(page.rows()[i]->symbol(), cases[i].symbol);
  }
}

TEST_F(HotkeysPageTest, TheAddMenuAddsARowPerChoiceAndTheExperimentalItemsFollowTheSwitch) {
  start();
  screen->show();
  auto& page = this->page();
  removeAll();
  // isVisibleTo(&page) tells whether the widget would show if the page did, so the answer does not
  // depend on the state of the window around it.
  EXPECT_TRUE(page.emptyHint()->isVisibleTo(&page));
  EXPECT_FALSE(page.rowGroup()->isVisibleTo(&page));
  EXPECT_EQ(page.emptyHint()->title()->text(), "Сочетаний нет");
  testing::renderViews(*screen, "hotkeys-empty");

  // The positions matter below: 2 is "Яркость −", 7 the monitor inputs, 8 power off and 9 black
  // out.
  const std::vector<QString> always{"Открыть «Пульт»", "Яркость +", "Яркость \u2212", "Экстра-яркость", "Ночной свет",
                                    "Адаптивный белый", "Оттенки серого", "Вход монитора", "Выключить монитор",
                                    "Погасить экран"};
  EXPECT_EQ(titles(page.addMenu()), always);
  const auto menu = page.addMenu();
  // The monitor that reports inputs offers them by name; only it can be powered off.
  EXPECT_EQ(titles(menu[7].entries), (std::vector<QString>{"DELL U2720Q — DisplayPort 1", "DELL U2720Q — HDMI 1",
                                                            "DELL U2720Q — HDMI 2"}));
  // The entry named DisplayPort 1 carries input 15, the same pair of number and name as in the
  // test of titles.
  EXPECT_EQ(menu[7].entries[0].command, AppCommand::switchInput(dell, "15"));
  EXPECT_EQ(titles(menu[8].entries), std::vector<QString>{"DELL U2720Q"});
  EXPECT_EQ(titles(menu[9].entries), (std::vector<QString>{"Built-in Display", "DELL U2720Q", "Office 24"}));

  // Changed while the application runs; the next addMenu() call already follows it. The two items
  // go to the end, so positions 0 to 9 keep their meaning.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  auto withExperimental = always;
  withExperimental.push_back("Отключить экран");
  withExperimental.push_back("Подключить экран");
  EXPECT_EQ(titles(page.addMenu()), withExperimental);

  // "Яркость −" twice: two rows, no combination, no problem.
  app->hotkeys().add(*page.addMenu()[2].command);
  app->hotkeys().add(*page.addMenu()[2].command);
  QCoreApplication::processEvents();  // rows added to a shown group show once the loop runs
  ASSERT_EQ(app->hotkeys().bindings().size(), 2u);
  // On failure the message also tells whether the page held here is still the one the window
  // shows.
  ASSERT_EQ(page.rows().size(), 2u) << (&page == screen->page());
  for (auto* row : page.rows()) {
    EXPECT_EQ(row->titleText(), "Яркость \u2212");
    EXPECT_EQ(row->symbol(), "sun.min");
    EXPECT_FALSE(row->problemLine()->isVisibleTo(row));
  }
  EXPECT_FALSE(page.emptyHint()->isVisibleTo(&page));
  // Dividers stand between rows, so two rows have one.
  EXPECT_EQ(page.rowGroup()->dividerCount(), 1);

  // Removing a row removes its binding at once; the last one brings the hint back.
  page.rows()[0]->removeButton()->click();
  EXPECT_EQ(app->hotkeys().bindings().size(), 1u);
  EXPECT_EQ(page.rows().size(), 1u);
  // rows() is read again after the first removal: the row that was second is now at index 0.
  page.rows()[0]->removeButton()->click();
  EXPECT_TRUE(page.rows().empty());
  EXPECT_TRUE(page.emptyHint()->isVisibleTo(&page));
}

TEST_F(HotkeysPageTest, ABindingWithTheSameCombinationShowsItsProblem) {
  start();
  auto& page = this->page();
  auto& hotkeys = app->hotkeys();
  // A copy, so it stays valid when add() below changes the list of bindings.
  const auto combo = hotkeys.bindings().front().combo;  // the default binding's Super+Alt+D
  ASSERT_TRUE(combo);
  const auto second = hotkeys.add(AppCommand::nightShift(AppCommand::Switch::toggle));
  // A combination already in use is accepted and both bindings keep it. The problem appears only
  // on the later row, since the first one goes on working.
  hotkeys.setCombo(combo, second);
  ASSERT_EQ(page.rows().size(), 2u);
  EXPECT_FALSE(page.rows()[0]->problemLine()->isVisibleTo(page.rows()[0]));
  EXPECT_TRUE(page.rows()[1]->problemLine()->isVisibleTo(page.rows()[1]));
  EXPECT_EQ(page.rows()[1]->problemLine()->text(), "Такое же сочетание уже у другой команды, работает первая");
  testing::renderViews(*screen, "hotkeys");
}

}  // namespace
}  // namespace tarnivox
