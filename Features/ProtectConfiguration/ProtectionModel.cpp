/*
 * Compares the live display configuration with a stored one and puts back what differs, or stores
 * the live one when the change was wanted. Display changes go through a replaceable timer into
 * settle(), which either captures (inside the adopt window) or works out the drift and applies
 * corrections. Setting a switch or calling snapshot() captures at once and opens that window. The
 * paths share the switches, the saved snapshot, the attempt counters and the set of online
 * hardware keys, and capture() renews all but the switches, from which it only drops idle entries.
 */
#include "Features/ProtectConfiguration/ProtectionModel.hpp"

#include <charconv>
#include <exception>
#include <utility>

#include "Entities/Common/FileURL.hpp"

namespace tarnivox {

namespace {

// The persisted record: the switches and the protected configuration, both required.
struct Stored {
  std::map<std::string, ProtectionModel::Flags> flags;
  ConfigurationSnapshot snapshot;

  Json toJson() const { return Json{{"flags", json::encode(flags)}, {"snapshot", snapshot.toJson()}}; }
  static Stored fromJson(const Json& value) {
    json::requireObject(value, "protection state");
    return {json::required<std::map<std::string, ProtectionModel::Flags>>(value, "flags"),
            json::required<ConfigurationSnapshot>(value, "snapshot")};
  }
};

// Counter keys join a hardware key and a kind with U+0000, which no hardware key holds.
const std::string rotationSuffix = std::string(1, '\0') + "rotation";
const std::string profileSuffix = std::string(1, '\0') + "profile";
// The arrangement has a single counter for all displays, since one correction moves them together.
// A display with key K has up to three of its own: K for the mode, and K with each suffix.
const std::string arrangementKey = std::string(1, '\0') + "arrangement";

// The counter key as the log shows it: up to its first U+0000, so that no NUL reaches the log.
std::string_view logged(const std::string& counterKey) {
  return std::string_view(counterKey).substr(0, counterKey.find('\0'));
}

// Writes six decimals whatever the locale: 59.94 becomes 59.940000.
std::string fixed(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

Json ProtectionModel::Flags::toJson() const { return Json{{"mode", mode}, {"arrangement", arrangement}}; }

ProtectionModel::Flags ProtectionModel::Flags::fromJson(const Json& value) {
  json::requireObject(value, "protection flags");
  return {json::required<bool>(value, "mode"), json::required<bool>(value, "arrangement")};
}

ProtectionModel::ProtectionModel(DisplayRepository& repository, DisplayArrangementService& arrangement,
                                 DisplayRotationService* rotation, ColorProfileService* profiles,
                                 SettingsStore& defaults, Clock& clock, Duration settleDelay, Duration adoptWindow,
                                 QObject* parent)
    : QObject(parent),
      repository_(repository),
      arrangement_(arrangement),
      rotation_(rotation),
      profiles_(profiles),
      defaults_(defaults),
      clock_(clock),
      settleDelay_(settleDelay),
      adoptWindow_(adoptWindow) {
  // A record that does not read leaves no display protected.
  if (const auto data = defaults_.jsonData(defaultsKey)) {
    try {
      // The whole record is read before either member is assigned, so a bad snapshot cannot leave
      // switches behind without the configuration they refer to.
      auto stored = Stored::fromJson(*data);
      flags_ = std::move(stored.flags);
      saved_ = std::move(stored.snapshot);
    } catch (const std::exception&) {
    }
  }
}

bool ProtectionModel::isModeProtected(DisplayID display) const {
  // Looked up with find, because operator[] would add an entry for each display merely asked
  // about.
  const auto it = flags_.find(repository_.hardwareKey(display));
  return it != flags_.end() && it->second.mode;
}

bool ProtectionModel::isArrangementProtected(DisplayID display) const {
  const auto it = flags_.find(repository_.hardwareKey(display));
  return it != flags_.end() && it->second.arrangement;
}

void ProtectionModel::setModeProtected(bool on, DisplayID display) { setFlag(on, display, &Flags::mode); }

void ProtectionModel::setArrangementProtected(bool on, DisplayID display) {
  setFlag(on, display, &Flags::arrangement);
}

// Switching off a display's last protection leaves an entry with both switches off, which
// capture() then erases, so flagsChanged is emitted twice. The snapshot is taken even when the
// switch already had that value. The entry must not be used after snapshot(), which may have
// erased it.
void ProtectionModel::setFlag(bool on, DisplayID display, bool Flags::* flag) {
  auto& entry = flags_[repository_.hardwareKey(display)];
  if (entry.*flag != on) {
    entry.*flag = on;
    emit flagsChanged();
  }
  snapshot();
}

void ProtectionModel::snapshot() {
  // The immediate capture may come before the system has reported the change; a settle that falls
  // inside this window captures again.
  adoptUntil_ = clock_.monotonicNow() + adoptWindow_;
  capture();
}

void ProtectionModel::displaysChanged() {
  if (flags_.empty()) return;
  pending_ = clock_.schedule(settleDelay_, [this] {
    // Cleared before settling: done afterwards, it would drop a timer that a display change during
    // the corrections had just scheduled.
    pending_.reset();
    settle();
  });
}

// Joins the placements with the displays by id, so the result follows the order of the placements.
// A placement without a matching display keeps the default mode. The mode list and custom profile
// are read just for displays under mode protection.
std::vector<DisplayState> ProtectionModel::states() const {
  std::map<DisplayID, Display> displays;
  for (auto& display : repository_.displays()) displays.try_emplace(display.id(), std::move(display));
  const auto modeKeys = keys(&Flags::mode);
  std::vector<DisplayState> states;
  for (auto& placement : arrangement_.placements()) {
    DisplayState state;
    const auto it = displays.find(placement.id);
    if (it != displays.end()) state.mode = it->second.currentMode();
    if (modeKeys.contains(placement.hardwareKey)) {
      state.modes = repository_.modes(placement.id);
      if (profiles_) {
        if (const auto profile = profiles_->customProfile(placement.id)) state.profile = profile->absoluteString();
      }
    }
    // Moved last, because the lines above still read the placement's id and hardware key.
    state.placement = std::move(placement);
    states.push_back(std::move(state));
  }
  return states;
}

std::set<std::string> ProtectionModel::keys(bool Flags::* flag) const {
  std::set<std::string> result;
  for (const auto& [key, flags] : flags_)
    if (flags.*flag) result.insert(key);
  return result;
}

void ProtectionModel::capture() {
  if (std::erase_if(flags_, [](const auto& entry) { return !entry.second.mode && !entry.second.arrangement; }) > 0)
    emit flagsChanged();
  // A capture defines a new target, so each kind of drift gets its full number of corrections
  // again, even one that had been given up.
  attempts_.clear();
  const auto current = states();
  online_.clear();
  for (const auto& state : current) online_.insert(state.key());
  saved_ = ConfigurationSnapshot::capture(current, keys(&Flags::mode), keys(&Flags::arrangement), saved_);
  save();
}

void ProtectionModel::save() {
  try {
    defaults_.setJsonData(defaultsKey, Stored{flags_, saved_}.toJson());
  } catch (const std::exception& error) {
    logger_.error("Save protection state failed: {}", error.what());
  }
}

void ProtectionModel::settle() {
  // Applying a correction calls out to services and a callback; a settle that arrives meanwhile
  // must not start a second round.
  if (isCorrecting_) return;
  // The application's own change: the live configuration becomes the protected one.
  if (adoptUntil_ && clock_.monotonicNow() < *adoptUntil_) {
    capture();
    return;
  }
  const auto current = states();
  auto adopted = saved_;
  // A rotation or profile changed while the display stayed online is the user's choice.
  std::set<std::string> stayed;
  // Here online_ still holds the keys of the settle or capture before, so this must run before it
  // is refilled below. A display that has just come back is not in it, and its changed rotation
  // counts as drift. After a start without a capture the set is empty, so the first settle adopts
  // nothing.
  for (const auto& key : keys(&Flags::mode))
    if (online_.contains(key)) stayed.insert(key);
  adopted.adoptLook(current, stayed);
  online_.clear();
  for (const auto& state : current) online_.insert(state.key());
  if (!(adopted == saved_)) {
    saved_ = std::move(adopted);
    save();
  }

  const auto corrections = ConfigurationSnapshot::drift(current, saved_);
  std::map<DisplayID, std::string> keyOf;
  for (const auto& state : current) keyOf.try_emplace(state.placement.id, state.key());
  const auto keyFor = [&](DisplayID display) {
    const auto it = keyOf.find(display);
    return it == keyOf.end() ? std::string() : it->second;
  };
  // Runs parallel to the corrections: the same index gives a correction and its counter.
  std::vector<std::string> counterKeys;
  for (const auto& correction : corrections) {
    counterKeys.push_back(std::visit(
        [&](const auto& change) -> std::string {
          using T = std::decay_t<decltype(change)>;
          if constexpr (std::is_same_v<T, Correction::Mode>) return keyFor(change.display);
          else if constexpr (std::is_same_v<T, Correction::Rotation>) return keyFor(change.display) + rotationSuffix;
          else if constexpr (std::is_same_v<T, Correction::Profile>) return keyFor(change.display) + profileSuffix;
          else return arrangementKey;
        },
        correction.change));
  }
  // A kind of drift that was cured starts again from zero.
  const std::set<std::string> drifting(counterKeys.begin(), counterKeys.end());
  // Without this, three corrections spread over separate incidents would use up the allowance for
  // good.
  std::erase_if(attempts_, [&](const auto& entry) { return !drifting.contains(entry.first); });

  isCorrecting_ = true;
  for (std::size_t index = 0; index < corrections.size(); ++index) {
    const auto& counterKey = counterKeys[index];
    // The count goes up before the attempt, so a correction that fails is counted too. The values
    // 0, 1 and 2 lead to a correction, 3 logs the error once, and from 4 on the drift is passed
    // over silently.
    const int made = attempts_[counterKey]++;
    if (made >= maxCorrections) {
      if (made == maxCorrections)
        logger_.error("Protection: {} still drifts after {} corrections; giving up", logged(counterKey),
                      maxCorrections);
      continue;
    }
    apply(corrections[index], counterKey);
  }
  isCorrecting_ = false;
}

// Exceptions end here so that one failed correction does not stop those after it. One that escaped
// would also leave isCorrecting_ set, and each later settle would return at once.
void ProtectionModel::apply(const Correction& correction, const std::string& counterKey) {
  try {
    std::visit(
        [&](const auto& change) {
          using T = std::decay_t<decltype(change)>;
          if constexpr (std::is_same_v<T, Correction::Mode>) {
            logger_.notice("Protection: restoring mode {}×{} @ {} Hz on display {}", change.mode.width,
                           change.mode.height, fixed(change.mode.refreshRate), change.display);
            repository_.apply(change.mode, change.display);
          } else if constexpr (std::is_same_v<T, Correction::Rotation>) {
            logger_.notice("Protection: restoring rotation {}° on display {}", change.rotation, change.display);
            if (rotation_) rotation_->setRotation(change.rotation, change.display);
          } else if constexpr (std::is_same_v<T, Correction::Profile>) {
            // An absent profile means the factory one and gives an empty url, which is passed on
            // as such. A present one that does not parse gives an empty url too, so the check
            // below tells the two apart by change.profile.
            const auto url = change.profile ? FileURL::parse(*change.profile) : std::nullopt;
            logger_.notice("Protection: restoring colour profile {} on display {}",
                           url ? url->lastPathComponent() : std::string(change.profile ? *change.profile : "factory"),
                           change.display);
            // A remembered location that is no file URL cannot be put back.
            if (!profiles_ || (change.profile && !url)) return;
            if (profiles_->setProfile(url, change.display) && onProfileRestored) onProfileRestored();
          } else {
            logger_.notice("Protection: restoring the arrangement of {} displays", change.origins.size());
            arrangement_.apply(change.origins);
          }
        },
        correction.change);
  } catch (const std::exception& error) {
    logger_.error("Protection: correction for {} failed: {}", logged(counterKey), error.what());
  }
}

}  // namespace tarnivox
