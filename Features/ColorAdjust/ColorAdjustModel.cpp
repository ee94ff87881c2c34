#include "Features/ColorAdjust/ColorAdjustModel.hpp"

#include <cmath>

#include <QPointer>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {

// A record is two levels deep; anything deeper is not ours.
constexpr std::size_t kMaxStoredDepth = 8;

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
  Json stored;
  try {
    stored = json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), kMaxStoredDepth);
  } catch (const DecodingError&) {
    return;  // not JSON: replaced by the next set
  }
  if (!stored.is_object()) return;  // the wrong shape: replaced by the next set
  // Each display's record is read by itself, so that one bad record costs only its display.
  for (const auto& [key, value] : stored.items()) {
    try {
      const auto adjustment = ColorAdjustment::fromJson(value);
      if (!adjustment.isIdentity()) adjustments_[key] = adjustment;
    } catch (const DecodingError&) {
      unreadable_[key] = value;
    }
  }
  if (!unreadable_.empty())
    Logger("ColorAdjust").notice("Skipped {} unreadable colour adjustments; they are kept as stored", unreadable_.size());
}

ColorAdjustment ColorAdjustModel::adjustment(DisplayID display) const {
  const auto found = adjustments_.find(repository_.hardwareKey(display));
  return found == adjustments_.end() ? ColorAdjustment{} : found->second;
}

void ColorAdjustModel::set(const ColorAdjustment& adjustment, DisplayID display) {
  if (!isFinite(adjustment)) return;  // could be neither stored nor applied
  const std::string key = repository_.hardwareKey(display);
  std::set<std::string> keys = peers ? peers(key) : std::set<std::string>{};
  keys.insert(key);

  Adjustments next = adjustments_;
  for (const auto& member : keys) {
    unreadable_.erase(member);
    if (adjustment.isIdentity())
      next.erase(member);
    else
      next[member] = adjustment;
  }
  assignIfChanged(adjustments_, std::move(next), [&] { emit adjustmentsChanged(); });
  store();

  if (pendingWrite_) return;  // the pending push will carry the newest state
  const QPointer<ColorAdjustModel> self(this);
  pendingWrite_ = clock_.schedule(pushInterval, [self] {
    if (!self) return;
    self->pendingWrite_.reset();
    self->push();
  });
}

void ColorAdjustModel::store() {
  Json object = unreadable_;
  for (const auto& [key, adjustment] : adjustments_) object[key] = adjustment.toJson();
  // Encoding fails only on a key that is not UTF-8; the previous data then stays.
  try {
    defaults_.setJsonData(defaultsKey, object);
  } catch (const Json::exception&) {
  }
}

void ColorAdjustModel::displaysChanged(std::vector<DisplayID> online) {
  online_ = std::move(online);
  push();
}

void ColorAdjustModel::push() {
  std::map<DisplayID, ColorAdjustment> current;
  for (const DisplayID display : online_) current[display] = adjustment(display);
  service_.setColorAdjustments(current);
}

}  // namespace tarnivox
