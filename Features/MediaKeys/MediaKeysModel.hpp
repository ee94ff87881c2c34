#pragma once
// The custom key HUD: while the user's choice ("customKeyHUD", off unless chosen) is on and the
// process is trusted for Accessibility, the brightness and volume keys are taken from the
// system through a MediaKeySource and handed to the callbacks. `run()` keeps the interception
// in line with the choice and the permission every 2 s: it starts once the permission is
// granted, and stops when the permission is withdrawn, so that the request shows again.
//
// Where the system shows no brightness window of its own (`offersSystemHUD()` false), leaving the
// keys to it is no choice of HUD: the custom key HUD is always on, whatever is stored. A stored
// choice is read as on and kept as it is; nothing is written for a first launch.

#include <functional>
#include <memory>
#include <string_view>

#include <QCoroTask>
#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/HUD/MediaKeySource.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/Time/TaskSlot.hpp"

namespace tarnivox {

class MediaKeysModel : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view enabledKey = "customKeyHUD";
  static constexpr auto passInterval = std::chrono::seconds(2);

  MediaKeysModel(MediaKeySource& source, SettingsStore& defaults, Clock& clock,
                 MediaKeySource::BrightnessHandler onPress, QObject* parent = nullptr);
  ~MediaKeysModel() override;

  bool isActive() const { return isActive_; }
  bool isEnabled() const { return isEnabled_; }
  // Stores the choice and reconciles at once, also when it did not change.
  void setEnabled(bool enabled);
  // Whether the system's own HUD may be chosen instead of ours.
  bool offersSystemHUD() const { return offersSystemHUD_; }

  // Volume keys; absent: they go to the system.
  MediaKeySource::VolumeHandler onVolumePress;

  // One pass: starts or stops the interception as the choice and the permission say.
  void reconcile();
  // Reconciles now and then every 2 s until the token is cancelled or the model is gone.
  QCoro::Task<> run(CancellationToken token);
  void requestPermission() { source_.requestTrust(); }

 signals:
  void isActiveChanged();
  void isEnabledChanged();

 private:
  bool isActive_ = false;
  bool isEnabled_ = false;
  MediaKeySource& source_;
  bool offersSystemHUD_;
  SettingsStore& defaults_;
  Clock& clock_;
  MediaKeySource::BrightnessHandler onPress_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger logger_{"MediaKeys"};
};

}  // namespace tarnivox
