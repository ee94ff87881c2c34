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

#include <QObject>
#include <QPointer>

#include "App/QuitRequest.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

class QSystemTrayIcon;
class QWidget;

namespace tarnivox {

class AppComposition;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  static constexpr Duration statusItemLogDelay = std::chrono::seconds(1);

  // `terminate` ends the run (QCoreApplication::quit in the application).
  AppDelegate(AppComposition& app, Clock& clock, SettingsStore& defaults, std::function<void()> terminate);
  ~AppDelegate() override;

  // Links given to the application, in order: each goes to the command executor.
  void open(const std::vector<std::string>& links);
  // The end of launch: shows the main window unless the launch came with links, puts the
  // status item up (where the desktop has a tray) and logs where it is.
  void didFinishLaunching();
  // The request to quit (the quit command, SIGTERM, SIGINT).
  void requestTermination() { quit_.request(); }

  // The user asked for the application again: the main window comes up.
  void reopen();
  void showMainWindow();
  void closeMainWindow();

  bool launchedByURL() const { return launchedByURL_; }
  QWidget* mainWindow() const { return mainWindow_; }
  QSystemTrayIcon* statusItem() const { return statusItem_; }

 private:
  void logStatusItemFrame();

  AppComposition& app_;
  Clock& clock_;
  SettingsStore& defaults_;
  Logger logger_{"App"};
  bool launchedByURL_ = false;
  QPointer<QWidget> mainWindow_;
  QSystemTrayIcon* statusItem_ = nullptr;
  QWidget* trayPanel_ = nullptr;
  Timer statusLog_;
  QuitRequest quit_;
};

}  // namespace tarnivox
