// The application's shell over the composed application: the control panel from `tvx open pult`
// (floating where there is no status item, else from the status item), the status item's menu,
// and the delegate's rules for quitting from the Dock and for activation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QWidget>

#include "App/AppDelegate.hpp"
#include "App/Composition/CompositionDesk.hpp"
#include "App/DockPresence.hpp"
#include "App/FloatingControlPanelWindow.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/QtApplicationWindows.hpp"
#include "App/StatusItemMenu.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

const Uuid kFirstEvening = *Uuid::parse("0B7C4E7E-2D1B-4D0A-9E57-6A1A3E0F0001");
const Uuid kSecondEvening = *Uuid::parse("0B7C4E7E-2D1B-4D0A-9E57-6A1A3E0F0002");

QCoro::Task<> keepReply(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
  *reply = co_await std::move(task);
}

// The menu's items as text: "[header]" for a section header, "—" for a separator, "✓ " before a
// checked item.
std::vector<std::string> itemsOf(const QMenu& menu) {
  std::vector<std::string> items;
  for (auto* action : menu.actions()) {
    if (action->isSeparator())
      items.push_back(action->text().isEmpty() ? "—" : "[" + action->text().toStdString() + "]");
    else
      items.push_back((action->isChecked() ? "✓ " : "") + action->text().toStdString());
  }
  return items;
}

QAction* itemAt(const QMenu& menu, int index) { return menu.actions().at(index); }

class Shell : public testing::CompositionDesk {
 protected:
  // Two presets of one name, setting nothing.
  void writePresets() {
    const auto path = dir.path("support/Tarnivox/presets.json");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"presets": [{"id": "%1", "name": "Вечер", "displays": {}},
                                                {"id": "%2", "name": "Вечер", "displays": {}}], "rules": []})")
                   .arg(QString::fromStdString(kFirstEvening.string()), QString::fromStdString(kSecondEvening.string()))
                   .toUtf8());
  }
  void launch() {
    build();
    delegate = std::make_unique<AppDelegate>(*app, clock, defaults, [this] { ++terminations; });
    delegate->didFinishLaunching();
    // The main window comes up once the displays have been read, and becomes the active window;
    // a first start's tour comes over it once the window is on screen.
    ASSERT_TRUE(settle([&] { return delegate->mainWindow() && delegate->mainWindow()->isActiveWindow(); }));
    ASSERT_TRUE(settle([&] {
      const auto* screen = qobject_cast<MainWindowScreen*>(delegate->mainWindow());
      return defaults.boolValue(GeneralPageContent::welcomeSeenKey, false) ||
             (screen && screen->tourSheet() && screen->tourSheet()->isVisible());
    }));
  }
  void TearDown() override {
    // The display refresh started at launch ends before the composition root goes.
    if (app) settle([&] { return !app->ddcRefresh() || app->ddcRefresh()->isSet(); });
    delegate.reset();
  }

  // Runs the words and answers the reply.
  ControlProtocol::Reply send(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keepReply(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }
  Rect floatingFrame() const {
    const auto geometry = app->floatingControlPanel().panel()->geometry();
    return Rect(geometry.x(), geometry.y(), geometry.width(), geometry.height());
  }
  // Records the window requests the executor serves.
  void attachOpener() {
    app->commands().attach([this](const std::string& identifier) { opened.push_back(identifier); });
  }

  std::unique_ptr<AppDelegate> delegate;
  int terminations = 0;
  std::vector<std::string> opened;
};

// ---- The control panel ----------------------------------------------------------------------

TEST_F(Shell, WithoutATrayOpenPultShowsTheFloatingPanelOnTheScreenUnderThePointer) {
  launch();
  windows.movePointer({2000, 500});  // the studio monitor: visible frame (1512, 24) 2560 × 1416
  auto& floating = app->floatingControlPanel();
  EXPECT_EQ(floating.content(), nullptr);  // built when first shown
  EXPECT_EQ(send({"open", "pult"}).status, 0);
  QCoreApplication::processEvents();
  ASSERT_TRUE(floating.isVisible());
  ASSERT_NE(floating.content(), nullptr);
  const auto frame = floatingFrame();
  EXPECT_EQ((Point{frame.maxX(), frame.minY()}), (Point{4062, 34}));
  EXPECT_GT(frame.height(), 0);

  // Sent again, it stays open where it is.
  EXPECT_EQ(send({"open", "pult"}).status, 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(floating.isVisible());
  EXPECT_EQ(floatingFrame(), frame);
  EXPECT_THAT(logs.messages("Commands"), Not(Contains("«Пульт»: status item off screen and no floating panel")));
  ASSERT_TRUE(settle([&] { return app->ddcRefresh() && app->ddcRefresh()->isSet(); }));  // levels read
  testing::renderViews(*floating.panel(), "floating-control-panel");
}

TEST_F(Shell, AStatusItemOnScreenShowsThePanelFromItsButtonInstead) {
  launch();
  int clicks = 0;
  auto& windowsSeen = app->applicationWindows();
  windowsSeen.statusItemFrame = [] { return std::optional<Rect>(Rect(1400, 0, 22, 22)); };
  windowsSeen.onStatusItemClick = [&] { ++clicks; };
  const auto button = AppCommandExecutor::visibleStatusItemButton(windowsSeen, std::nullopt);
  ASSERT_TRUE(button);
  EXPECT_EQ(*button, QtApplicationWindows::statusItemButton);
  // Covering the only display it is on leaves it unusable.
  EXPECT_FALSE(AppCommandExecutor::visibleStatusItemButton(windowsSeen, DisplayID(1)));

  EXPECT_EQ(send({"open", "pult"}).status, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(app->floatingControlPanel().isVisible());
}

TEST_F(Shell, TheDelegateHandsItsStatusItemToTheWindowsTheExecutorSees) {
  launch();
  auto& seen = app->applicationWindows();
  ASSERT_TRUE(seen.statusItemFrame);
  ASSERT_TRUE(seen.onStatusItemClick);
  EXPECT_EQ(seen.statusItemFrame(), std::nullopt);  // no tray offscreen: no status item
  EXPECT_FALSE(AppCommandExecutor::visibleStatusItemButton(seen, std::nullopt));
  seen.onStatusItemClick();  // without a tray there is no panel to toggle: nothing happens
  delegate.reset();
  EXPECT_FALSE(seen.statusItemFrame);
  EXPECT_FALSE(seen.onStatusItemClick);
  EXPECT_FALSE(windows.onQuitRequest);
  EXPECT_FALSE(windows.onApplicationActivated);
}

TEST_F(Shell, APageAskingForTheMainWindowClosesTheFloatingPanelFirst) {
  launch();
  attachOpener();
  app->floatingControlPanel().show();
  ASSERT_TRUE(app->floatingControlPanel().isVisible());
  app->router().open();
  EXPECT_FALSE(app->floatingControlPanel().isVisible());
  EXPECT_THAT(opened, ElementsAre("main"));

  // The control panel shown from the status item closes through a click on the item.
  int clicks = 0;
  app->applicationWindows().statusItemFrame = [] { return std::optional<Rect>(Rect(1400, 0, 22, 22)); };
  app->applicationWindows().onStatusItemClick = [&] { ++clicks; };
  app->router().open();
  EXPECT_EQ(clicks, 0);  // no panel shown from it
  QWidget menuBarPanel;
  menuBarPanel.setProperty(QtApplicationWindows::classProperty, QStringLiteral("MenuBarExtraWindow"));
  menuBarPanel.show();
  app->router().open();
  EXPECT_EQ(clicks, 1);
  EXPECT_THAT(opened, ElementsAre("main", "main", "main"));
}

// ---- The status item's menu -----------------------------------------------------------------

TEST_F(Shell, ARightClickOrACtrlClickOpensTheMenuAPlainClickThePanel) {
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    Qt::KeyboardModifiers modifiers;
    bool menu;
  };
  for (const auto& c : {Case{QSystemTrayIcon::Context, Qt::NoModifier, true},
                        Case{QSystemTrayIcon::Trigger, Qt::ControlModifier, true},
                        Case{QSystemTrayIcon::Trigger, Qt::ControlModifier | Qt::ShiftModifier, true},
                        Case{QSystemTrayIcon::Trigger, Qt::NoModifier, false},
                        Case{QSystemTrayIcon::Trigger, Qt::ShiftModifier, false},
                        Case{QSystemTrayIcon::DoubleClick, Qt::NoModifier, false},
                        Case{QSystemTrayIcon::MiddleClick, Qt::NoModifier, false}})
    EXPECT_EQ(StatusItemMenu::opensMenu(c.reason, c.modifiers), c.menu) << c.reason << " " << c.modifiers.toInt();
}

TEST_F(Shell, WithoutPresetsTheMenuOffersOnlyTheWindowsAndQuitting) {
  build();
  const auto menu = app->statusItemMenu().menu();
  EXPECT_THAT(itemsOf(*menu), ElementsAre("Открыть окно", "Основные настройки", "—", "Выйти"));
}

TEST_F(Shell, PresetsOfOneNameAreBothListedAndEachAppliesItsOwn) {
  writePresets();
  build();
  auto menu = app->statusItemMenu().menu();
  EXPECT_THAT(itemsOf(*menu),
              ElementsAre("[Пресеты]", "Вечер", "Вечер", "—", "Открыть окно", "Основные настройки", "—", "Выйти"));

  itemAt(*menu, 2)->trigger();
  ASSERT_TRUE(settle([&] { return app->presets().activePresetID() == kSecondEvening; }));
  menu = app->statusItemMenu().menu();  // afresh: the active one checked
  EXPECT_THAT(itemsOf(*menu),
              ElementsAre("[Пресеты]", "Вечер", "✓ Вечер", "—", "Открыть окно", "Основные настройки", "—", "Выйти"));

  itemAt(*menu, 1)->trigger();
  ASSERT_TRUE(settle([&] { return app->presets().activePresetID() == kFirstEvening; }));
  EXPECT_THAT(itemsOf(*app->statusItemMenu().menu()),
              ElementsAre("[Пресеты]", "✓ Вечер", "Вечер", "—", "Открыть окно", "Основные настройки", "—", "Выйти"));
}

TEST_F(Shell, TheMenuOpensTheMainWindowAndTheGeneralSettings) {
  launch();
  attachOpener();
  auto menu = app->statusItemMenu().menu();
  itemAt(*menu, 0)->trigger();  // "Открыть окно"
  EXPECT_THAT(opened, ElementsAre("main"));
  EXPECT_EQ(app->router().section(), std::nullopt);
  itemAt(*menu, 1)->trigger();  // "Основные настройки"
  EXPECT_EQ(app->router().section(), MainSection::general);
  EXPECT_THAT(opened, ElementsAre("main", "main"));
  EXPECT_EQ(terminations, 0);
  itemAt(*menu, 3)->trigger();  // "Выйти"
  EXPECT_EQ(terminations, 1);
}

// ---- Quitting from the Dock and activation -------------------------------------------------

TEST_F(Shell, AQuitFromTheDockWithTheMainWindowOpenOnlyClosesIt) {
  launch();
  ASSERT_TRUE(delegate->mainWindow()->isVisible());
  windows.requestQuit();
  EXPECT_FALSE(delegate->mainWindow()->isVisible());
  EXPECT_EQ(terminations, 0);
  EXPECT_THAT(logs.messages("App"), Contains("Dock quit: closing the main window, staying in the menu bar"));
  // With no window open, the Dock's Quit quits.
  windows.requestQuit();
  EXPECT_EQ(terminations, 1);
}

TEST_F(Shell, AQuitWithAReasonQuitsEvenWithTheMainWindowOpen) {
  launch();
  windows.requestQuit(true);
  EXPECT_TRUE(delegate->mainWindow()->isVisible());
  EXPECT_EQ(terminations, 1);
}

class Activation : public Shell {
 protected:
  // Launched, the main window closed, the application no longer active.
  void launchAndPutAway() {
    launch();
    delegate->closeMainWindow();
    windows.activateOtherApplication();
  }
  bool openedTheMainWindow() {
    runFor(AppDelegate::activationCheckDelay + 100ms);
    return delegate->mainWindow()->isVisible();
  }
};

TEST_F(Activation, InModeAlwaysWithNoWindowOpenShowsTheMainWindow) {
  launchAndPutAway();
  runFor(AppDelegate::launchSettleDelay);
  app->dockPresence().setMode(DockIconMode::always);  // regular at once: the application is activated
  EXPECT_TRUE(windows.isApplicationActive());
  EXPECT_TRUE(openedTheMainWindow());
  EXPECT_THAT(logs.messages("App"), Contains("Activated with no window open; showing the main window"));
}

TEST_F(Activation, OpensNothingInTheFirstSecondInOtherModesOrWithThePanelShowing) {
  launchAndPutAway();
  defaults.setValue(DockPresence::defaultsKey, PropertyValue(std::string("always")));
  windows.activateApplication();  // before the launch has settled
  EXPECT_FALSE(openedTheMainWindow());

  runFor(AppDelegate::launchSettleDelay);
  for (const auto mode : {DockIconMode::whenWindowOpen, DockIconMode::never}) {
    app->dockPresence().setMode(mode);
    windows.activateOtherApplication();
    windows.activateApplication();
    EXPECT_FALSE(openedTheMainWindow()) << rawValue(mode);
  }

  app->dockPresence().setMode(DockIconMode::always);
  windows.activateOtherApplication();
  app->floatingControlPanel().show();  // activates the application with the panel showing
  EXPECT_FALSE(openedTheMainWindow());

  // Activated, then left before the check: nothing.
  app->floatingControlPanel().close();
  windows.activateOtherApplication();
  windows.activateApplication();
  windows.activateOtherApplication();
  EXPECT_FALSE(openedTheMainWindow());
  EXPECT_THAT(logs.messages("App"), Not(Contains("Activated with no window open; showing the main window")));
}

}  // namespace
}  // namespace tarnivox
