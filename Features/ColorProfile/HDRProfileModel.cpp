#include "Features/ColorProfile/HDRProfileModel.hpp"

#include "Entities/Common/AssignIfChanged.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"

namespace tarnivox {

namespace {

std::string profileName(const ProfileChoice& choice) {
  return choice.url() ? choice.url()->lastPathComponent() : std::string("factory");
}

}  // namespace

HDRProfileModel::HDRProfileModel(HDRModeService& service, ColorProfileModel& colorProfile, SettingsStore& defaults,
                                 QObject* parent)
    : QObject(parent), service_(service), colorProfile_(colorProfile), defaults_(defaults) {
  // A record that cannot be read (a URL that is not a local file URL, a value of the wrong
  // type) is left out; the data stays in the store until the next save replaces it.
  if (const auto stored = defaults_.jsonData(defaultsKey)) profiles_ = HDRProfiles::decodeEach(*stored);
}

std::optional<ProfileChoice> HDRProfileModel::profile(bool isHDR, DisplayID display) const {
  const auto key = keys_.find(display);
  if (key == keys_.end()) return std::nullopt;
  const auto record = profiles_.find(key->second);
  if (record == profiles_.end()) return std::nullopt;
  return record->second.profile(isHDR);
}

void HDRProfileModel::set(const std::optional<ProfileChoice>& choice, bool isHDR, DisplayID display) {
  const auto key = keys_.find(display);
  if (key == keys_.end()) return;
  HDRProfileMap profiles = profiles_;
  HDRProfiles record = profiles[key->second];
  (isHDR ? record.hdr : record.sdr) = choice;
  const bool isHDRNow = service_.isHDREnabled(display);
  record.wasHDR = isHDRNow;
  if (record.isEmpty()) {
    profiles.erase(key->second);
  } else {
    profiles[key->second] = record;
  }
  store(std::move(profiles));
  if (choice && isHDRNow == isHDR) colorProfile_.set(choice->url(), display);
}

void HDRProfileModel::displaysChanged(const std::vector<Display>& online, const HardwareKey& hardwareKey) {
  keys_.clear();
  std::set<DisplayID> supported;
  for (const auto& display : online) {
    keys_.try_emplace(display.id(), hardwareKey(display.id()));
    if (!display.isBuiltIn() && service_.supportsHDR(display.id())) supported.insert(display.id());
  }
  assignIfChanged(supported_, std::move(supported), [&] { emit supportedChanged(); });

  HDRProfileMap profiles = profiles_;
  bool changed = false;
  for (const DisplayID display : supported_) {  // ascending
    const auto key = keys_.find(display);
    if (key == keys_.end()) continue;
    const auto stored = profiles.find(key->second);
    if (stored == profiles.end()) continue;
    const bool isHDR = service_.isHDREnabled(display);
    HDRProfiles record = stored->second;
    const auto due = record.transition(isHDR);
    if (record == stored->second) continue;
    stored->second = record;
    changed = true;
    if (due) {
      logger_.notice("Display {} {} HDR: profile {}", display, isHDR ? "entered" : "left", profileName(*due));
      colorProfile_.set(due->url(), display);
    }
  }
  if (changed) store(std::move(profiles));
}

void HDRProfileModel::store(HDRProfileMap profiles) {
  // Every change of the record is written, changed or not; observers hear only real changes.
  assignIfChanged(profiles_, std::move(profiles), [&] { emit profilesChanged(); });
  save();
}

void HDRProfileModel::save() const {
  if (profiles_.empty()) {
    defaults_.remove(defaultsKey);
    return;
  }
  // Encoding fails only on text that is not UTF-8; the previous data is then kept.
  try {
    defaults_.setJsonData(defaultsKey, json::encode(profiles_));
  } catch (const Json::exception&) {
  }
}

}  // namespace tarnivox
