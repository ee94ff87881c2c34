#pragma once
// Our stand-in for the software-update framework: the updater behind the application's update
// checks. On this system the package manager brings new versions, so the stand-in downloads
// and installs nothing; tests script what a real framework would report.
//
// Like the real one it does nothing until its updater is started: before that it cannot check,
// finds nothing and ignores checks. Once started it reports its can-check state to one observer,
// keeps the automatic-check setting, counts the checks the user starts, and asks the user
// driver (the delegate of its standard user interface) how to show an update that a scheduled
// check found: an update the driver does not take is shown in a window of the framework's own.

#include <functional>
#include <string>
#include <vector>

namespace tarnivox {

class UpdateFramework {
 public:
  struct Update {
    std::string displayVersion;
    // Whether the framework would show it at once, in focus (a critical update, for example).
    bool immediateFocus = false;
  };

  // The standard user interface's delegate.
  class UserDriver {
   public:
    virtual ~UserDriver() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the framework shows an update that a scheduled check found itself.
    virtual bool shouldHandleShowingScheduledUpdate(const Update& update, bool immediateFocus) = 0;
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const Update& update) = 0;
    virtual void didReceiveUserAttention(const Update& update) = 0;
    virtual void willFinishUpdateSession() = 0;
  };

  explicit UpdateFramework(UserDriver* driver = nullptr) : driver_(driver) {}

  void setUserDriver(UserDriver* driver) { driver_ = driver; }
  void startUpdater();
  bool isStarted() const { return started_; }

  bool canCheckForUpdates() const { return started_ && canCheck_; }
  // Called with every change of canCheckForUpdates() once the updater runs.
  std::function<void(bool)> onCanCheckChange;
  bool automaticallyChecksForUpdates() const { return automatic_; }
  void setAutomaticallyChecksForUpdates(bool automatic) { automatic_ = automatic; }
  // A check the user started; counted while the updater runs and may check.
  void checkForUpdates();

  // Test hooks: what the framework's own work would report.
  void setCanCheck(bool canCheck);
  // A scheduled check in the background found `update`.
  void findInBackground(const Update& update);
  // The user turned to the update shown (through a check or the framework's window).
  void attend();
  // The framework ends its handling of the update.
  void finish();

  int userChecks() const { return userChecks_; }
  // The versions the framework showed in windows of its own.
  const std::vector<std::string>& windowsShown() const { return windowsShown_; }

 private:
  UserDriver* driver_;
  bool started_ = false;
  bool canCheck_ = true;
  bool automatic_ = false;
  int userChecks_ = 0;
  std::vector<std::string> windowsShown_;
  // The update of the session in progress.
  Update current_;
};

}  // namespace tarnivox
