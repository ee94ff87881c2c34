/*
 * Connects an update framework to the application: it registers as the framework's user driver,
 * starts the updater if the public key is usable, and passes changes and background finds on
 * through callbacks. The destructor still calls the framework, so the framework must outlive this
 * object.
 */
#include "App/UpdateController.hpp"

#include "Entities/Common/Base64.hpp"

#ifndef TARNIVOX_UPDATE_PUBLIC_KEY
#define TARNIVOX_UPDATE_PUBLIC_KEY ""
#endif

namespace tarnivox {

namespace {

// Why `key` cannot sign updates; nothing when it can: canonical padded base64 of 32 bytes.
std::optional<const char*> unusable(const QString& key) {
  if (key.isEmpty()) return "no public key for updates is set";
  if (key == QLatin1String(UpdateController::placeholderKey))
    return "the public key for updates still holds its placeholder";
  const std::string text = key.toStdString();
  const auto bytes = base64Decode(text);
  // Encoding the bytes again catches text that decodes but is not in canonical form; 32 bytes give
  // 44 characters, the last one "=".
  if (!bytes || bytes->size() != 32 || base64Encode(*bytes) != text)
    return "the public key for updates is not 32 bytes in base64";
  return std::nullopt;
}

}  // namespace

QString UpdateController::buildPublicKey() { return QStringLiteral(TARNIVOX_UPDATE_PUBLIC_KEY); }

UpdateController::UpdateController(UpdateFramework& framework, const QString& publicKey,
                                   std::function<void()> activate)
    : framework_(framework), activate_(std::move(activate)) {
  framework_.setUserDriver(this);
  if (const auto reason = unusable(publicKey)) {
    log_.notice("Updates are off: {}", *reason);
    return;
  }
  framework_.startUpdater();
  framework_.onCanCheckChange = [this](bool canCheck) {
    // Looked up at each change, so the callback may be set after construction.
    if (onCanCheckChange) onCanCheckChange(canCheck);
  };
}

UpdateController::~UpdateController() {
  // The lambda and the driver registration both point to this object, so both are withdrawn before
  // it goes.
  framework_.onCanCheckChange = nullptr;
  framework_.setUserDriver(nullptr);
}

void UpdateController::checkForUpdates() {
  if (activate_) activate_();
  framework_.checkForUpdates();
}

void UpdateController::willHandleShowingUpdate(bool handleShowingUpdate, const UpdateFramework::Update& update) {
  // A reminder is due just when the argument is false.
  if (handleShowingUpdate) return;
  log_.notice("Update {} found in the background: showing a reminder", update.displayVersion);
  if (onUpdateAvailable) onUpdateAvailable(update.displayVersion);
}

}  // namespace tarnivox
