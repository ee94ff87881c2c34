/*
 * Mirrors the service's HDR state in supported_ and enabled_, and keeps two lists of displays to
 * switch back. forced_ holds this run's records, leftOver_ those loaded from the settings whose
 * displays have yet to appear, and save writes both as one list. displaysChanged should run before
 * set, because it fills the keys that set copies into new records and moves the loaded records to
 * leftOver_.
 */
#include "Features/ForceHDR/HDRModel.hpp"

#include <algorithm>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

namespace {
bool holds(const std::vector<DisplayID>& ids, DisplayID id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
}  // namespace

Json HDRModel::Forced::toJson() const { return Json{{"id", id}, {"hardwareKey", hardwareKey}}; }

HDRModel::Forced HDRModel::Forced::fromJson(const Json& value) {
  return {json::required<DisplayID>(value, "id"), json::required<std::string>(value, "hardwareKey")};
}

HDRModel::HDRModel(HDRModeService& service, SettingsStore& defaults, QObject* parent)
    : QObject(parent), service_(service), defaults_(defaults) {
  if (const auto stored = defaults_.jsonData(savedKey)) {
    try {
      if (!stored->is_array()) throw DecodingError("not a list");
      for (const auto& element : *stored) forced_.push_back(Forced::fromJson(element));
    } catch (const std::exception&) {
      // One bad element discards the whole list, including the records decoded before it.
      forced_.clear();
    }
  }
  // The loaded records stay in forced_ until the first displaysChanged, since the online displays
  // are not known here.
  needsRecovery_ = !forced_.empty();
}

void HDRModel::setEnabled(std::set<DisplayID> enabled) {
  assignIfChanged(enabled_, std::move(enabled), [this] { emit stateChanged(); });
}

// Gives a record whose id is offline the id of an online display with the same hardware key,
// skipping ids that a record in either list already holds. With records 3 and 4 under one key and
// displays 5 and 6 online under it, 3 becomes 5, then 4 finds 5 taken and becomes 6. Without a
// match the id stays. keys_ must be up to date.
void HDRModel::repoint(std::vector<Forced>& records, const std::vector<DisplayID>& online) {
  for (auto& record : records) {
    if (holds(online, record.id)) continue;
    for (const DisplayID id : online) {
      const auto key = keys_.find(id);
      if (key == keys_.end() || key->second != record.hardwareKey) continue;
      const auto taken = [id](const Forced& other) { return other.id == id; };
      if (std::any_of(forced_.begin(), forced_.end(), taken) || std::any_of(leftOver_.begin(), leftOver_.end(), taken))
        continue;
      record.id = id;
      break;
    }
  }
}

void HDRModel::displaysChanged(const std::vector<DisplayID>& online,
                               const std::function<std::string(DisplayID)>& hardwareKey) {
  keys_.clear();
  for (const DisplayID id : online) keys_.emplace(id, hardwareKey(id));
  std::set<DisplayID> supported;
  for (const DisplayID id : online)
    if (service_.supportsHDR(id)) supported.insert(id);
  std::set<DisplayID> enabled;
  for (const DisplayID id : supported)
    if (service_.isHDREnabled(id)) enabled.insert(id);
  // Compared before the move on the next line replaces supported_. Both sets are current before
  // either signal goes out, so a slot sees a consistent pair; a change in both emits stateChanged
  // twice.
  const bool supportChanged = supported != supported_;
  supported_ = std::move(supported);
  setEnabled(std::move(enabled));
  if (supportChanged) emit stateChanged();

  repoint(forced_, online);
  repoint(leftOver_, online);
  if (needsRecovery_) {
    // Done once per run: from here on forced_ holds only what set adds. The loaded records were
    // repointed just above, so they already carry current ids.
    needsRecovery_ = false;
    // What the previous run left: its displays that are not online yet wait for their turn.
    leftOver_ = std::move(forced_);
    forced_.clear();
  }
  // A left-over record is handled when its display is first online: HDR goes off if it is on.
  std::vector<Forced> waiting;
  for (const auto& record : leftOver_) {
    if (!holds(online, record.id)) {
      waiting.push_back(record);
      continue;
    }
    // enabled_ was read afresh above, so a display whose HDR is already off just loses its record.
    if (!enabled_.contains(record.id)) continue;
    log_.notice("Turning off HDR on display {}, left on by a previous run", record.id);
    turnOff(record.id);
  }
  leftOver_ = std::move(waiting);
  // HDR switched off outside the application, or no longer offered.
  std::erase_if(forced_, [&](const Forced& record) { return holds(online, record.id) && !enabled_.contains(record.id); });
  save();
}

void HDRModel::set(bool on, DisplayID display) {
  assignEntryIfChanged(errors_, display, std::nullopt, [this] { emit errorsChanged(); });
  // Taken before the service call, because HDR that was already on must not be recorded and so
  // stays on at quit.
  const bool wasOn = enabled_.contains(display);
  try {
    service_.setHDR(on, display);
  } catch (const std::exception& error) {
    log_.error("HDR {} for display {} failed: {}", on ? "on" : "off", display, privately(std::string(error.what())));
    assignEntryIfChanged(errors_, display, std::optional(QString::fromUtf8(failedText)),
                         [this] { emit errorsChanged(); });
    return;
  }
  auto enabled = enabled_;
  if (on) {
    enabled.insert(display);
    const bool known =
        std::any_of(forced_.begin(), forced_.end(), [display](const Forced& record) { return record.id == display; });
    if (!wasOn && !known) {
      const auto key = keys_.find(display);
      forced_.push_back({display, key == keys_.end() ? std::string() : key->second});
    }
  } else {
    enabled.erase(display);
    std::erase_if(forced_, [display](const Forced& record) { return record.id == display; });
  }
  setEnabled(std::move(enabled));
  save();
}

// Leaves the record lists and errors_ alone: the caller decides what becomes of the record, and a
// failure is only logged.
bool HDRModel::turnOff(DisplayID display) {
  try {
    service_.setHDR(false, display);
  } catch (const std::exception& error) {
    log_.error("HDR off for display {} failed: {}", display, privately(std::string(error.what())));
    return false;
  }
  auto enabled = enabled_;
  enabled.erase(display);
  setEnabled(std::move(enabled));
  return true;
}

void HDRModel::turnOffForced() {
  std::vector<Forced> failed;
  // Loops over a copy, as turnOff can emit stateChanged and a slot that calls set would change
  // forced_ during the loop. Records that fail stay stored for the next run.
  const auto records = forced_;
  for (const auto& record : records)
    if (!turnOff(record.id)) failed.push_back(record);
  forced_ = std::move(failed);
  save();
}

void HDRModel::save() {
  std::vector<Forced> all = forced_;
  all.insert(all.end(), leftOver_.begin(), leftOver_.end());
  if (all.empty()) {
    defaults_.remove(savedKey);
    return;
  }
  Json list = Json::array();
  for (const auto& record : all) list.push_back(record.toJson());
  defaults_.setJsonData(savedKey, list);
}

}  // namespace tarnivox
