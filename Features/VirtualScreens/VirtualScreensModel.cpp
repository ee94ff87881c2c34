/*
 * Keeps the list of screen definitions and, beside it, a map of the displays the service has made
 * for them, both tied together by the definition's id. A change goes to the service first and
 * reaches the list and the settings after that, so a refused size or rate leaves them as they were
 * and sets the error text. The constructor loads definitions without making displays;
 * `recreateAll` does that afterwards. Signals are emitted in the middle of these methods, so a
 * listener can meet a display whose screen is not listed yet.
 */
#include "Features/VirtualScreens/VirtualScreensModel.hpp"

#include <algorithm>
#include <exception>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Shared/Common/NumberText.hpp"

namespace tarnivox {

namespace {
const QString outOfBounds = QStringLiteral("Размер вне диапазона 640…8192");
const QString creationFailed = QStringLiteral("Не удалось создать виртуальный экран");
}  // namespace

VirtualScreensModel::VirtualScreensModel(VirtualDisplayService& service, SettingsStore& defaults, QObject* parent)
    : QObject(parent), service_(service), defaults_(defaults) {
  // The callback holds `this`, so the destructor has to take it back: the service is held by
  // reference and may outlive the model.
  service_.onDisplayFailed = [this](const Uuid& id, const std::string& reason) { displayFailed(id, reason); };
  const auto data = defaults_.data(defaultsKey);
  if (!data) return;
  try {
    // The view borrows the bytes of `data`, which stays alive to the end of the constructor. If
    // decoding throws, the loop has not begun and the list is still empty.
    for (auto& config : VirtualScreenConfig::decode(std::string_view(
             reinterpret_cast<const char*>(data->data()), data->size()))) {
      // A record no screen could be added with would only fail again at every launch.
      if (!isWithinBounds(config.width(), config.height())) {
        log_.error("Skipped a saved virtual screen of {}×{}: outside 640…8192", config.width(), config.height());
        continue;
      }
      screens_.push_back(std::move(config));
    }
  } catch (const std::exception& error) {
    log_.error("Saved virtual screens unreadable, starting empty: {}", error.what());
  }
}

VirtualScreensModel::~VirtualScreensModel() { service_.onDisplayFailed = nullptr; }

void VirtualScreensModel::displayFailed(const Uuid& id, const std::string& reason) {
  const auto screen = std::find_if(screens_.begin(), screens_.end(), [&](const auto& c) { return c.id() == id; });
  // A late failure counts only for a listed screen that still has a display. After `remove` the id
  // is in neither place, so the report is dropped without an error for the user.
  if (screen == screens_.end() || displays_.erase(id) == 0) return;
  log_.error("Create virtual screen {}×{} failed: {}", screen->width(), screen->height(), reason);
  emit displaysChanged();
  setLastError(creationFailed);
}

bool VirtualScreensModel::isWithinBounds(std::int64_t width, std::int64_t height) {
  // Both ends belong to the range: 640×480 and 8192×8192 pass, 640×479 and 8193×1080 do not.
  return width >= minimumWidth && width <= maximumSide && height >= minimumHeight && height <= maximumSide;
}

void VirtualScreensModel::recreateAll() {
  if (!isSupported()) return;
  // Runs over a copy, because `create` emits signals and a listener that changed the list would
  // otherwise break the iteration.
  for (const auto& config : std::vector(screens_)) create(config);
}

bool VirtualScreensModel::create(const VirtualScreenConfig& config) {
  try {
    const DisplayID display = service_.create(config);
    const auto known = displays_.find(config.id());
    // A display that is already known under the same number is not announced again.
    if (known == displays_.end() || known->second != display) {
      displays_.insert_or_assign(config.id(), display);
      emit displaysChanged();
    }
    setLastError(std::nullopt);
    return true;
  } catch (const std::exception& error) {
    log_.error("Create virtual screen {}×{} failed: {}", config.width(), config.height(), error.what());
    setLastError(creationFailed);
    return false;
  }
}

void VirtualScreensModel::add(std::int64_t width, std::int64_t height, bool hiDPI) {
  if (!isWithinBounds(width, height)) {
    setLastError(outOfBounds);
    return;
  }
  const auto name = QStringLiteral("Виртуальный %1").arg(screens_.size() + 1).toStdString();
  VirtualScreenConfig config(Uuid::random(), name, width, height, hiDPI, std::nullopt,
                             VirtualScreenConfig::screenProductID);
  // The display comes before the list entry, so a size the service refuses is neither listed nor
  // saved.
  if (!create(config)) return;
  screens_.push_back(std::move(config));
  emit screensChanged();
  save();
}

void VirtualScreensModel::setRefreshRate(double rate, const Uuid& id) {
  const auto entry = std::find_if(screens_.begin(), screens_.end(), [&](const auto& c) { return c.id() == id; });
  if (entry == screens_.end()) return;
  if (entry->rates() == std::vector<double>{rate}) return;
  // The new rate is tried on a copy; if the service throws, the listed definition keeps its old
  // rate. A screen without a display skips the service and just has its definition changed.
  VirtualScreenConfig changed = *entry;
  changed.setRefreshRates(std::vector<double>{rate});
  if (displays_.contains(id)) {
    try {
      service_.updateModes(changed);
    } catch (const std::exception& error) {
      log_.error("Virtual screen {}×{} refused {} Hz: {}", changed.width(), changed.height(), rate, error.what());
      setLastError(QStringLiteral("Экран не принял частоту ") + hertzText(rate) + QStringLiteral(" Гц"));
      return;
    }
  }
  setLastError(std::nullopt);
  *entry = std::move(changed);
  emit screensChanged();
  save();
}

void VirtualScreensModel::remove(const Uuid& id) {
  service_.destroy(id);
  if (displays_.erase(id) > 0) emit displaysChanged();
  const auto removed = std::erase_if(screens_, [&](const auto& config) { return config.id() == id; });
  if (removed > 0) emit screensChanged();
  save();
}

void VirtualScreensModel::save() {
  try {
    const auto text = VirtualScreenConfig::encode(screens_);
    defaults_.setValue(defaultsKey, PropertyValue(Bytes(text.begin(), text.end())));
  } catch (const std::exception& error) {
    log_.error("Save virtual screens failed: {}", error.what());
  }
}

void VirtualScreensModel::setLastError(std::optional<QString> error) {
  assignIfChanged(lastError_, std::move(error), [&] { emit lastErrorChanged(); });
}

}  // namespace tarnivox
