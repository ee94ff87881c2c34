#include "App/AppDelegate.hpp"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include "App/AppComposition.hpp"
#include "Platform/Common/Relaunch.hpp"
#include "App/DockPresence.hpp"
#include "App/FloatingControlPanelWindow.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/QtApplicationWindows.hpp"
#include "App/StatusItemMenu.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"
#include "Shared/Controls/WholeShow.hpp"
#include "Shared/Style/Symbols.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

// The status item's image: the display symbol, drawn for the tray at 1× and 2×.
QIcon statusItemIcon() {
  QIcon icon;
  for (const int ratio : {1, 2}) {
    constexpr int points = 22;
    QPixmap pixmap(points * ratio, points * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, "display", QPointF(points / 2.0, points / 2.0), 16, Qt::black, QFont::Medium);
    painter.end();
    icon.addPixmap(pixmap);
  }
  icon.setIsMask(true);
  return icon;
}

QString rectText(const QRect& rect) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

}  // namespace

AppDelegate::AppDelegate(AppComposition& app, Clock& clock, SettingsStore& defaults, std::function<void()> terminate)
    : app_(app),
      clock_(clock),
      defaults_(defaults),
      quit_(clock, [&app] { return app.quitWork(); }, std::move(terminate)) {
  app_.statusItemMenu().onQuit = [this] { requestTermination(); };
  app_.relaunch().onQuit = [this] { requestTermination(); };
  app_.onQuitRequest = [this] { requestTermination(); };
  app_.windowServer().onQuitRequest = [this](bool withReason) { systemQuitRequest(withReason); };
  app_.windowServer().onApplicationActivated = [this] { didBecomeActive(); };
  auto& windows = app_.applicationWindows();
  windows.statusItemFrame = [this]() -> std::optional<Rect> {
    if (!statusItem_ || !statusItem_->isVisible()) return std::nullopt;
    const auto frame = statusItem_->geometry();
    return Rect(frame.x(), frame.y(), frame.width(), frame.height());
  };
  windows.onStatusItemClick = [this] { toggleTrayPanel(); };
}

AppDelegate::~AppDelegate() {
  app_.statusItemMenu().onQuit = nullptr;
  app_.relaunch().onQuit = nullptr;
  app_.onQuitRequest = nullptr;
  app_.windowServer().onQuitRequest = nullptr;
  app_.windowServer().onApplicationActivated = nullptr;
  app_.applicationWindows().statusItemFrame = nullptr;
  app_.applicationWindows().onStatusItemClick = nullptr;
  delete statusItem_;
  delete trayPanel_;
  delete mainWindow_;
}

void AppDelegate::open(const std::vector<std::string>& links) {
  launchedByURL_ = true;
  for (const auto& link : links) app_.commands().handle(link);
}

void AppDelegate::didFinishLaunching() {
  // From now on the executor's window requests open our windows.
  app_.commands().attach([this](const std::string& identifier) {
    if (identifier == MainWindowRouter::windowID) showMainWindow();
  });
  if (!launchedByURL_) (void)presentMainWindow(this);
  logStatusItemFrame();
  settle_ = clock_.schedule(launchSettleDelay, [this] { launchSettled_ = true; });
}

void AppDelegate::systemQuitRequest(bool withReason) {
  if (!withReason && app_.dockPresence().hasOpenWindow()) {
    logger_.notice("Dock quit: closing the main window, staying in the menu bar");
    closeMainWindow();
    return;
  }
  requestTermination();
}

void AppDelegate::didBecomeActive() {
  if (!launchSettled_ || app_.dockPresence().mode() != DockIconMode::always) return;
  activationCheck_ = clock_.schedule(activationCheckDelay, [this] {
    if (!app_.windowServer().isApplicationActive() || app_.dockPresence().hasOpenWindow() ||
        AppCommandExecutor::isMenuBarPanelShown(app_.applicationWindows()) || app_.floatingControlPanel().isVisible())
      return;
    logger_.info("Activated with no window open; showing the main window");
    app_.commands().show(std::string(MainWindowRouter::windowID));
  });
}

void AppDelegate::statusItemActivated(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers) {
  if (StatusItemMenu::opensMenu(reason, modifiers))
    showStatusMenu();
  else if (reason == QSystemTrayIcon::Trigger)
    toggleTrayPanel();
}

void AppDelegate::toggleTrayPanel() {
  if (!trayPanel_) return;
  if (trayPanel_->isVisible()) return trayPanel_->hide();
  const auto frame = statusItem_ ? statusItem_->geometry() : QRect();
  trayPanel_->adjustSize();
  trayPanel_->move(frame.isValid() ? frame.bottomLeft() : QCursor::pos());
  trayPanel_->show();
}

// Built afresh for each click, and gone once it closes.
void AppDelegate::showStatusMenu() {
  auto* menu = app_.statusItemMenu().menu().release();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto frame = statusItem_ ? statusItem_->geometry() : QRect();
  menu->popup(frame.isValid() ? frame.bottomLeft() : QCursor::pos());
}

void AppDelegate::logStatusItemFrame() {
  if (!MenuBarIcon::isShown(defaults_.value(MenuBarIcon::defaultsKey))) {
    logger_.notice("Menu bar icon is off («Основные»)");
    return;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    logger_.notice("This desktop has no system tray; no menu bar icon is shown");
    return;
  }
  statusItem_ = new QSystemTrayIcon(statusItemIcon());
  statusItem_->setToolTip(QStringLiteral("Tarnivox"));
  trayPanel_ = app_.controlPanelContent();
  trayPanel_->setWindowFlags(Qt::Popup);
  presentAsPopover(*trayPanel_, QStringLiteral("Пульт"));
  trayPanel_->setProperty(QtApplicationWindows::classProperty,
                          QString::fromUtf8(ApplicationWindows::menuBarExtraWindowClass.data(),
                                            ApplicationWindows::menuBarExtraWindowClass.size()));
  QObject::connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    statusItemActivated(reason, QGuiApplication::keyboardModifiers());
  });
  statusItem_->show();
  statusLog_ = clock_.schedule(statusItemLogDelay, [this] {
    const auto frame = statusItem_->geometry();
    bool onScreen = false;
    for (const auto* screen : QGuiApplication::screens()) onScreen |= screen->geometry().intersects(frame);
    logger_.notice("Status item frame {}, on screen: {}", rectText(frame).toStdString(), onScreen);
  });
}

// The window's content is built when it is first asked for. Until then the event loop is free
// for the control socket and the first display refresh.
void AppDelegate::buildMainWindow() {
  mainWindowBuilt_ = true;
  mainWindow_ = app_.mainWindow();
  // In place of the usual quit command: Ctrl+Q only puts the application away, Ctrl+Alt+Q quits.
  auto* putAway = new QAction(QStringLiteral("Убрать в системный трей"), mainWindow_);
  putAway->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  QObject::connect(putAway, &QAction::triggered, this, [this] { closeMainWindow(); });
  auto* quit = new QAction(QStringLiteral("Завершить Tarnivox"), mainWindow_);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
  QObject::connect(quit, &QAction::triggered, this, [this] { requestTermination(); });
  mainWindow_->addActions({putAway, quit});
}

// The launch's window comes up once the first display refresh has read the displays' levels
// (the commands' readiness gate opens), or when the commands would stop waiting for them: it is
// drawn once, with the displays' values, rather than drawn empty and again as they arrive. A
// window asked for meanwhile comes up at once, and then this does nothing.
QCoro::Task<> AppDelegate::presentMainWindow(QPointer<AppDelegate> self) {
  co_await self->app_.commands().ready().wait(AppCommandExecutor::readinessTimeout);
  if (self && !self->mainWindowBuilt_) self->showMainWindow();
}

void AppDelegate::showMainWindow() {
  if (!mainWindowBuilt_) buildMainWindow();
  if (!mainWindow_) return;
  // The pages' parts built as the window is shown come up in its first frame.
  showWhole(*mainWindow_);
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

void AppDelegate::closeMainWindow() {
  if (mainWindow_) mainWindow_->close();
}

void AppDelegate::reopen() { app_.commands().show(std::string(AppCommandExecutor::mainWindowID)); }

}  // namespace tarnivox
