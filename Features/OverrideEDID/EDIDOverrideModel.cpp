/*
 * Patches a display's own EDID, hands the result to the system and holds the change as pending
 * until it is kept or undone. In apply, the unconfirmed record is stored first, then the system is
 * written, then the countdown starts; it ends in keep, which makes a saved record, or in revert,
 * which restores the earlier state. Patches are applied to the original bytes rather than to an
 * earlier result, so edits do not pile up. When displays appear, displaysChanged first settles
 * leftover unconfirmed records and otherwise writes saved ones again. All the maps are keyed by
 * hardware key.
 */
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Display/EDID.hpp"
#include "Entities/Settings/Experimental.hpp"

namespace tarnivox {
namespace {

// Notes the stored records that were left out because they do not read.
void logSkipped(Logger& log, std::string_view key, const std::vector<std::string>& skipped) {
  for (const auto& hardwareKey : skipped) log.error("Skipping the stored {} record of {}", key, hardwareKey);
}

template <class Record>
void writeRecords(SettingsStore& defaults, std::string_view key, const std::map<std::string, Record>& records) {
  // An empty map removes the settings key instead of storing an empty value.
  if (records.empty()) {
    defaults.remove(key);
    return;
  }
  defaults.setJsonData(key, json::encode(records));
}

// The patch applied to the bytes; nothing when it cannot be.
std::optional<Bytes> applied(const EDIDPatch& patch, const Bytes& bytes) {
  try {
    return patch.apply(bytes);
  } catch (const EDIDPatch::Error&) {
    // Callers compare the result with real bytes or treat it as no override, so a patch that fails
    // needs no error text here.
    return std::nullopt;
  }
}

}  // namespace

EDIDOverrideModel::EDIDOverrideModel(EDIDOverrideService& service, SettingsStore& defaults, Clock& clock,
                                     QObject* parent)
    : QObject(parent), service_(service), defaults_(defaults), clock_(clock) {
  std::vector<std::string> skipped;
  saved_ = EDIDOverrideRecords::decodeSaved(defaults_.jsonData(savedKey).value_or(Json()), &skipped);
  logSkipped(log_, savedKey, skipped);
  // Emptied so that keys skipped in the first list are not logged again under the second.
  skipped.clear();
  unconfirmed_ = EDIDOverrideRecords::decodeUnconfirmed(defaults_.jsonData(unconfirmedKey).value_or(Json()), &skipped);
  logSkipped(log_, unconfirmedKey, skipped);
}

EDIDOverrideModel::~EDIDOverrideModel() = default;

std::optional<EDIDPatch> EDIDOverrideModel::patch(const std::string& hardwareKey) const {
  const auto it = saved_.find(hardwareKey);
  if (it == saved_.end()) return std::nullopt;
  return it->second.patch;
}

std::optional<Bytes> EDIDOverrideModel::original(const std::string& hardwareKey) const {
  if (const auto it = saved_.find(hardwareKey); it != saved_.end()) return it->second.original;
  if (const auto it = unconfirmed_.find(hardwareKey); it != unconfirmed_.end()) return it->second.original;
  if (const auto it = originals_.find(hardwareKey); it != originals_.end()) return it->second;
  return std::nullopt;
}

void EDIDOverrideModel::setPending(std::optional<Pending> pending) {
  assignIfChanged(pending_, std::move(pending), [this] { emit pendingChanged(); });
}

void EDIDOverrideModel::setError(const std::string& hardwareKey, std::optional<QString> text) {
  // Setting a text signals each time; clearing signals only when there was a text to remove.
  if (text)
    errors_[hardwareKey] = *text;
  else if (!errors_.erase(hardwareKey))
    return;
  emit errorsChanged();
}

void EDIDOverrideModel::load(DisplayID display, const std::string& hardwareKey) {
  if (original(hardwareKey)) return;
  if (pending_ && pending_->hardwareKey == hardwareKey) return;  // the display carries a change of ours
  const auto bytes = service_.currentEDID(display);
  // Unreadable bytes are not captured, so a later apply finds no base and reports the EDID as
  // invalid.
  if (!bytes || !EDID::parse(*bytes)) return;
  // Taking a patched EDID as the original would stack the next patch on top of it and lose the
  // bytes a removal falls back to.
  if (isKnownOverride(*bytes)) return;
  originals_[hardwareKey] = *bytes;
  emit originalsChanged();
}

bool EDIDOverrideModel::isKnownOverride(const Bytes& bytes) const {
  // The records of all displays are tried, not just one key's, so an override is recognised even
  // when it is read under another key.
  for (const auto& [key, record] : saved_)
    if (applied(record.patch, record.original) == bytes) return true;
  if (pending_) return applied(pending_->patch, pending_->original) == bytes;
  return false;
}

void EDIDOverrideModel::apply(const EDIDPatch& patch, DisplayID display, const std::string& hardwareKey) {
  setError(hardwareKey, std::nullopt);
  const bool ownPending = pending_ && pending_->hardwareKey == hardwareKey;
  // During a countdown the base is the one the pending change used, not the patched bytes now in
  // place.
  const auto base = ownPending ? std::optional<Bytes>(pending_->original) : original(hardwareKey);
  if (!base) {
    setError(hardwareKey, message(EDIDPatch::Failure::invalidEDID));
    return;
  }
  Bytes result;
  try {
    // Patching comes before any state changes, so a patch that fails neither keeps a change
    // waiting on another display nor leaves a record.
    result = patch.apply(*base);
  } catch (const EDIDPatch::Error& error) {
    setError(hardwareKey, message(error.failure()));
    return;
  }
  // A change on one display keeps the change waiting on another.
  if (pending_ && !ownPending) keep();
  // With P1 kept, applying P2 and then P3 during the countdown still leaves P1 as the fallback,
  // since P2 was never confirmed. The explicit this is needed because the parameter hides the
  // method of the same name.
  const auto fallback = ownPending ? pending_->previous : this->patch(hardwareKey);
  unconfirmed_[hardwareKey] = Unconfirmed{*base, fallback};
  saveUnconfirmed();  // before the system takes the new EDID
  if (!write(result, display, hardwareKey)) {
    // A re-apply during the countdown leaves the earlier change pending, with its record.
    if (!ownPending) confirmed(hardwareKey);
    return;
  }
  // The earlier timer is dropped only after the write succeeded, so a failed re-apply lets the old
  // countdown run on. A successful one starts again from the full 20 seconds.
  countdown_.reset();
  setPending(Pending{hardwareKey, confirmSeconds, display, fallback, patch, *base});
  startCountdown();
}

void EDIDOverrideModel::startCountdown() {
  countdown_ = clock_.schedule(std::chrono::seconds(1), [this] { tick(); });
}

void EDIDOverrideModel::tick() {
  if (!pending_) return;
  // Works on a copy so that setPending can compare old and new. From 20, the first tick leaves 19
  // and the twentieth leaves 0, which reverts.
  auto next = *pending_;
  next.secondsLeft = std::max(0, next.secondsLeft - 1);
  setPending(next);
  if (next.secondsLeft > 0) {
    startCountdown();
    return;
  }
  countdown_.reset();
  revert();
}

void EDIDOverrideModel::keep() {
  if (!pending_) return;
  countdown_.reset();
  // Copied because the next line empties pending_.
  const auto kept = *pending_;
  setPending(std::nullopt);
  // The saved record is stored before the unconfirmed one is dropped, so the display's original
  // bytes are on record throughout.
  saved_[kept.hardwareKey] = Saved{kept.original, kept.patch};
  save();
  emit savedChanged();
  confirmed(kept.hardwareKey);
}

void EDIDOverrideModel::revert() {
  if (!pending_) return;
  countdown_.reset();
  const auto reverted = *pending_;
  setPending(std::nullopt);
  const auto onlineID = online_.find(reverted.hardwareKey);
  // The display may have come back under a different ID since the change was made, so the current
  // one is preferred over the remembered one.
  const DisplayID display = onlineID != online_.end() ? onlineID->second : reverted.display;
  // An empty value means the display's own EDID without an override; with a kept patch, its result
  // is worked out again from the original.
  const auto bytes = reverted.previous ? applied(*reverted.previous, reverted.original) : std::nullopt;
  // A failed write leaves the record: the change is undone when the display is next seen.
  if (write(bytes, display, reverted.hardwareKey)) confirmed(reverted.hardwareKey);
}

void EDIDOverrideModel::remove(const std::string& hardwareKey, DisplayID display) {
  if (pending_ && pending_->hardwareKey == hardwareKey) {
    countdown_.reset();
    setPending(std::nullopt);
  }
  setError(hardwareKey, std::nullopt);
  // The display's own EDID stays known once its records are gone.
  if (const auto own = original(hardwareKey)) originals_[hardwareKey] = *own;
  if (saved_.erase(hardwareKey)) {
    save();
    emit savedChanged();
  }
  confirmed(hardwareKey);
  const auto onlineID = online_.find(hardwareKey);
  // A failure here still shows as an error text, because the old text was cleared before this
  // write.
  write(std::nullopt, onlineID != online_.end() ? onlineID->second : display, hardwareKey);
}

bool EDIDOverrideModel::write(const std::optional<Bytes>& bytes, DisplayID display, const std::string& hardwareKey) {
  try {
    service_.setOverride(bytes, display);
  } catch (const std::exception& error) {
    log_.error("EDID override on display {} failed: {}", display, privately(std::string(error.what())));
    setError(hardwareKey, QStringLiteral("Система не приняла EDID"));
    return false;
  }
  // The quiet time in displaysChanged counts from this stamp, reverts and removals included. After
  // a write at 100 s, a display back at 112 s is passed over, while one back at 140 s is
  // considered again. Stamps are held in memory, so a new run starts without them.
  lastApplied_[hardwareKey] = clock_.monotonicNow();
  return true;
}

void EDIDOverrideModel::save() { writeRecords(defaults_, savedKey, saved_); }

void EDIDOverrideModel::saveUnconfirmed() { writeRecords(defaults_, unconfirmedKey, unconfirmed_); }

void EDIDOverrideModel::confirmed(const std::string& hardwareKey) {
  // Drops the record once the change is settled, which covers undone and removed changes as well
  // as kept ones.
  if (unconfirmed_.erase(hardwareKey)) saveUnconfirmed();
}

void EDIDOverrideModel::displaysChanged(const std::vector<DisplayID>& online,
                                        const std::function<std::string(DisplayID)>& hardwareKey) {
  const auto before = std::move(online_);
  // A moved-from map has no specified content, so it is cleared before being refilled.
  online_.clear();
  // When two displays share a hardware key, the first in the list keeps the entry.
  for (const auto display : online) online_.emplace(hardwareKey(display), display);
  if (!service_.isSupported()) return;
  const bool experimental = defaults_.boolValue(Experimental::defaultsKey);

  for (const auto& [key, display] : online_) {
    if (before.contains(key)) continue;  // only displays that newly appeared
    // Its unconfirmed record belongs to the running countdown; going on would treat it as a
    // leftover and undo it early.
    if (pending_ && pending_->hardwareKey == key) continue;

    if (const auto left = unconfirmed_.find(key); left != unconfirmed_.end()) {
      const auto record = left->second;
      // Leftovers are undone even with the experimental features off, but then to the display's
      // own EDID rather than to the kept patch.
      const auto bytes = experimental && record.previous ? applied(*record.previous, record.original) : std::nullopt;
      log_.notice("Reverting the unconfirmed EDID override of {}", key);
      // If the display already carries the target bytes, the record is dropped without a write. If
      // a write is needed and fails, the record stays for the next appearance.
      if (service_.currentEDID(display) == (bytes ? *bytes : record.original)) {
        confirmed(key);
      } else if (write(bytes, display, key)) {
        confirmed(key);
      }
      continue;  // its kept override waits for the next time
    }

    if (!experimental) continue;
    const auto kept = saved_.find(key);
    if (kept == saved_.end()) continue;
    const auto result = applied(kept->second.patch, kept->second.original);
    if (!result) continue;
    // A display that reappears because of a write of ours is not written again.
    if (const auto last = lastApplied_.find(key);
        last != lastApplied_.end() && clock_.monotonicNow() - last->second < rewriteQuiet)
      continue;
    if (service_.currentEDID(display) == *result) continue;
    log_.notice("Applying the kept EDID override to {}", key);
    // A failed write sets no stamp, so the next appearance tries again without waiting out the
    // quiet time.
    write(*result, display, key);
  }
}

QString EDIDOverrideModel::message(EDIDPatch::Failure failure) {
  switch (failure) {
    case EDIDPatch::Failure::invalidEDID: return QStringLiteral("Не удалось прочитать EDID монитора");
    case EDIDPatch::Failure::badName: return QStringLiteral("Название — до 13 латинских букв, цифр и знаков");
    case EDIDPatch::Failure::badSize: return QStringLiteral("Размер — от 1 до 255 см");
    case EDIDPatch::Failure::badTiming: return QStringLiteral("Режим — от 320×200 до 4095×4095, от 24 до 480 Гц");
    case EDIDPatch::Failure::clockTooHigh:
      return QStringLiteral("Такой режим не описать в EDID: уменьшите частоту или разрешение");
    case EDIDPatch::Failure::noRoom: return QStringLiteral("В EDID монитора не осталось места для этого изменения");
  }
  return QStringLiteral("Не удалось прочитать EDID монитора");
}

}  // namespace tarnivox
