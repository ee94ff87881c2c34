/*
 * Displays are turned off and on through a service, with a stored record kept for each one turned
 * off, so that a later run can turn it back on. Each display change comes in through
 * displaysChanged, which updates the online list, runs the one-time recovery, drops the records of
 * displays that are back and lastly lets the auto-off rule act. User actions and auto-off share
 * disconnect and reconnect, which change the records only after the service call has succeeded. A
 * main display turned off with confirmation comes back by itself unless keep is called before the
 * countdown ends.
 */
#include "Features/ConnectDisplay/ConnectionModel.hpp"

#include <algorithm>
#include <ctime>
#include <set>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Settings/Experimental.hpp"

namespace tarnivox {

namespace {

// Stored dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr double referenceDateSince1970 = 978307200;

bool holds(const std::vector<DisplayID>& ids, DisplayID id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::string dateText(Date date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  // The text takes 25 characters and a closing null, so 32 bytes are enough for four-digit years.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return buffer;
}

}  // namespace

// The date is shifted to the stored epoch: Unix second 978307260 is written as 60, and fromJson
// adds the same offset back.
Json ConnectionModel::Disconnected::toJson() const {
  return Json{{"id", id}, {"name", name}, {"hardwareKey", hardwareKey},
              {"since", secondsSince1970(since) - referenceDateSince1970}};
}

ConnectionModel::Disconnected ConnectionModel::Disconnected::fromJson(const Json& value) {
  return {json::required<DisplayID>(value, "id"), json::required<std::string>(value, "name"),
          json::required<std::string>(value, "hardwareKey"),
          dateFromSecondsSince1970(json::required<double>(value, "since") + referenceDateSince1970)};
}

ConnectionModel::ConnectionModel(DisplayConnectionService& service, SettingsStore& defaults, Clock& clock,
                                 QObject* parent)
    : QObject(parent), service_(service), defaults_(defaults), clock_(clock), countdown_(clock) {
  if (const auto stored = defaults_.jsonData(savedKey)) {
    try {
      // The list is taken whole or not at all: one bad record throws, and the records read before
      // it are dropped as well.
      if (!stored->is_array()) throw DecodingError("not a list");
      for (const auto& element : *stored) disconnected_.push_back(Disconnected::fromJson(element));
    } catch (const std::exception&) {
      disconnected_.clear();  // unreadable: left in the store until the next save
    }
  }
  // Recovery waits for the first display change, because which displays are online is not known
  // yet.
  needsRecovery_ = !disconnected_.empty();
  autoOffBuiltIn_ = defaults_.boolValue(autoOffKey);
}

bool ConnectionModel::canDisconnect(DisplayID display) const {
  // At least two displays must be online, so the last one cannot be turned off here.
  return service_.isSupported() && holds(online_, display) && online_.size() > 1;
}

bool ConnectionModel::canBringBackOthers() const {
  // othersOff_ may still name displays that have since come back; only those that still have a
  // record count.
  return std::any_of(disconnected_.begin(), disconnected_.end(),
                     [this](const Disconnected& record) { return holds(othersOff_, record.id); });
}

bool ConnectionModel::hasBuiltIn() const {
  // A built-in display turned off by auto-off may be absent from physical_, so the remembered id
  // counts too.
  return autoOff_.off.has_value() || std::any_of(physical_.begin(), physical_.end(),
                                                 [](const DisplayPlacement& placement) { return placement.isBuiltIn; });
}

bool ConnectionModel::isDisconnected(DisplayID display) const {
  return std::any_of(disconnected_.begin(), disconnected_.end(),
                     [display](const Disconnected& record) { return record.id == display; });
}

void ConnectionModel::setPending(std::optional<Pending> pending) {
  assignIfChanged(pending_, pending, [this] { emit pendingChanged(); });
}

void ConnectionModel::setError(DisplayID display, std::optional<QString> text) {
  assignEntryIfChanged(errors_, display, std::move(text), [this] { emit errorsChanged(); });
}

void ConnectionModel::setDisconnected(std::vector<Disconnected> list) {
  // The answer depends on disconnected_, so it is compared across the change to announce
  // availability only when it flips.
  const bool othersBefore = canBringBackOthers();
  assignIfChanged(disconnected_, std::move(list), [this] { emit disconnectedChanged(); });
  if (canBringBackOthers() != othersBefore) emit availabilityChanged();
}

void ConnectionModel::setOnline(std::vector<DisplayID> online) {
  assignIfChanged(online_, std::move(online), [this] { emit availabilityChanged(); });
}

void ConnectionModel::setAutoOffBuiltIn(bool on) {
  if (on == autoOffBuiltIn_) return;
  autoOffBuiltIn_ = on;
  defaults_.setValue(autoOffKey, PropertyValue(on));
  emit autoOffBuiltInChanged();
  applyAutoOff();
}

// ---- Display changes -------------------------------------------------------------------------

void ConnectionModel::displaysChanged(const std::vector<DisplayPlacement>& physical) {
  std::map<DisplayID, std::string> keys;
  std::vector<DisplayID> ids;
  for (const auto& placement : physical) {
    keys.emplace(placement.id, placement.hardwareKey);
    ids.push_back(placement.id);
  }
  displaysChanged(ids, [&keys](DisplayID id) {
    const auto it = keys.find(id);
    return it == keys.end() ? std::string() : it->second;
  });
  if (physical_ != physical) {
    physical_ = physical;
    emit availabilityChanged();
  }
  // Comes last because it needs both lists up to date: disconnect checks online_, and the built-in
  // is looked up in physical_.
  applyAutoOff();
}

void ConnectionModel::displaysChanged(const std::vector<DisplayID>& online,
                                      const std::function<std::string(DisplayID)>& hardwareKey) {
  // Must be gathered before setOnline replaces the list it compares with.
  std::set<std::string> newKeys;
  for (const DisplayID id : online)
    if (!holds(online_, id)) newKeys.insert(hardwareKey(id));
  setOnline(online);
  if (needsRecovery_) {
    // Cleared first, so a display change that arrives during recovery does not start it again.
    needsRecovery_ = false;
    recover(newKeys);
  }
  std::vector<DisplayID> returned;
  // A display may return under a new id, so its hardware key counts too, but only among displays
  // that just appeared. One that was online all along and shares the key does not clear the
  // record.
  for (const auto& record : disconnected_)
    if (holds(online, record.id) || newKeys.contains(record.hardwareKey)) returned.push_back(record.id);
  if (returned.empty()) return;
  auto list = disconnected_;
  std::erase_if(list, [&returned](const Disconnected& record) { return holds(returned, record.id); });
  setDisconnected(std::move(list));
  save();
  for (const DisplayID id : returned) setError(id, std::nullopt);
  // The display is back, so there is nothing left to confirm and the countdown must not run on.
  if (pending_ && holds(returned, pending_->display)) keep();
}

void ConnectionModel::recover(const std::set<std::string>& onlineKeys) {
  // A copy, because each successful reconnect removes a record from disconnected_ during the loop.
  const auto records = disconnected_;
  for (const auto& record : records) {
    if (holds(online_, record.id)) continue;
    // Back under another id: the bookkeeping drops it; the old id names nothing now.
    if (onlineKeys.contains(record.hardwareKey)) continue;
    log_.notice("Reconnecting display {} ({}), left off by a previous run since {}", record.id, record.name,
                privately(dateText(record.since)));
    reconnect(record.id);
  }
}

// ---- Turning off and on ----------------------------------------------------------------------

void ConnectionModel::disconnect(DisplayID display, const std::string& name, const std::string& hardwareKey,
                                 bool confirmsMain) {
  if (!canDisconnect(display)) return;
  setError(display, std::nullopt);
  // Read before the display goes off, as the system then makes another display the main one.
  const DisplayID main = service_.mainDisplay();
  try {
    service_.setEnabled(false, display);
  } catch (const std::exception& error) {
    log_.error("Disconnect display {} failed: {}", display, privately(std::string(error.what())));
    setError(display, QString::fromUtf8(disconnectFailedText));
    return;
  }
  auto list = disconnected_;
  list.push_back({display, name, hardwareKey, clock_.now()});
  setDisconnected(std::move(list));
  // Saved at once, so that the next run can recover the display even if this one ends without
  // warning.
  save();
  // The list is shortened without waiting for a display change, so canDisconnect is right for the
  // next call: with 1, 2 and 3 online, turning off 2 and then 3 leaves one, and turning off 1 is
  // refused.
  auto online = online_;
  std::erase(online, display);
  setOnline(std::move(online));
  if (confirmsMain && main == display) {
    // One countdown serves all displays: an earlier one is ended before this display becomes the
    // pending one.
    keep();
    setPending(Pending{display, confirmSeconds});
    countdown_.start(confirmSeconds, [this, display](int secondsLeft) {
      // A tick for a display that is no longer pending changes nothing and returns false.
      if (!pending_ || pending_->display != display) return false;
      setPending(Pending{display, secondsLeft});
      // Time ran out without a confirmation; reconnect clears the pending state itself through
      // keep.
      if (secondsLeft == 0) reconnect(display);
      return true;
    });
  }
}

void ConnectionModel::reconnect(DisplayID display) {
  // The countdown ends before the attempt, whatever its outcome. If the service fails, the record
  // stays, so the display can be tried again now or recovered by the next run.
  if (pending_ && pending_->display == display) keep();
  try {
    service_.setEnabled(true, display);
  } catch (const std::exception& error) {
    log_.error("Reconnect display {} failed: {}", display, privately(std::string(error.what())));
    setError(display, QString::fromUtf8(reconnectFailedText));
    return;
  }
  auto list = disconnected_;
  std::erase_if(list, [display](const Disconnected& record) { return record.id == display; });
  setDisconnected(std::move(list));
  save();
  setError(display, std::nullopt);
}

void ConnectionModel::keep() {
  countdown_.stop();
  setPending(std::nullopt);
}

void ConnectionModel::keepOnly(DisplayID display) {
  // Collected before the first disconnect, which changes online_ and may lead to a new physical_.
  std::vector<DisplayPlacement> targets;
  for (const auto& placement : physical_)
    if (placement.id != display && holds(online_, placement.id)) targets.push_back(placement);
  for (const auto& target : targets) disconnect(target.id, target.name, target.hardwareKey, true);
  const bool othersBefore = canBringBackOthers();
  // A refused or failed disconnect leaves no record, so only displays that really went off join
  // the group.
  for (const auto& target : targets)
    if (isDisconnected(target.id)) othersOff_.push_back(target.id);
  // othersOff_ changed outside setDisconnected, so the flip has to be announced here.
  if (canBringBackOthers() != othersBefore) emit availabilityChanged();
}

void ConnectionModel::bringBackOthers() {
  // The group is given up before the attempts: a display that fails to come back keeps its record
  // and is then reached by reconnect or reconnectAll, not by a second call of this.
  const auto taken = std::move(othersOff_);
  othersOff_.clear();
  emit availabilityChanged();
  const auto records = disconnected_;
  for (const auto& record : records)
    if (holds(taken, record.id)) reconnect(record.id);
}

void ConnectionModel::reconnectAll() {
  // Ids are copied first, since reconnect shrinks disconnected_ while the loop runs.
  std::vector<DisplayID> ids;
  for (const auto& record : disconnected_) ids.push_back(record.id);
  for (const DisplayID id : ids) reconnect(id);
}

void ConnectionModel::save() {
  if (disconnected_.empty()) {
    defaults_.remove(savedKey);
    return;
  }
  // Members in the order of the record, as the list is written compact.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& record : disconnected_) {
    nlohmann::ordered_json object;
    object["id"] = record.id;
    object["name"] = record.name;
    object["hardwareKey"] = record.hardwareKey;
    object["since"] = secondsSince1970(record.since) - referenceDateSince1970;
    list.push_back(std::move(object));
  }
  std::string text;
  try {
    // dump throws on text that is not UTF-8, such as a display name; the list saved before then
    // stays in the store.
    text = list.dump();
  } catch (const std::exception& error) {
    log_.error("Disconnected displays not saved: {}", error.what());
    return;
  }
  defaults_.setValue(savedKey, PropertyValue(Bytes(text.begin(), text.end())));
}

// ---- Built-in auto-off -----------------------------------------------------------------------

void ConnectionModel::applyAutoOff() {
  // This call decides afresh and may schedule a recheck of its own, so the earlier one is dropped.
  autoOffRecheck_.reset();
  // The user's switch alone is not enough: the experimental setting must be on and the service
  // must support turning displays off.
  const bool enabled =
      autoOffBuiltIn_ && defaults_.boolValue(Experimental::defaultsKey) && service_.isSupported();
  const auto action = autoOff_.update(enabled, physical_, clock_.monotonicNow());
  if (!action) return;
  if (const auto* back = std::get_if<BuiltInAutoOff::Action::Reconnect>(&action->kind)) {
    log_.notice("Auto-off: turning the built-in {} back on", back->display);
    reconnect(back->display);
    // reconnect returns no result, so success is read from the missing record; after a failure off
    // is kept and the built-in still counts as turned off by this rule.
    if (!isDisconnected(back->display)) {
      autoOff_.off.reset();
      emit availabilityChanged();
    }
  } else if (const auto* off = std::get_if<BuiltInAutoOff::Action::Disconnect>(&action->kind)) {
    const auto placement = std::find_if(physical_.begin(), physical_.end(),
                                        [off](const DisplayPlacement& p) { return p.id == off->display; });
    if (placement == physical_.end()) return;
    log_.notice("Auto-off: an external display is on, turning off the built-in {}", off->display);
    // A copy, since a display change handled during disconnect could replace physical_ and leave
    // the iterator dangling.
    const auto chosen = *placement;
    // No confirmation is asked for, so no countdown turns the built-in back on against the rule.
    disconnect(chosen.id, chosen.name, chosen.hardwareKey, false);
    // off is set only when the display really went off, so the rule never claims one that was
    // refused or failed.
    if (isDisconnected(chosen.id)) {
      autoOff_.off = chosen.id;
      emit availabilityChanged();
    }
  } else if (const auto* recheck = std::get_if<BuiltInAutoOff::Action::Recheck>(&action->kind)) {
    // The rule asked to be run again after a delay, even if no display change comes in the
    // meantime.
    autoOffRecheck_ = clock_.schedule(recheck->after, [this] { applyAutoOff(); });
  }
}

}  // namespace tarnivox
