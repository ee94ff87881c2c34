/*
 * Keeps the key interception in step with the user's choice and the system's trust. `setEnabled`
 * and the loop in `run` both lead to `reconcile`, which alone starts the source and records it in
 * `isActive_`.
 */
#include "Features/MediaKeys/MediaKeysModel.hpp"

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/HUD/KeyTapAction.hpp"

namespace tarnivox {

MediaKeysModel::MediaKeysModel(MediaKeySource& source, SettingsStore& defaults, Clock& clock,
                               MediaKeySource::BrightnessHandler onPress, QObject* parent)
    : QObject(parent),
      source_(source),
      offersSystemHUD_(source.showsSystemHUD()),
      defaults_(defaults),
      clock_(clock),
      onPress_(std::move(onPress)) {
  isEnabled_ = !offersSystemHUD_ || defaults_.boolValue(enabledKey, false);
  if (offersSystemHUD_ && !defaults_.contains(enabledKey)) {
    // Settings without the key but with others were left by a version that switched the HUD on
    // by itself once the keys could be read; fresh settings had no such version before them.
    const bool earlierSettings = !defaults_.dictionary().empty();
    if (earlierSettings && source_.isTrusted())
      logger_.notice("Custom key HUD is opt-in now; off despite earlier Accessibility grant");
    // Stored so that the next launch finds the key and skips this block.
    defaults_.setValue(enabledKey, PropertyValue(false));
  }
  // Reads `onVolumePress` at the press, so it may be set after construction. False means the press
  // was not handled here.
  source_.volumeHandler = [this, alive = std::weak_ptr<bool>(alive_)](const VolumeKeyPress& press) {
    if (alive.expired() || !onVolumePress) return false;
    return onVolumePress(press);
  };
}

MediaKeysModel::~MediaKeysModel() {
  *alive_ = false;
  // The handler captures this model, so the source must not keep it.
  source_.volumeHandler = nullptr;
  if (isActive_) source_.stop();
}

void MediaKeysModel::setEnabled(bool enabled) {
  // Without a system HUD, `setEnabled(false)` still leaves `isEnabled_` true, while false is what
  // gets stored.
  assignIfChanged(isEnabled_, enabled || !offersSystemHUD_, [&] { emit isEnabledChanged(); });
  defaults_.setValue(enabledKey, PropertyValue(enabled));
  reconcile();
}

void MediaKeysModel::reconcile() {
  switch (nextKeyTapAction(isEnabled_, isEnabled_ && source_.isTrusted(), isActive_)) {
    case KeyTapAction::install:
      // A failed start leaves `isActive_` false, so a later pass can try again.
      if (!source_.start(onPress_)) return;
      isActive_ = true;
      emit isActiveChanged();
      logger_.notice("Brightness key tap active");
      return;
    case KeyTapAction::remove:
      source_.stop();
      isActive_ = false;
      emit isActiveChanged();
      return;
    case KeyTapAction::keep: return;
  }
}

QCoro::Task<> MediaKeysModel::run(CancellationToken token) {
  const std::weak_ptr<bool> alive = alive_;
  while (!token.isCancelled()) {
    reconcile();
    co_await clock_.sleep(passInterval);
    // The model may be destroyed during the sleep; this check comes before any member is touched
    // again.
    if (alive.expired()) co_return;
  }
}

}  // namespace tarnivox
