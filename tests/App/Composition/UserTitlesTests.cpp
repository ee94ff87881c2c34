// Names the user gave (a preset, a display, an input, a group) in the titles of the menus and
// buttons that carry them: each shows "Rock & Roll" as typed, never "Rock  Roll" with the "&"
// taken for a keyboard mnemonic, and binds no Alt key.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

#include <functional>
#include <memory>

#include "CompositionDesk.hpp"
#include "App/StatusItemMenu.hpp"
#include "Features/AdjustDDC/InputSwitcher.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetMenu.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/MainWindow/Desk/DeskInspector.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/Hotkeys/HotkeysPage.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Screens/MainWindow/Rules/RuleEditor.hpp"
#include "Screens/MainWindow/Rules/RulesPage.hpp"
#include "Shared/Common/TitleText.hpp"

namespace tarnivox {
namespace {

// One name serves for preset, display, inputs and group, so a single search text fits each menu
// below.
const QString kName = QStringLiteral("Rock & Roll");
using testing::dell;

// A menu's items as they are shown and read out (Qt's own reading of the title), submenus too.
QStringList shownItems(QMenu& menu) {
  // Menus filled just before they open fill now.
  QMetaObject::invokeMethod(&menu, "aboutToShow", Qt::DirectConnection);
  QStringList items;
  // Without an accessible interface the loop's condition fails at once and no titles are added;
  // the check for the name then fails rather than the test crashing.
  auto* accessible = QAccessible::queryAccessibleInterface(&menu);
  for (int i = 0; accessible && i < accessible->childCount(); ++i)
    if (auto* item = accessible->child(i)) items << item->text(QAccessible::Name);
  // The menu's own children give a submenu's title but not what is in it. The recursion also sends
  // aboutToShow to each submenu, so those filled late are filled too.
  for (auto* action : menu.actions())
    if (action->menu()) items << shownItems(*action->menu());
  return items;
}

// Joins the items of several menus. A submenu that is also in the list by itself appears twice,
// which does no harm: the tests ask only whether a text is present or absent.
QStringList shownItems(const QList<QMenu*>& menus) {
  QStringList items;
  for (auto* menu : menus) items << shownItems(*menu);
  return items;
}

class UserTitles : public testing::CompositionDesk {
 protected:
  UserTitles() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void SetUp() override {
    CompositionDesk::SetUp();
    defaults.setValue(GeneralPageContent::welcomeSeenKey, PropertyValue(true));
    build();
    // A fatal failure here ends SetUp and GoogleTest skips the test's body, but TearDown still
    // runs, so it has to cope with a window that was never made.
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    // The preset, display and inputs are named before the window is built. The group has to wait,
    // since its model is looked up in the window's environment.
    app->presets().saveCurrent(kName.toStdString());
    app->displayList().rename(dell, kName.toStdString());
    // Gives the name to each input the monitor has reported; with no controls known for it,
    // nothing is renamed.
    if (const auto inputs = app->monitorControls().states().find(dell); inputs != app->monitorControls().states().end())
      for (const auto input : inputs->second.inputs) app->monitorControls().rename(input, dell, kName.toStdString());
    // The fixture takes ownership of the window. static_cast checks nothing at run time, so this
    // line holds only while mainWindow() returns a MainWindowScreen.
    screen.reset(static_cast<MainWindowScreen*>(app->mainWindow()));
    // Has to precede show(): the window then counts as visible and is laid out, but doesn't appear
    // on a screen.
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    screen->resize(MainWindowScreen::defaultSize);
    screen->show();
    if (auto* groups = screen->environment().find<DisplayGroupsModel>()) {
      groups->add(dell);
      // Takes the last group for the one just added, which depends on add() appending.
      groups->update(groups->groups().back().id, [](DisplayGroup& group) { group.name = kName.toStdString(); });
    }
    runFor(std::chrono::seconds(2));
  }
  // The widgets go first, while the application whose models they show still exists. Then a DDC
  // refresh under way may finish, and ten more seconds let late work run out.
  void TearDown() override {
    panel.reset();
    screen.reset();
    if (app) settle([&] { return !app->ddcRefresh() || app->ddcRefresh()->isSet(); });
    runFor(std::chrono::seconds(10));
  }

  // Changes the section through the router and gives the screen two seconds to follow before its
  // page is read.
  QWidget* page(MainSection section) {
    app->router().setSection(section);
    runFor(std::chrono::seconds(2));
    return screen->page();
  }
  // Built on first use and kept, so the places that look into the panel share one.
  QWidget& controlPanel() {
    if (!panel) panel.reset(app->controlPanelContent());
    // Several passes, because work done in one can queue more for the next.
    for (int i = 0; i < 12; ++i) QCoreApplication::processEvents();
    return *panel;
  }

  std::unique_ptr<MainWindowScreen> screen;
  std::unique_ptr<QWidget> panel;
};

// Every place that puts a name of the user's into a menu's items.
TEST_F(UserTitles, MenusShowTheNameAsTyped) {
  // The items are fetched by a function, not stored, so each place opens its page only when its
  // turn comes; opening them all beforehand would leave just the last one showing.
  struct Place {
    const char* name;
    std::function<QStringList()> items;
  };
  const std::vector<Place> places = {
      {"the status-item menu", [&] { return shownItems(*app->statusItemMenu().menu()); }},
      {"the control panel's preset menu",
       [&] {
         auto* menu = controlPanel().findChild<PresetMenu*>();
         // A menu that isn't found gives an empty list, which fails the check below under this
         // place's name instead of crashing.
         return menu ? shownItems(*menu->menu()) : QStringList();
       }},
      {"the control panel's input menu",
       [&] { return shownItems(controlPanel().findChildren<QMenu*>()); }},
      {"the hotkeys page's add menu",
       [&] {
         auto* hotkeys = qobject_cast<HotkeysPage*>(page(MainSection::hotkeys));
         return hotkeys && hotkeys->addButton()->menu() ? shownItems(*hotkeys->addButton()->menu()) : QStringList();
       }},
      {"the rule editor's menus",
       [&] {
         auto* rules = qobject_cast<RulesPage*>(page(MainSection::rules));
         if (!rules) return QStringList();
         auto rule = RulesPage::newRule(app->presets());
         // The last preset is the one SetUp saved, so the rule carries the name with the "&".
         rule.presetID = app->presets().presets().back().id;
         rules->edit(rule);
         return rules->editor() ? shownItems(rules->editor()->findChildren<QMenu*>()) : QStringList();
       }},
      {"the display page's menus", [&] { return shownItems(page(MainSection::display(3))->findChildren<QMenu*>()); }},
      {"the desk's menus",
       [&] {
         auto* desk = page(MainSection::desk);
         QStringList items = shownItems(desk->findChildren<QMenu*>());
         for (auto* inspector : desk->findChildren<DeskInspector*>()) items << shownItems(inspector->mirrorMenu());
         return items;
       }},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    const auto items = place.items();
    // filter() matches part of a text, so an item that puts words around the name counts. This
    // check comes first in importance: an empty menu would pass the next one.
    EXPECT_TRUE(items.filter(kName).size() > 0) << "no item shows «Rock & Roll» among: "
                                                 << items.join(QStringLiteral(" | ")).toStdString();
    // The two spaces are what remains when a single "&" is taken out as a mnemonic.
    EXPECT_TRUE(items.filter(QStringLiteral("Rock  Roll")).isEmpty()) << items.join(QStringLiteral(" | ")).toStdString();
  }
}

// A button whose title carries a name of the user's binds no Alt key through it.
TEST_F(UserTitles, TheRuleEditorsTokensBindNoKey) {
  auto* rules = qobject_cast<RulesPage*>(page(MainSection::rules));
  ASSERT_NE(rules, nullptr);
  auto rule = RulesPage::newRule(app->presets());
  rule.presetID = app->presets().presets().back().id;
  rules->edit(rule);
  ASSERT_NE(rules->editor(), nullptr);
  int named = 0;
  for (auto* token : rules->editor()->findChildren<QToolButton*>()) {
    // Picks the buttons by accessible name, where the name stands with one "&"; the visible title
    // may have it doubled.
    if (!token->accessibleName().contains(kName)) continue;
    ++named;
    // Qt gives a button an Alt shortcut when its text holds a single "&", and none for a doubled
    // one.
    EXPECT_TRUE(token->shortcut().isEmpty()) << token->accessibleName().toStdString() << " binds "
                                             << token->shortcut().toString().toStdString();
  }
  // Without this the loop could skip every button and the test would pass having checked nothing.
  EXPECT_GT(named, 0);
}

// "&&" becomes "&&&&": an ampersand already doubled is doubled again, so a name must go through
// literalTitle just once on its way to a title.
TEST(TitleText, DoublesEveryAmpersandAndNothingElse) {
  struct Case {
    const char* text;
    const char* title;
  };
  for (const auto& [text, title] : {Case{"Rock & Roll", "Rock && Roll"}, Case{"&&", "&&&&"}, Case{"Работа", "Работа"},
                                    Case{"&R", "&&R"}, Case{"", ""}}) {
    // Both overloads are held to the same results; the std::string one has to read its bytes as
    // UTF-8, which the Cyrillic case shows.
    EXPECT_EQ(literalTitle(QString::fromUtf8(text)), QString::fromUtf8(title)) << text;
    EXPECT_EQ(literalTitle(std::string(text)), QString::fromUtf8(title)) << text;
  }
}

}  // namespace
}  // namespace tarnivox
