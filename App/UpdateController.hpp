#pragma once
// The software-update wrapper: the only code that touches the update framework. It starts the
// framework's updater only when the build's public key for updates is a real key (base64 of 32
// bytes); with the placeholder, without a key or with a malformed one it logs one notice and
// leaves the updater off: no check ever starts and no version is ever reported.
//
// As the delegate of the framework's standard user interface it keeps scheduled checks gentle:
// an update found in the background is announced inside the application (onUpdateAvailable)
// unless the framework would show it in focus at once; attending to it or the end of the
// framework's handling withdraws the announcement. A manual check first brings the application
// forward. Neither property is cached: both are read from and written to the updater.

#include <functional>

#include <QString>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/AppLifecycle/AppUpdater.hpp"
#include "System/Updates/UpdateFramework.hpp"

namespace tarnivox {

class UpdateController : public AppUpdater, private UpdateFramework::UserDriver {
 public:
  // What the public-key setting holds until the real key is filled in.
  static constexpr const char* placeholderKey = "REPLACE_WITH_UPDATE_PUBLIC_KEY";
  // The build's public-key setting.
  static QString buildPublicKey();

  // `activate` brings the application forward.
  UpdateController(UpdateFramework& framework, const QString& publicKey, std::function<void()> activate);
  ~UpdateController() override;
  UpdateController(const UpdateController&) = delete;
  UpdateController& operator=(const UpdateController&) = delete;

  bool canCheckForUpdates() const override { return framework_.canCheckForUpdates(); }
  bool checksAutomatically() const override { return framework_.automaticallyChecksForUpdates(); }
  void setChecksAutomatically(bool enabled) override { framework_.setAutomaticallyChecksForUpdates(enabled); }
  void checkForUpdates() override;

 private:
  bool supportsGentleScheduledUpdateReminders() const override { return true; }
  bool shouldHandleShowingScheduledUpdate(const UpdateFramework::Update&, bool immediateFocus) override {
    return immediateFocus;
  }
  void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateFramework::Update& update) override;
  void didReceiveUserAttention(const UpdateFramework::Update&) override { withdraw(); }
  void willFinishUpdateSession() override { withdraw(); }
  void withdraw() {
    if (onUpdateAvailable) onUpdateAvailable(std::nullopt);
  }

  UpdateFramework& framework_;
  std::function<void()> activate_;
  Logger log_{"Updates"};
};

}  // namespace tarnivox
