/*
 * Computes matching levels by turning one display's level into nits with its luminance profile and
 * back into a level with the target's. Settings sit in one Record: the setters change a copy and
 * pass it to store, which saves it, announces it and starts or stops the sensor poll. Display
 * levels are not kept here; callers pass levels and backends in and receive target levels. The
 * poll feeds one smoother per followed sensor, and followBase and ambientTargets read them.
 * Settings are looked up by hardware key, results by DisplayID.
 */
#include "Features/Brightness/BrightnessSyncModel.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Brightness/AmbientCurve.hpp"

namespace tarnivox {

namespace {
// Smallest gap between wanted and current level that moves an offset; smaller ones, such as float
// rounding leaves, keep it.
constexpr double followTolerance = 0.002;

Brightness level(double value) { return Brightness(static_cast<float>(value)); }

// An absent container answers like an empty one, so callers need no separate check before asking.
// Works for sets and for maps by key.
template <class Container, class Key>
bool holds(const std::optional<Container>& container, const Key& key) {
  return container && container->contains(key);
}
}  // namespace

// MARK: - Record

Json BrightnessSyncModel::Record::toJson() const {
  Json json = Json::object();
  // Both are written even when empty, because fromJson requires them.
  json["synced"] = json::encode(synced);
  json["maxNits"] = json::encode(maxNits);
  json::putOptional(json, "follow", follow);
  json::putOptional(json, "ambient", ambient);
  json::putOptional(json, "ambientSensor", ambientSensor);
  return json;
}

BrightnessSyncModel::Record BrightnessSyncModel::Record::fromJson(const Json& json) {
  json::requireObject(json, "brightness sync");
  Record record;
  record.synced = json::required<std::set<std::string>>(json, "synced");
  record.maxNits = json::required<std::map<std::string, double>>(json, "maxNits");
  // This must come before the limiting below, which would turn an infinite entry into an ordinary
  // limit value and has no sensible result for NaN.
  std::erase_if(record.maxNits, [](const auto& entry) { return !std::isfinite(entry.second); });
  // Hand-edited or imported records are held to what setMaxNits stores: 0 nits would drive every
  // synced display to 0 %.
  for (auto& entry : record.maxNits) entry.second = maxNitsRange.clamped(entry.second);
  record.follow = json::optional<std::map<std::string, double>>(json, "follow");
  record.ambient = json::optional<std::set<std::string>>(json, "ambient");
  record.ambientSensor = json::optional<std::map<std::string, std::string>>(json, "ambientSensor");
  return record;
}

// MARK: - Lifecycle

BrightnessSyncModel::BrightnessSyncModel(DisplayRepository& repository, SettingsStore& defaults,
                                         AmbientLightSensor* sensor, OnlineDisplays online, Clock& clock,
                                         QObject* parent)
    : QObject(parent), repository_(repository), defaults_(defaults), sensor_(sensor), online_(std::move(online)),
      clock_(clock) {
  if (const auto data = defaults_.jsonData(defaultsKey)) {
    try {
      stored_ = Record::fromJson(*data);
    } catch (const std::exception&) {
      stored_ = Record{};  // unreadable: start empty; the data stays until the next save
    }
  }
  // The record has to be loaded by now: whether the poll runs depends on its sensor followers.
  refreshSensors();
  updateAmbientPoll();
}

// Common end of all setters. The comparison comes before the move, and stored_ is replaced before
// anything is announced, so listeners that query the model see the new state. Saving and
// onFollowingChange happen even for an equal record; the hook must therefore accept the same value
// repeatedly. If encoding fails, the new record still applies in memory.
void BrightnessSyncModel::store(Record record) {
  const bool changed = record != stored_;
  stored_ = std::move(record);
  // Encoding fails only on text that is not UTF-8; the previous data is then kept.
  try {
    const std::string text = stored_.toJson().dump();
    defaults_.setValue(defaultsKey, PropertyValue(Bytes(text.begin(), text.end())));
  } catch (const Json::exception&) {
  }
  if (changed) emit recordChanged();
  if (onFollowingChange) onFollowingChange(hasFollowers());
  updateAmbientPoll();
}

// MARK: - Displays and peers

std::optional<Display> BrightnessSyncModel::onlineDisplay(DisplayID display) const {
  for (auto& online : online_()) {
    if (online.id() == display) return online;
  }
  return std::nullopt;
}

// Displays are peers when both are synced or when the group hook names one for the other. A synced
// display also counts as its own peer, so callers that loop over the online displays exclude it
// themselves.
bool BrightnessSyncModel::isPeer(DisplayID display, DisplayID of) const {
  const std::string displayKey = key(display);
  const std::string ofKey = key(of);
  if (stored_.synced.contains(displayKey) && stored_.synced.contains(ofKey)) return true;
  return groupPeers && groupPeers(ofKey).contains(displayKey);
}

bool BrightnessSyncModel::isSynced(DisplayID display) const { return stored_.synced.contains(key(display)); }

void BrightnessSyncModel::setSynced(bool on, DisplayID display) {
  const std::string displayKey = key(display);
  Record copy = stored_;
  if (on) {
    copy.synced.insert(displayKey);
    // Conditions are read from stored_ while the edits go to copy. If A follows and joins a set
    // where B already follows, A loses its offset and its sensor membership and B stays the lead.
    // Without this the set would have two followers with separate offsets.
    if (holds(stored_.follow, displayKey)) {
      // Joining a set in which another display already follows ends this display's following.
      for (const auto& other : online_()) {
        if (other.id() == display) continue;
        const std::string otherKey = key(other.id());
        if (stored_.synced.contains(otherKey) && holds(stored_.follow, otherKey)) {
          // copy.follow is present here, since the stored one was just found to hold the key.
          copy.follow->erase(displayKey);
          if (copy.ambient) copy.ambient->erase(displayKey);
          break;
        }
      }
    }
  } else {
    // Leaving the set keeps the display's own following.
    copy.synced.erase(displayKey);
  }
  store(std::move(copy));
}

LuminanceProfile::Estimate BrightnessSyncModel::maxNits(const Display& display) const {
  // A manual entry wins over the estimate made from the name and the built-in flag.
  if (const auto it = stored_.maxNits.find(key(display.id())); it != stored_.maxNits.end())
    return {it->second, MaxNitsSource::manual};
  return LuminanceProfile::estimatedMaxNits(display.systemName(), display.isBuiltIn());
}

void BrightnessSyncModel::setMaxNits(std::optional<double> nits, const Display& display) {
  if (nits && !std::isfinite(*nits)) return;
  const std::string displayKey = key(display.id());
  const double estimate = LuminanceProfile::estimatedMaxNits(display.systemName(), display.isBuiltIn()).nits;
  Record copy = stored_;
  // The raw value is compared, before limiting. With an estimate of 500, setting 500 removes the
  // entry, 510 is stored as it is and 3000 becomes 2000.
  if (nits && *nits != estimate) {
    copy.maxNits[displayKey] = maxNitsRange.clamped(*nits);
  } else {
    copy.maxNits.erase(displayKey);
  }
  store(std::move(copy));
}

// MARK: - Luminance mapping and sync targets

std::optional<LuminanceProfile> BrightnessSyncModel::profile(DisplayID display,
                                                             const BrightnessBackends& backends) const {
  // Both the online entry and a backend are needed; the empty result passes through mapped, and
  // callers then leave that display out.
  const auto online = onlineDisplay(display);
  const auto backend = backends.find(display);
  if (!online || backend == backends.end()) return std::nullopt;
  return LuminanceProfile::forBackend(backend->second, maxNits(*online).nits);
}

std::optional<double> BrightnessSyncModel::mapped(DisplayID from, Brightness fromLevel, DisplayID to,
                                                  const BrightnessBackends& backends) const {
  const auto source = profile(from, backends);
  if (!source) return std::nullopt;
  const auto target = profile(to, backends);
  if (!target) return std::nullopt;
  return target->level(source->nits(static_cast<double>(fromLevel.value())));
}

// Only a built-in source has followers here; any other source gives an empty result.
BrightnessLevels BrightnessSyncModel::followed(DisplayID source, Brightness sourceLevel,
                                               const BrightnessBackends& backends) const {
  BrightnessLevels result;
  const auto display = onlineDisplay(source);
  if (!display || !display->isBuiltIn()) return result;
  for (const auto& follower : online_()) {
    if (follower.isBuiltIn()) continue;
    const std::string followerKey = key(follower.id());
    // Sensor followers get their level from ambientTargets, so a change of the built-in display
    // must not move them. With no sensor listed their membership is ignored, and they follow the
    // built-in display instead.
    if (!sensors_.empty() && holds(stored_.ambient, followerKey)) continue;
    if (!holds(stored_.follow, followerKey)) continue;
    const double offset = stored_.follow->at(followerKey);
    // A mapped level of 0.6 with an offset of -0.1 gives 0.5.
    if (const auto value = mapped(source, sourceLevel, follower.id(), backends))
      result[follower.id()] = level(*value + offset);
  }
  return result;
}

BrightnessLevels BrightnessSyncModel::grouped(const BrightnessLevels& levels, const BrightnessBackends& backends) const {
  BrightnessLevels result = levels;
  const auto online = online_();
  // Reads from levels and adds to result, so an added peer does not pass the change on to its own
  // peers. Entries already in result are kept: given levels win, then the first source that
  // reaches a peer.
  for (const auto& [source, sourceLevel] : levels) {
    for (const auto& peer : online) {
      if (result.contains(peer.id()) || !isPeer(peer.id(), source)) continue;
      if (const auto value = mapped(source, sourceLevel, peer.id(), backends)) result[peer.id()] = level(*value);
    }
  }
  return result;
}

// The order sets the precedence: followers with their offset first, then direct peers, then peers
// of those. A display that is both follower and peer thus keeps its offset.
BrightnessLevels BrightnessSyncModel::targets(DisplayID display, Brightness displayLevel,
                                              const BrightnessBackends& backends) const {
  BrightnessLevels result = followed(display, displayLevel, backends);
  for (const auto& peer : online_()) {
    if (peer.id() == display || result.contains(peer.id()) || !isPeer(peer.id(), display)) continue;
    if (const auto value = mapped(display, displayLevel, peer.id(), backends)) result[peer.id()] = level(*value);
  }
  // The source is entered so that grouped cannot assign it a level of its own, then removed,
  // because the caller has already set it.
  result[display] = displayLevel;
  result = grouped(result, backends);
  result.erase(display);
  return result;
}

// MARK: - Following

bool BrightnessSyncModel::canFollowBuiltIn(const BrightnessBackends& backends) const {
  for (const auto& display : online_()) {
    if (!display.isBuiltIn()) continue;
    const auto backend = backends.find(display.id());
    // A built-in display counts only when hardware drives its brightness; other backends do not
    // qualify.
    if (backend != backends.end() && backend->second == BrightnessBackend::hardware) return true;
  }
  return false;
}

// Only external displays with a settled backend can follow. One listed sensor is enough, even
// without a usable built-in display.
bool BrightnessSyncModel::canFollow(DisplayID display, const BrightnessBackends& backends) const {
  const auto backend = backends.find(display);
  if (backend == backends.end() || backend->second == BrightnessBackend::pending) return false;
  const auto online = onlineDisplay(display);
  if (!online || online->isBuiltIn()) return false;
  return !sensors_.empty() || canFollowBuiltIn(backends);
}

// No value means the display does not follow; 0 means it follows without a shift.
std::optional<double> BrightnessSyncModel::followOffset(DisplayID display) const {
  if (!stored_.follow) return std::nullopt;
  const auto it = stored_.follow->find(key(display));
  if (it == stored_.follow->end()) return std::nullopt;
  return it->second;
}

void BrightnessSyncModel::setFollowOffset(std::optional<double> offset, DisplayID display) {
  // NaN differs from itself, so a stored one would make every later record look changed. Infinite
  // offsets go on and are limited below.
  if (offset && std::isnan(*offset)) return;
  const std::string displayKey = key(display);
  Record copy = stored_;
  // Applies only when following begins; adjusting an existing offset leaves the peers alone.
  if (offset && !holds(stored_.follow, displayKey)) {
    // A new follower leads its sync peers: every peer that followed stops.
    for (const auto& peer : online_()) {
      if (peer.id() == display || !isPeer(peer.id(), display)) continue;
      const std::string peerKey = key(peer.id());
      if (copy.follow) copy.follow->erase(peerKey);
      if (copy.ambient) copy.ambient->erase(peerKey);
    }
  }
  auto follow = copy.follow.value_or(std::map<std::string, double>{});
  if (offset) {
    follow[displayKey] = offsetRange.clamped(*offset);
  } else {
    follow.erase(displayKey);
  }
  copy.follow = std::move(follow);
  store(std::move(copy));
}

// Turning it on resets the offset to 0, also for a display that already follows. A sensor is used
// only when no built-in display can lead. The two steps store separately, so recordChanged may
// come twice, and the first time the sensor membership is still the old one.
void BrightnessSyncModel::setFollowing(bool on, DisplayID display, const BrightnessBackends& backends) {
  setFollowOffset(on ? std::optional<double>(0) : std::nullopt, display);
  setFollowsSensor(on && !canFollowBuiltIn(backends), display);
}

// The display itself has priority; otherwise the first online peer that follows leads it.
std::optional<DisplayID> BrightnessSyncModel::followLead(DisplayID display) const {
  if (holds(stored_.follow, key(display))) return display;
  for (const auto& peer : online_()) {
    if (peer.id() != display && isPeer(peer.id(), display) && holds(stored_.follow, key(peer.id()))) return peer.id();
  }
  return std::nullopt;
}

// False while no sensor is listed, although the record keeps the membership for when one returns.
bool BrightnessSyncModel::followsSensor(DisplayID display) const {
  return !sensors_.empty() && holds(stored_.ambient, key(display));
}

void BrightnessSyncModel::setFollowsSensor(bool on, DisplayID display) {
  auto ambient = stored_.ambient.value_or(std::set<std::string>{});
  const auto before = ambient;
  if (on) {
    ambient.insert(key(display));
  } else {
    ambient.erase(key(display));
  }
  // Stops before an absent set would be replaced by an empty one, and saves a needless store.
  if (ambient == before) return;
  Record copy = stored_;
  copy.ambient = std::move(ambient);
  store(std::move(copy));
}

// A chosen sensor that is not listed now is replaced by the preferred one. The choice stays in the
// record and applies again once that sensor is back.
std::optional<AmbientSensor> BrightnessSyncModel::followedSensor(const std::string& displayKey) const {
  if (sensors_.empty() || !holds(stored_.ambient, displayKey)) return std::nullopt;
  if (stored_.ambientSensor) {
    if (const auto chosen = stored_.ambientSensor->find(displayKey); chosen != stored_.ambientSensor->end()) {
      const auto it = std::find_if(sensors_.begin(), sensors_.end(),
                                   [&](const AmbientSensor& sensor) { return sensor.id == chosen->second; });
      if (it != sensors_.end()) return *it;
    }
  }
  return AmbientSensor::preferred(sensors_);
}

std::optional<AmbientSensor> BrightnessSyncModel::followedSensor(DisplayID display) const {
  return followedSensor(key(display));
}

// Stores only which sensor to use; whether the display follows one is decided by setFollowsSensor,
// and the choice outlasts turning that off.
void BrightnessSyncModel::setFollowedSensor(std::optional<std::string> sensorID, DisplayID display) {
  const std::string displayKey = key(display);
  std::optional<std::string> current;
  if (stored_.ambientSensor) {
    if (const auto it = stored_.ambientSensor->find(displayKey); it != stored_.ambientSensor->end())
      current = it->second;
  }
  if (current == sensorID) return;
  Record copy = stored_;
  auto chosen = copy.ambientSensor.value_or(std::map<std::string, std::string>{});
  if (sensorID) {
    chosen[displayKey] = *sensorID;
  } else {
    chosen.erase(displayKey);
  }
  copy.ambientSensor = std::move(chosen);
  store(std::move(copy));
}

// Counts followers of the built-in display only. A sensor follower is left out while sensors are
// listed and counts again when the list is empty, so the answer can change without a change of the
// record.
bool BrightnessSyncModel::hasFollowers() const {
  if (!stored_.follow) return false;
  for (const auto& [followerKey, offset] : *stored_.follow) {
    if (sensors_.empty() || !holds(stored_.ambient, followerKey)) return true;
  }
  return false;
}

std::optional<double> BrightnessSyncModel::followBase(DisplayID display, const BrightnessLevels& levels,
                                                      const BrightnessBackends& backends) const {
  if (const auto followed = followedSensor(key(display))) {
    // The smoothed level is preferred; the raw reading below serves only until the smoother has
    // one. A sensor follower without a usable reading gets no base at all, not that of the
    // built-in display.
    if (const auto it = smoothers_.find(followed->id); it != smoothers_.end() && it->second.level)
      return it->second.level;
    if (!sensor_) return std::nullopt;
    if (followed->isBuiltIn && sensor_->isCovered()) return std::nullopt;
    const auto reading = sensor_->lux(followed->id);
    if (!reading) return std::nullopt;
    return AmbientCurve::level(*reading);
  }
  const auto displays = online_();
  const auto builtIn = std::find_if(displays.begin(), displays.end(), [](const Display& d) { return d.isBuiltIn(); });
  if (builtIn == displays.end()) return std::nullopt;
  const auto source = levels.find(builtIn->id());
  if (source == levels.end()) return std::nullopt;
  return mapped(builtIn->id(), source->second, display, backends);
}

// Empty when the display does not follow or its base is unknown, which callers must not take for
// level 0.
std::optional<Brightness> BrightnessSyncModel::followLevel(DisplayID display, const BrightnessLevels& levels,
                                                           const BrightnessBackends& backends) const {
  const auto offset = followOffset(display);
  if (!offset) return std::nullopt;
  const auto base = followBase(display, levels, backends);
  if (!base) return std::nullopt;
  return level(*base + *offset);
}

// Reverses followLevel: the offset becomes the wanted level minus the base. With base 0.6 and
// offset 0, setting 0.45 gives -0.15, so a later base of 0.8 leads to 0.65.
void BrightnessSyncModel::userChanged(DisplayID display, Brightness newLevel, const BrightnessLevels& levels,
                                      const BrightnessBackends& backends) {
  const auto lead = followLead(display);
  if (!lead) return;
  Brightness leadLevel = newLevel;
  if (*lead != display) {
    const auto changed = onlineDisplay(display);
    // The lead follows the changed built-in display itself: the sync targets carry the change.
    if (!followsSensor(*lead) && changed && changed->isBuiltIn()) return;
    // A peer's change is first translated into the level the lead would show at the same
    // luminance, since the offset belongs to the lead.
    const auto value = mapped(display, newLevel, *lead, backends);
    if (!value) return;
    leadLevel = level(*value);
  }
  const auto offset = followOffset(*lead);
  if (!offset) return;
  const auto base = followBase(*lead, levels, backends);
  if (!base) return;
  // Limited to the range a display can show. With base 0.9 and offset 0.3 the current level is 1,
  // so setting 1 keeps 0.3 instead of cutting it to 0.1.
  const double current = unitLimited(*base + *offset);
  const double wanted = leadLevel.value();
  double newOffset = *offset;
  // With base 0.9 and a wanted 0.2 the difference of -0.7 is stored as -0.5.
  if (std::abs(wanted - current) >= followTolerance) newOffset = offsetRange.clamped(wanted - *base);
  if (newOffset != *offset) setFollowOffset(newOffset, *lead);
}

// MARK: - Ambient light

std::optional<AmbientSensor> BrightnessSyncModel::sensor(DisplayID on) const {
  const std::string displayKey = key(on);
  // A sensor without a display key matches nothing, as an empty optional never equals a string.
  const auto it = std::find_if(sensors_.begin(), sensors_.end(),
                               [&](const AmbientSensor& sensor) { return sensor.displayKey == displayKey; });
  if (it == sensors_.end()) return std::nullopt;
  return *it;
}

std::optional<double> BrightnessSyncModel::lux(const std::string& sensorID) const {
  if (!sensor_) return std::nullopt;
  return sensor_->lux(sensorID);
}

// Falls back to the product when the sensor belongs to no display or its display is not online.
std::optional<std::string> BrightnessSyncModel::name(const AmbientSensor& sensor) const {
  if (sensor.displayKey) {
    for (const auto& display : online_()) {
      if (key(display.id()) == *sensor.displayKey) return display.name();
    }
  }
  return sensor.product;
}

void BrightnessSyncModel::refreshSensors() {
  if (!sensor_) return;
  std::vector<DisplayIdentity> identities;
  for (const auto& display : online_())
    identities.emplace_back(key(display.id()), display.systemName(), display.isBuiltIn());
  std::vector<AmbientSensor> list;
  for (const auto& listed : sensor_->sensors()) list.push_back(listed.matched(identities));
  // An unchanged list ends here, so repeated refreshes leave the running poll and the smoothers
  // alone.
  if (list == sensors_) return;
  sensors_ = std::move(list);
  emit sensorsChanged();
  // hasFollowers depends on the sensor list, so the hook is told again although the record is the
  // same.
  if (onFollowingChange) onFollowingChange(hasFollowers());
  updateAmbientPoll();
}

void BrightnessSyncModel::updateAmbientPoll() {
  const bool shouldRun = !sensors_.empty() && stored_.ambient && !stored_.ambient->empty();
  // Nothing is touched when the poll is already in the right state; a restart would throw away the
  // smoothing history.
  if (shouldRun == isPollingAmbientLight()) return;
  ambientPoll_.reset();
  firstReading_.reset();
  // A new poll begins without old levels, so followers do not jump to light measured before the
  // pause.
  smoothers_.clear();
  if (!shouldRun) return;
  // The first reading at once, then one every two seconds; the timers end with the model.
  firstReading_ = clock_.schedule(Duration::zero(), [this] { readSensor(); });
  ambientPoll_ = clock_.repeat(ambientInterval, [this] { readSensor(); });
}

void BrightnessSyncModel::readSensor() {
  if (!sensor_) return;
  std::map<std::string, AmbientSensor> followed;  // each sensor read once per pass
  if (stored_.ambient) {
    for (const auto& followerKey : *stored_.ambient) {
      // Keyed by sensor id: two displays on one sensor share one smoother, which must advance once
      // per pass and not twice.
      if (auto sensor = followedSensor(followerKey)) followed.emplace(sensor->id, std::move(*sensor));
    }
  }
  bool failed = false;
  for (const auto& [id, sensor] : followed) {
    const auto reading = sensor_->lux(id);
    // A failed sensor keeps its last smoothed level, and the others are still read.
    if (!reading) {
      failed = true;
      continue;
    }
    AmbientSmoother& smoother = smoothers_[id];
    const bool covered = sensor.isBuiltIn && sensor_->isCovered();
    // A reading the smoother does not trust is dropped, leaving its level as it was.
    if (smoother.trusts(*reading, covered)) smoother.update(*reading);
  }
  // Must wait until the loop is done, since a refresh can stop the poll and clear smoothers_, to
  // which the loop holds a reference.
  if (failed) refreshSensors();
  // Runs after every pass, even if no reading was taken.
  if (onAmbientReading) onAmbientReading();
}

BrightnessLevels BrightnessSyncModel::ambientTargets(const BrightnessBackends& backends) const {
  BrightnessLevels result;
  for (const auto& display : online_()) {
    if (display.isBuiltIn()) continue;
    const std::string displayKey = key(display.id());
    const auto followed = followedSensor(displayKey);
    if (!followed) continue;
    const auto smoother = smoothers_.find(followed->id);
    // Unlike followBase, this does not fall back to a raw reading; the display is left out until a
    // smoothed level exists.
    if (smoother == smoothers_.end() || !smoother->second.level) continue;
    const auto backend = backends.find(display.id());
    if (backend == backends.end() || backend->second == BrightnessBackend::pending) continue;
    // Sensor membership alone sets no level; an offset is needed too. A smoothed 0.5 with an
    // offset of 0.1 gives 0.6.
    if (!holds(stored_.follow, displayKey)) continue;
    result[display.id()] = level(*smoother->second.level + stored_.follow->at(displayKey));
  }
  // Peers of the followers are added last, so a follower's own level is not replaced by one mapped
  // from a peer.
  return grouped(result, backends);
}

}  // namespace tarnivox
