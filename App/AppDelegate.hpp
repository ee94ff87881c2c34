#pragma once
// The first copy's side of the application's life: links handed to it, the end of launch
// (main window, status item), activation, reopening and the request to quit. It reaches the
// models only through the composition root.
//
// Quitting waits for the composition root's quit work (QuitRequest); the will-terminate work
// then runs from QCoreApplication::aboutToQuit (AppComposition).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include "App/QuitRequest.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

class QMenu;
class QWidget;

namespace tarnivox {

class AppComposition;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  static constexpr Duration statusItemLogDelay = std::chrono::seconds(1);
  // From this long after the end of launch, activation may open the main window.
  static constexpr Duration launchSettleDelay = std::chrono::seconds(1);
  // How long after activation the application looks whether any window is open.
  static constexpr Duration activationCheckDelay = std::chrono::milliseconds(300);

  // `terminate` ends the run (QCoreApplication::quit in the application).
  AppDelegate(AppComposition& app, Clock& clock, SettingsStore& defaults, std::function<void()> terminate);
  ~AppDelegate() override;

  // Links given to the application, in order: each goes to the command executor.
  void open(const std::vector<std::string>& links);
  // The end of launch: shows the main window unless the launch came with links (once the
  // displays have been read, see presentMainWindow), puts the status item up (where the desktop
  // has a tray) and logs where it is.
  void didFinishLaunching();
  // The request to quit (the quit command, SIGTERM, SIGINT, the status item's "Выйти").
  void requestTermination() { quit_.request(); }
  // The system asks to quit. From the Dock (no reason) while the main window is open, only the
  // window closes and the application stays in the menu bar.
  void systemQuitRequest(bool withReason);
  // The application became active: in the Dock mode "always", with no window of it showing
  // 0.3 s later, the main window comes up. Not during the first second after launch.
  void didBecomeActive();
  // A click on the status item: the classic menu for a right click or a Ctrl-click, else the
  // control panel.
  void statusItemActivated(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);

  // The user asked for the application again: the main window comes up.
  void reopen();
  void showMainWindow();
  void closeMainWindow();

  bool launchedByURL() const { return launchedByURL_; }
  bool launchSettled() const { return launchSettled_; }
  // Absent until the window is first shown.
  QWidget* mainWindow() const { return mainWindow_; }
  QSystemTrayIcon* statusItem() const { return statusItem_; }

 private:
  void buildMainWindow();
  static QCoro::Task<> presentMainWindow(QPointer<AppDelegate> self);
  void logStatusItemFrame();
  void toggleTrayPanel();
  void showStatusMenu();

  AppComposition& app_;
  Clock& clock_;
  SettingsStore& defaults_;
  Logger logger_{"App"};
  bool launchedByURL_ = false;
  bool launchSettled_ = false;
  Timer settle_;
  Timer activationCheck_;
  bool mainWindowBuilt_ = false;
  QPointer<QWidget> mainWindow_;
  QSystemTrayIcon* statusItem_ = nullptr;
  QWidget* trayPanel_ = nullptr;
  Timer statusLog_;
  QuitRequest quit_;
};

}  // namespace tarnivox
