#include "App/AppDelegate.hpp"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/QtApplicationWindows.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Shared/Style/Symbols.hpp"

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
  mainWindow_ = app_.mainWindow();
  // In place of the usual quit command: Ctrl+Q only puts the application away, Ctrl+Alt+Q quits.
  auto* putAway = new QAction(QStringLiteral("Убрать в строку меню"), mainWindow_);
  putAway->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  QObject::connect(putAway, &QAction::triggered, this, [this] { closeMainWindow(); });
  auto* quit = new QAction(QStringLiteral("Завершить Tarnivox"), mainWindow_);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
  QObject::connect(quit, &QAction::triggered, this, [this] { requestTermination(); });
  mainWindow_->addActions({putAway, quit});
}

AppDelegate::~AppDelegate() {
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
  if (!launchedByURL_) showMainWindow();
  logStatusItemFrame();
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
  trayPanel_->setProperty(QtApplicationWindows::classProperty,
                          QString::fromUtf8(ApplicationWindows::menuBarExtraWindowClass.data(),
                                            ApplicationWindows::menuBarExtraWindowClass.size()));
  QObject::connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) return;
    if (trayPanel_->isVisible()) return trayPanel_->hide();
    const auto frame = statusItem_->geometry();
    trayPanel_->adjustSize();
    trayPanel_->move(frame.isValid() ? frame.bottomLeft() : QCursor::pos());
    trayPanel_->show();
  });
  statusItem_->show();
  statusLog_ = clock_.schedule(statusItemLogDelay, [this] {
    const auto frame = statusItem_->geometry();
    bool onScreen = false;
    for (const auto* screen : QGuiApplication::screens()) onScreen |= screen->geometry().intersects(frame);
    logger_.notice("Status item frame {}, on screen: {}", rectText(frame).toStdString(), onScreen);
  });
}

void AppDelegate::showMainWindow() {
  if (!mainWindow_) return;
  mainWindow_->show();
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

void AppDelegate::closeMainWindow() {
  if (mainWindow_) mainWindow_->close();
}

void AppDelegate::reopen() { app_.commands().show(std::string(AppCommandExecutor::mainWindowID)); }

}  // namespace tarnivox
