// The main window's shell over the composed models on the built-in desk: the sidebar's rows, the
// displays' summaries, the footer, and the selection that follows the router.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

#include "CompositionDesk.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ConnectDisplay/DisconnectDisplayButton.hpp"
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/RestoreConfiguration/RestoreToast.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Screens/MainWindow/Display/DisplayPage.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/Tour/WelcomeTour.hpp"
#include "Shared/Controls/FocusRing.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include <QDialog>
#include "Shared/Controls/PageScaffold.hpp"
#include <QLabel>
#include "Screens/MainWindow/MainWindowSidebar.hpp"
#include "Screens/MainWindow/Desk/DeskScreen.hpp"
#include "Screens/MainWindow/UnavailablePage.hpp"
#include "App/DockPresence.hpp"
#include "Screens/MainWindow/General/GeneralPage.hpp"
#include "Screens/MainWindow/General/AppIconTiles.hpp"
#include "Widgets/HUDStylePicker/HUDStylePicker.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::office;

class MainWindowShell : public testing::CompositionDesk {
 protected:
  MainWindowShell() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void TearDown() override {
    if (app) settle([&] { return !app->ddcRefresh() || app->ddcRefresh()->isSet(); });
    runFor(std::chrono::seconds(10));
  }

  std::unique_ptr<MainWindowScreen> window() {
    std::unique_ptr<MainWindowScreen> screen(static_cast<MainWindowScreen*>(app->mainWindow()));
    return screen;
  }

  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keep(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }

  // The built-in desk without one display: as if it were unplugged.
  void followDeskWithout(std::optional<DisplayID> missing) {
    auto text = nlohmann::json::parse(DeskFile::builtInText());
    auto& displays = text["displays"];
    if (missing)
      displays.erase(std::remove_if(displays.begin(), displays.end(),
                                    [&](const auto& display) { return display["id"] == *missing; }),
                     displays.end());
    desk.followFile(DeskFile::parse(text.dump(), dir.path("desk").toStdString()));
  }

  static std::vector<QString> titles(const MainWindowSidebar& sidebar) {
    std::vector<QString> titles;
    for (auto* view : sidebar.rowViews()) titles.push_back(view->row().title);
    return titles;
  }
  static const SidebarRow* row(const MainWindowSidebar& sidebar, const QString& title) {
    for (auto* view : sidebar.rowViews())
      if (view->row().title == title) return &view->row();
    return nullptr;
  }
  static QString selected(const MainWindowSidebar& sidebar) {
    auto* view = sidebar.selectedRow();
    return view ? view->row().title : QString();
  }
  // The title of the shown page: a display's page, a page's accessible name, or the placeholder's title.
  static QString detail(const MainWindowScreen& screen) {
    if (auto* display = qobject_cast<DisplayPage*>(screen.page())) return display->scaffold()->title()->text();
    if (qobject_cast<DeskScreen*>(screen.page())) return QStringLiteral("Стол");
    if (auto* page = qobject_cast<UnavailablePage*>(screen.page())) return page->title();
    return screen.page() ? screen.page()->accessibleName() : QString();
  }

 private:
  static QCoro::Task<> keep(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
    *reply = co_await std::move(task);
  }
};

using testing::percent;

TEST_F(MainWindowShell, TheSidebarListsTheDeskTheDisplaysTheSettingsAndTheFeatures) {
  const auto workID = *Uuid::parse("00000000-0000-0000-0000-000000000001");
  JSONPresetStore(dir.path("support/Tarnivox/presets.json"))
      .save({Preset{workID, "Работа", {}}, Preset{*Uuid::parse("00000000-0000-0000-0000-000000000002"), "Кино", {}}},
            {});
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  screen->resize(MainWindowScreen::defaultSize);
  const auto& sidebar = *screen->sidebar();
  const std::vector<QString> expected{"Стол",        "Экраны",  "Built-in Display",    "DELL U2720Q",
                                      "Office 24",   "Управление", "Основные настройки", "Пульт",
                                      "Пресеты",     "Правила", "Горячие клавиши",     "Возможности",
                                      "Виртуальные экраны", "Студия", "Консоль"};
  EXPECT_EQ(titles(sidebar), expected);

  using namespace TilePalette;
  struct Case {
    const char* title;
    std::string symbol;
    QColor tint;
    std::optional<MainSection> section;
    std::optional<int> badge;
  };
  const std::vector<Case> cases{
      {"Стол", "display.2", tileBlue(), MainSection::desk, {}},
      {"Built-in Display", "laptopcomputer", tileGray(), MainSection::display(1), {}},
      {"DELL U2720Q", "display", tileGray(), MainSection::display(2), {}},
      {"Основные настройки", "gearshape.fill", tileGray(), MainSection::general, {}},
      {"Пульт", "menubar.rectangle", tileTeal(), MainSection::panel, {}},
      {"Пресеты", "square.stack.3d.up.fill", tileOrange(), MainSection::presets, 2},
      {"Правила", "bolt.fill", tilePurple(), MainSection::rules, {}},  // no rules: no badge
      {"Горячие клавиши", "keyboard", tileIndigo(), MainSection::hotkeys, {}},
      {"Виртуальные экраны", "plus.rectangle.fill.on.rectangle.fill", tileGreen(), MainSection::virtualScreens, {}},
      {"Студия", "rectangle.split.3x1.fill", tilePink(), MainSection::studio, {}},
      {"Консоль", "terminal.fill", tileGray(), MainSection::console, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title);
    const auto* found = row(sidebar, QString::fromUtf8(test.title));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->symbol, test.symbol);
    EXPECT_EQ(found->tint, test.tint);
    EXPECT_EQ(found->section, test.section);
    EXPECT_EQ(found->badge, test.badge);
  }
  EXPECT_EQ(row(sidebar, "Экраны")->section, std::nullopt);
  EXPECT_EQ(row(sidebar, "Built-in Display")->summary,
            QStringLiteral("Основной · 1512×982 · 120 Гц · ") + percent(75));
  EXPECT_EQ(row(sidebar, "DELL U2720Q")->summary, QStringLiteral("1920×1080 · 60 Гц · ") + percent(60));
  EXPECT_EQ(sidebar.footer(), QStringList{"3 экрана"});

  EXPECT_EQ(run({"preset", "Работа"}).status, 0);
  ASSERT_TRUE(settle([&] { return app->presets().activePresetID() == workID; }));
  EXPECT_EQ(sidebar.footer(), (QStringList{"3 экрана", "Пресет «Работа»"}));
  // Nothing chosen yet: the desk, and no row highlighted.
  EXPECT_EQ(sidebar.selectedRow(), nullptr);
  EXPECT_EQ(detail(*screen), "Стол");
  testing::renderViews(*screen, "main-window");
}

TEST_F(MainWindowShell, AHiDPIBackingGetsNoRowAndOneDisplayIsNotTheMainOne) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  EXPECT_EQ(run({"scale", "Office 24", "1440"}).status, 0);  // a scaled backing: HiDPI on
  ASSERT_TRUE(settle([&] {
    const auto backing = app->hiDPI().backingDisplay(office);
    return backing && app->displayList().displays().size() == 4;
  }));
  runFor(std::chrono::seconds(1));
  EXPECT_EQ(screen->sidebar()->footer(), QStringList{"3 экрана"});
  EXPECT_EQ(titles(*screen->sidebar()).size(), 15u);

  auto text = nlohmann::json::parse(DeskFile::builtInText());
  auto& displays = text["displays"];
  displays.erase(displays.begin() + 1, displays.end());
  desk.followFile(DeskFile::parse(text.dump(), dir.path("desk").toStdString()));
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 1; }));
  runFor(std::chrono::seconds(1));
  EXPECT_EQ(row(*screen->sidebar(), "Built-in Display")->summary.contains("Основной"), false);
  EXPECT_EQ(screen->sidebar()->footer(), QStringList{"1 экран"});
}

// Up and Down move the sidebar's highlight over the rows of a section, skipping the group
// titles, and open the page; at either end it stays. With the keyboard's focus, the ring goes
// around the highlighted row.
TEST_F(MainWindowShell, UpAndDownMoveTheSelectionAndOpenItsPage) {
  FocusRing::install();
  // The first-run tour would lie over the window and take its keys.
  defaults.setValue(GeneralPageContent::welcomeSeenKey, PropertyValue(true));
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  // Shown on the offscreen platform, where it can take the keyboard.
  screen->resize(MainWindowScreen::defaultSize);
  screen->show();
  QApplication::setActiveWindow(screen.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  auto& sidebar = *screen->sidebar();
  auto& router = app->router();
  router.setSection(MainSection::desk);
  ASSERT_EQ(selected(sidebar), "Стол");
  screen->setFocus(Qt::OtherFocusReason);  // activation may have handed the sidebar the focus
  sidebar.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(sidebar.hasFocus());
  ASSERT_NE(FocusRing::shown(), nullptr);
  EXPECT_EQ(FocusRing::shown()->target(), sidebar.selectedRow());

  struct Step {
    Qt::Key key;
    const char* selected;  // the highlighted row after the key
    MainSection section;   // and the page shown
  };
  constexpr DisplayID panel = 1, dell = 2;
  for (const auto& [key, title, section] :
       {Step{Qt::Key_Up, "Стол", MainSection::desk}, Step{Qt::Key_Down, "Built-in Display", MainSection::display(panel)},
        Step{Qt::Key_Down, "DELL U2720Q", MainSection::display(dell)},
        Step{Qt::Key_Down, "Office 24", MainSection::display(office)},
        Step{Qt::Key_Down, "Основные настройки", MainSection::general},
        Step{Qt::Key_Up, "Office 24", MainSection::display(office)}}) {
    // Held by a guard: a page replaced at once may free its memory for the next page to take.
    const QPointer<const QWidget> before = screen->page();
    QTest::keyClick(&sidebar, key);
    SCOPED_TRACE(title);
    EXPECT_EQ(selected(sidebar), QString::fromUtf8(title));
    EXPECT_EQ(router.section(), section);
    if (section != MainSection::desk) {
      EXPECT_TRUE(before.isNull() || screen->page() != before.data());  // at the top nothing moves
    }
    ASSERT_NE(FocusRing::shown(), nullptr);
    EXPECT_EQ(FocusRing::shown()->target(), sidebar.selectedRow());
  }
  EXPECT_EQ(detail(*screen), "Office 24");
  testing::renderViews(*screen, "main-window-sidebar-focus");
}

// A smooth-scale change on Office 24, which had HiDPI off: while it waits to be kept, the sidebar
// and the page show the one size the desktop has (the backing's); when nobody keeps it, both show
// the monitor's own size again and nothing of the backing is left in any list.
TEST_F(MainWindowShell, DuringTheScaleCountdownTheSidebarAndThePageShowTheSameSize) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  screen->resize(MainWindowScreen::defaultSize);
  app->router().setSection(MainSection::display(office));
  auto& hiDPI = app->hiDPI();
  const auto listed = [&](DisplayID id) -> std::optional<Display> {
    for (const auto& display : app->displayList().displays())
      if (display.id() == id) return display;
    return std::nullopt;
  };
  ASSERT_TRUE(listed(office));
  app->modes().refresh(office);
  auto change = hiDPI.setScale(1280, *listed(office), app->modes().groups(office), false);
  ASSERT_TRUE(settle([&]() -> bool {
    const auto backing = hiDPI.backingDisplay(office);
    return change.isReady() && hiDPI.pendingScale() && backing && backing->currentMode() &&
           backing->currentMode()->width == 1280;
  }));
  runFor(std::chrono::seconds(1));
  ASSERT_TRUE(hiDPI.pendingScale());
  const auto shownSize = [&] {
    auto* page = qobject_cast<DisplayPage*>(screen->page());
    if (!page) return QString();
    for (const auto& stat : page->shownStats())
      if (stat.title == "Выглядит как") return stat.value;
    return QString();
  };
  const auto sidebarSize = [&] {
    const auto* found = row(*screen->sidebar(), "Office 24");
    return found ? found->summary.section(QStringLiteral(" · "), 0, 0) : QString();
  };
  EXPECT_EQ(shownSize(), "1280×720");
  EXPECT_EQ(sidebarSize(), "1280×720");

  // Not kept: HiDPI goes off again, the monitor shows its own mode in both places.
  ASSERT_TRUE(settle([&] { return !hiDPI.isOn(office) && app->displayList().displays().size() == 3; }));
  runFor(std::chrono::seconds(1));
  EXPECT_FALSE(hiDPI.pendingScale());
  EXPECT_EQ(shownSize(), "1920×1080");
  EXPECT_EQ(sidebarSize(), "1920×1080");
  for (const auto& title : titles(*screen->sidebar())) EXPECT_FALSE(title.contains("HiDPI")) << title.toStdString();
  for (const auto& [key, name] : app->displayList().knownNames())
    EXPECT_EQ(name.find("HiDPI"), std::string::npos) << key;
  EXPECT_TRUE(hiDPI.saved().empty());
}

TEST_F(MainWindowShell, TheSelectionFollowsTheRouterAndTheExperimentalSwitch) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  auto& sidebar = *screen->sidebar();
  auto& router = app->router();

  // The integrations while the experimental features are off: the desk, nothing selected.
  router.setSection(MainSection::links);
  EXPECT_EQ(sidebar.selectedRow(), nullptr);
  EXPECT_EQ(row(sidebar, "Интеграции"), nullptr);
  EXPECT_EQ(detail(*screen), "Стол");
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  EXPECT_EQ(selected(sidebar), "Интеграции");
  EXPECT_EQ(detail(*screen), "Интеграции");
  EXPECT_EQ(router.section(), MainSection::links);

  // A click writes the router; the router's value moves the highlight.
  auto* console = [&] {
    for (auto* view : sidebar.rowViews())
      if (view->row().title == "Консоль") return view;
    return static_cast<SidebarRowView*>(nullptr);
  }();
  ASSERT_NE(console, nullptr);
  screen->resize(MainWindowScreen::defaultSize);
  testing::renderWidget(*screen, 1);
  QTest::mouseClick(console, Qt::LeftButton, {}, console->rect().center());
  EXPECT_EQ(router.section(), MainSection::console);
  EXPECT_EQ(selected(sidebar), "Консоль");
  EXPECT_EQ(detail(*screen), "Консоль");
  // Assistive technologies see the rows as list items, the highlighted one selected.
  auto* accessible = QAccessible::queryAccessibleInterface(console);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::ListItem);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Консоль");
  EXPECT_TRUE(accessible->state().selected);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(sidebar.rowViews()[0])->state().selected);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sidebar.rowViews()[1])->role(), QAccessible::Heading);
  // A click on a group title selects nothing.
  QTest::mouseClick(sidebar.rowViews()[1], Qt::LeftButton);
  EXPECT_EQ(router.section(), MainSection::console);

  // The shown display is unplugged: its row goes, nothing is selected, the router keeps it.
  router.setSection(MainSection::display(office));
  EXPECT_EQ(selected(sidebar), "Office 24");
  EXPECT_EQ(detail(*screen), "Office 24");
  followDeskWithout(office);
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 2; }));
  EXPECT_EQ(row(sidebar, "Office 24"), nullptr);
  EXPECT_EQ(sidebar.selectedRow(), nullptr);
  EXPECT_EQ(router.section(), MainSection::display(office));
  EXPECT_EQ(detail(*screen), "Экран отключён");
  testing::renderViews(*screen, "main-window-unplugged");
  followDeskWithout(std::nullopt);
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 3; }));
  EXPECT_EQ(selected(sidebar), "Office 24");
  EXPECT_EQ(detail(*screen), "Office 24");
}

// A display comes back while its page is open, and the model held another level for it than
// the display has: the new page reads the level anew while the window is still putting that
// page in place, and the model announces the change from inside that. The window shows one
// page of the display, with the level the display has.
TEST_F(MainWindowShell, ADisplayThatComesBackWithItsPageOpenGetsOnePageReadingItsLevelAnew) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  screen->resize(MainWindowScreen::defaultSize);
  auto& router = app->router();
  auto& brightness = app->brightness();
  router.setSection(MainSection::display(office));
  ASSERT_NE(qobject_cast<DisplayPage*>(screen->page()), nullptr);
  const auto level = brightness.level(office);
  ASSERT_TRUE(level);
  followDeskWithout(office);
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 2; }));
  EXPECT_EQ(detail(*screen), "Экран отключён");
  // What the model holds while the display is away: a write that did not reach it.
  const Brightness held(level->value() > 0.5f ? 0.2f : 0.8f);
  brightness.set(held.value(), office);
  ASSERT_EQ(brightness.level(office), held);

  followDeskWithout(std::nullopt);
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 3; }));
  EXPECT_EQ(detail(*screen), "Office 24");
  EXPECT_EQ(brightness.level(office), level);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto pages = screen->findChildren<DisplayPage*>();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(pages.front(), screen->page());
  EXPECT_EQ(pages.front()->display().id(), office);
  EXPECT_TRUE(pages.front()->isVisibleTo(screen.get()));
}

// «Отключить экран» on the main display's page: the page says the display is off and, as the
// button's tip promises, offers it back there: the countdown and «Оставить отключённым», then
// «Подключить».
TEST_F(MainWindowShell, TheMainDisplaysPageKeepsItsCountdownAfterItIsSwitchedOff) {
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  const auto main = app->displayList().displays().front();
  ASSERT_TRUE(main.isBuiltIn());
  app->router().setSection(MainSection::display(main.id()));
  auto* page = qobject_cast<DisplayPage*>(screen->page());
  ASSERT_NE(page, nullptr);
  page->show(DisplayPage::Tab::layout);
  auto* button = page->findChild<DisconnectDisplayButton*>();
  ASSERT_NE(button, nullptr);
  button->disconnectButton()->click();
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 2; }));
  EXPECT_EQ(detail(*screen), "Экран отключён");
  const auto cards = [&] {
    auto* list = screen->page()->findChild<DisconnectedDisplaysList*>();
    return list ? list->cards() : std::vector<DisconnectedDisplaysList::Card*>{};
  };
  ASSERT_EQ(cards().size(), 1u);
  auto* card = cards().front();
  EXPECT_EQ(card->display(), main.id());
  EXPECT_TRUE(card->countdownText().startsWith(QStringLiteral("Вернётся через "))) << card->countdownText().toStdString();
  EXPECT_TRUE(card->countdownText().endsWith(QStringLiteral(" с")));
  EXPECT_TRUE(card->keepButton()->isVisibleTo(screen.get()));
  EXPECT_EQ(card->keepButton()->text(), QStringLiteral("Оставить отключённым"));
  EXPECT_TRUE(card->isVisibleTo(screen.get()));
  screen->resize(MainWindowScreen::defaultSize);
  testing::renderViews(*screen, "main-window-switched-off-countdown");
  screen->resize(screen->sidebar()->minimumSizeHint().width() + MainWindowScreen::detailMinimumWidth,
                 MainWindowScreen::minimumHeight);
  testing::renderViews(*screen, "main-window-switched-off-countdown-minimum");

  // Kept: the countdown goes, the card stays, and the display stays off after its time.
  card->keepButton()->click();
  EXPECT_TRUE(card->countdownText().isEmpty());
  runFor(std::chrono::seconds(20));
  EXPECT_EQ(app->displayList().displays().size(), 2u);
  ASSERT_EQ(cards().size(), 1u);
  screen->resize(MainWindowScreen::defaultSize);
  testing::renderViews(*screen, "main-window-switched-off-kept");

  // «Подключить» brings it back, and its page with it.
  cards().front()->reconnectButton()->click();
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 3; }));
  EXPECT_EQ(detail(*screen), QString::fromStdString(main.name()));
}

TEST_F(MainWindowShell, TheGeneralSectionShowsTheGeneralPageOverTheComposedModels) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  app->router().setSection(MainSection::general);
  auto* page = qobject_cast<GeneralPage*>(screen->page());
  ASSERT_NE(page, nullptr);
  // The hotkeys' default binding names the control panel's combination; the Dock tiles write the
  // Dock presence; the HUD section is there with the key model.
  defaults.setValue(MenuBarIcon::defaultsKey, PropertyValue(false));
  EXPECT_EQ(page->hiddenIconCaption()->text().toStdString(), "Без значка «Пульт» открывается сочетанием Super+Alt+D");
  page->iconTiles()->dockTiles()[1]->click();
  EXPECT_EQ(app->dockPresence().mode(), DockIconMode::always);
  ASSERT_NE(page->hudPicker(), nullptr);
  EXPECT_NE(page->settingsFileRow(), nullptr);
  EXPECT_NE(page->loginRow(), nullptr);
  // Another section shows another page.
  app->router().setSection(MainSection::desk);
  EXPECT_EQ(qobject_cast<GeneralPage*>(screen->page()), nullptr);
}

TEST_F(MainWindowShell, TheTourLiesOverTheWindowUntilItIsSeen) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  EXPECT_EQ(screen->tourSheet(), nullptr) << "not while the window is hidden";
  screen->setAttribute(Qt::WA_DontShowOnScreen);
  screen->show();
  ASSERT_NE(screen->tourSheet(), nullptr) << "never seen: shown at once";
  EXPECT_TRUE(screen->tourSheet()->isVisible());
  EXPECT_EQ(screen->tourSheet()->windowModality(), Qt::WindowModal);
  EXPECT_EQ(screen->tourSheet()->size(), QSize(620, 520));
  auto* tour = screen->tourSheet()->findChild<WelcomeTour*>();
  ASSERT_NE(tour, nullptr);
  tour->go(WelcomeTour::Step::setup);
  tour->startButton()->click();
  EXPECT_TRUE(defaults.boolValue(GeneralPageContent::welcomeSeenKey, false));
  EXPECT_EQ(screen->tourSheet(), nullptr);

  // Asked again from the general page: a new tour from its first step.
  defaults.setValue(GeneralPageContent::welcomeSeenKey, PropertyValue(false));
  ASSERT_NE(screen->tourSheet(), nullptr);
  tour = screen->tourSheet()->findChild<WelcomeTour*>();
  ASSERT_NE(tour, nullptr);
  EXPECT_EQ(tour->step(), WelcomeTour::Step::panel);
  // Closing the dialog any other way counts as seen too.
  screen->tourSheet()->reject();
  EXPECT_TRUE(defaults.boolValue(GeneralPageContent::welcomeSeenKey, false));
  EXPECT_EQ(screen->tourSheet(), nullptr);
}

// The restore notice is made for a restore only: a window that sees none builds none.
TEST_F(MainWindowShell, AWindowWithNoRestoreBuildsNoRestoreNotice) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  screen->setAttribute(Qt::WA_DontShowOnScreen);
  screen->show();
  EXPECT_EQ(screen->restoreToast(), nullptr);
  EXPECT_EQ(screen->findChild<RestoreToast*>(), nullptr);
}

// Shown on screen, the window draws its first frame before the never-seen tour is built over it:
// the tour's dialog is a window of its own, and building it first would hold that frame up.
TEST_F(MainWindowShell, TheTourComesOverTheWindowsFirstFrame) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto screen = window();
  struct FirstFrame : QObject {
    MainWindowScreen* screen = nullptr;
    bool drawn = false;
    bool tourBeforeIt = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && !drawn) {
        drawn = true;
        tourBeforeIt = screen->tourSheet() != nullptr;
      }
      return false;
    }
  } firstFrame;
  firstFrame.screen = screen.get();
  screen->installEventFilter(&firstFrame);
  screen->show();
  ASSERT_TRUE(settle([&] { return screen->tourSheet() != nullptr; })) << "never seen: the tour comes";
  EXPECT_TRUE(firstFrame.drawn);
  EXPECT_FALSE(firstFrame.tourBeforeIt) << "the tour was built before the window's first frame";
  EXPECT_TRUE(screen->tourSheet()->isVisible());
  screen->removeEventFilter(&firstFrame);
}

}  // namespace
}  // namespace tarnivox
