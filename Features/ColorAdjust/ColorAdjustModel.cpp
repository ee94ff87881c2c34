/*
 * Reading, saving and pushing share one state, stored_. A call to set changes it for a whole group
 * of keys, announces the change, saves everything and schedules a push, while displaysChanged
 * pushes at once. A push looks up the online displays when it runs, so it carries the newest state
 * and not the one that scheduled it.
 */
#include "Features/ColorAdjust/ColorAdjustModel.hpp"

#include <cmath>

#include <QPointer>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {

bool isFinite(const ColorAdjustment& adjustment) {
  return std::isfinite(adjustment.kelvin) && std::isfinite(adjustment.gamma) && std::isfinite(adjustment.contrast);
}

}  // namespace

ColorAdjustModel::ColorAdjustModel(DisplayColorService& service, DisplayRepository& repository,
                                   SettingsStore& defaults, Clock& clock, QObject* parent)
    : QObject(parent), service_(service), repository_(repository), defaults_(defaults), clock_(clock) {
  load();
}

void ColorAdjustModel::load() {
  const auto bytes = defaults_.data(defaultsKey);
  if (!bytes) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  try {
    stored_ = StoredColorAdjustments::fromJson(json::parse(text, StoredColorAdjustments::maxDepth));
  } catch (const DecodingError&) {
    return;  // not JSON: replaced by the next set
  }
  if (!stored_.unreadable.empty())
    Logger("ColorAdjust").notice("Skipped {} unreadable colour adjustments; they are kept as stored",
                                 stored_.unreadable.size());
}

ColorAdjustment ColorAdjustModel::adjustment(DisplayID display) const {
  const auto found = stored_.adjustments.find(repository_.hardwareKey(display));
  return found == stored_.adjustments.end() ? ColorAdjustment{} : found->second;
}

void ColorAdjustModel::set(const ColorAdjustment& adjustment, DisplayID display) {
  if (!isFinite(adjustment)) return;  // could be neither stored nor applied
  const std::string key = repository_.hardwareKey(display);
  std::set<std::string> keys = peers ? peers(key) : std::set<std::string>{};
  // The display's own key is added here, so the peers function may leave it out.
  keys.insert(key);

  // The group is changed in a copy, so listeners get one signal, with every member already
  // updated.
  Adjustments next = stored_.adjustments;
  for (const auto& member : keys) {
    stored_.unreadable.erase(member);
    if (adjustment.isIdentity())
      next.erase(member);
    else
      next[member] = adjustment;
  }
  assignIfChanged(stored_.adjustments, std::move(next), [&] { emit adjustmentsChanged(); });
  // Saved even when the adjustments stay equal, because unreadable records may have been dropped
  // above.
  store();

  // Calls at 0, 5 and 12 ms thus give one push, due at 16 ms.
  if (pendingWrite_) return;  // the pending push will carry the newest state
  const QPointer<ColorAdjustModel> self(this);
  pendingWrite_ = clock_.schedule(pushInterval, [self] {
    if (!self) return;
    // Cleared before the push, so that a set made during it can schedule another.
    self->pendingWrite_.reset();
    self->push();
  });
}

void ColorAdjustModel::store() {
  // Encoding fails only on a key that is not UTF-8; the previous data then stays.
  try {
    defaults_.setJsonData(defaultsKey, stored_.toJson());
  } catch (const Json::exception&) {
  }
}

void ColorAdjustModel::displaysChanged(std::vector<DisplayID> online) {
  online_ = std::move(online);
  push();
}

void ColorAdjustModel::push() {
  std::map<DisplayID, ColorAdjustment> current;
  // A display without an entry is sent as neutral, which is how a reset reaches the service.
  for (const DisplayID display : online_) current[display] = adjustment(display);
  service_.setColorAdjustments(current);
}

}  // namespace tarnivox
