/*
 * Decides which displays run above normal white and by what factor, and sends that factor to the
 * service, 1 meaning none. Headrooms arrive through reload and gate the rest: until the first one
 * no display is capable. The maximum follows from headroom and cap, and the factor is limited to
 * that maximum. Factors and caps are looked up in memory first, then in the settings store, by
 * hardware key, while headrooms, enabled displays and blocks go by display id.
 */
#include "Features/Brightness/XDRBoostModel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/HUD/ExtraBrightnessKey.hpp"
#include "Entities/XDR/XDRBoost.hpp"
#include "Entities/XDR/XDRBoostPolicy.hpp"

namespace tarnivox {

namespace {
bool storedBool(const SettingsStore& defaults, std::string_view key, bool fallback) {
  const auto value = defaults.value(key);
  const bool* flag = value ? value->get<bool>() : nullptr;
  return flag ? *flag : fallback;
}

std::string joined(std::string_view prefix, const std::string& hardwareKey) {
  return std::string(prefix) + hardwareKey;
}
}  // namespace

XDRBoostModel::XDRBoostModel(XDRBoostService& service, DisplayRepository& repository, SettingsStore& defaults,
                             QObject* parent)
    : QObject(parent),
      service_(service),
      repository_(repository),
      defaults_(defaults),
      keysEnterBoost_(storedBool(defaults, keysEnterKey, true)),
      prefersLift_(storedBool(defaults, prefersLiftKey, false)) {
  service_.setPrefersLift(prefersLift_);
}

std::optional<EDRHeadroom> XDRBoostModel::headroom(DisplayID display) const {
  const auto it = headrooms_.find(display);
  if (it == headrooms_.end()) return std::nullopt;
  return it->second;
}

// Empty both for an unknown display and for a known one without room; reload tells the two apart
// by looking in headrooms_ itself.
std::optional<EDRHeadroom> XDRBoostModel::capableHeadroom(DisplayID display) const {
  auto found = headroom(display);
  if (found && !found->isCapable()) return std::nullopt;
  return found;
}

bool XDRBoostModel::isCapable(DisplayID display) const { return capableHeadroom(display).has_value(); }

bool XDRBoostModel::hasCapableDisplay() const {
  return std::any_of(headrooms_.begin(), headrooms_.end(), [](const auto& entry) { return entry.second.isCapable(); });
}

bool XDRBoostModel::isBuiltIn(DisplayID display) const {
  const auto found = headroom(display);
  return found && found->isBuiltIn;
}

bool XDRBoostModel::isLift(DisplayID display) const {
  const auto found = headroom(display);
  return found && found->isLift;
}

std::optional<double> XDRBoostModel::storedNumber(const std::string& key) const {
  const auto value = defaults_.value(key);
  if (!value) return std::nullopt;
  if (const auto* real = value->get<double>()) return *real;
  // An integer entry counts as well, so a stored 2 is read as 2.0.
  if (const auto* integer = value->get<std::int64_t>()) return static_cast<double>(*integer);
  return std::nullopt;
}

std::optional<double> XDRBoostModel::cap(DisplayID display) const {
  const auto key = repository_.hardwareKey(display);
  if (const auto it = caps_.find(key); it != caps_.end()) return it->second;
  return storedNumber(joined(maxKeyPrefix, key));
}

double XDRBoostModel::maxFactor(DisplayID display) const {
  const auto found = headroom(display);
  return found ? XDRBoost::calibratedMax(*found, cap(display)) : 1.0;
}

ClosedRange<double> XDRBoostModel::maxFactorRange(DisplayID display) const {
  const auto found = headroom(display);
  return found ? XDRBoost::capRange(*found) : ClosedRange<double>{1, 1};
}

double XDRBoostModel::factor(DisplayID display) const {
  const auto key = repository_.hardwareKey(display);
  // Infinity stands for "nothing remembered", since limiting it to the maximum yields the maximum.
  double stored = std::numeric_limits<double>::infinity();
  if (const auto it = factors_.find(key); it != factors_.end()) stored = it->second;
  else if (const auto remembered = storedNumber(joined(factorKeyPrefix, key))) stored = *remembered;
  // Limited on reading, with the remembered value left alone: 1.8 under a maximum of 1.5 gives
  // 1.5, and 1.8 again once the maximum allows it.
  return XDRBoost::clamp(stored, maxFactor(display));
}

void XDRBoostModel::insertEnabled(DisplayID display) {
  if (enabled_.insert(display).second) emit enabledChanged();
}

void XDRBoostModel::removeEnabled(DisplayID display) {
  if (enabled_.erase(display) > 0) emit enabledChanged();
}

void XDRBoostModel::recordBlock(DisplayID display, XDRBoostBlock block) {
  // An existing entry is left as it is by try_emplace, so the signal goes out for a new entry or a
  // different reason, not for a repeat.
  const auto [it, inserted] = blocks_.try_emplace(display, block);
  if (inserted || assignIfChanged(it->second, block, [] {})) emit blocksChanged();
}

void XDRBoostModel::setEnabled(bool on, DisplayID display) {
  if (!on) {
    removeEnabled(display);
    service_.setBoost(1.0, display);
    return;
  }
  if (!isCapable(display)) return;
  // Passes true because capability was checked just above.
  if (const auto block = XDRBoostPolicy::block(service_.conditions(), true)) {
    recordBlock(display, *block);
    return;
  }
  // A reason outlives the refusal and is dropped here, at the next successful switch-on.
  if (blocks_.erase(display) > 0) emit blocksChanged();
  insertEnabled(display);
  service_.setBoost(factor(display), display);
}

void XDRBoostModel::setFactor(double value, DisplayID display) {
  const double clamped = XDRBoost::clamp(value, maxFactor(display));
  const auto key = repository_.hardwareKey(display);
  const auto [it, inserted] = factors_.try_emplace(key, clamped);
  // NaN never reaches here, so plain comparison is a change test.
  if (inserted || assignIfChanged(it->second, clamped, [] {})) emit factorsChanged();
  defaults_.setValue(joined(factorKeyPrefix, key), PropertyValue(clamped));
  // While off, the factor is only remembered, and setEnabled sends it later.
  if (isEnabled(display)) service_.setBoost(clamped, display);
}

void XDRBoostModel::setMaxFactor(double value, DisplayID display) {
  // NaN has to stop here: its comparisons are false, so the std::max and std::min below would pass
  // it on into the map and the store.
  if (!headroom(display) || std::isnan(value)) return;
  const auto range = maxFactorRange(display);
  const double clamped = std::min(std::max(value, range.lowerBound), range.upperBound);
  const auto key = repository_.hardwareKey(display);
  const auto [it, inserted] = caps_.try_emplace(key, clamped);
  if (inserted || assignIfChanged(it->second, std::optional<double>(clamped), [] {})) emit factorsChanged();
  defaults_.setValue(joined(maxKeyPrefix, key), PropertyValue(clamped));
  // Goes through setFactor so that the new maximum is also remembered as the factor: at 1.3,
  // moving the maximum to 1.5 leaves 1.5 in both places.
  if (isEnabled(display)) setFactor(maxFactor(display), display);
}

void XDRBoostModel::resetMaxFactor(DisplayID display) {
  const auto key = repository_.hardwareKey(display);
  const auto [it, inserted] = caps_.try_emplace(key, std::nullopt);
  // A fresh empty entry counts as a change, because the store may have supplied a maximum until
  // now.
  if (inserted || assignIfChanged(it->second, std::optional<double>(), [] {})) emit factorsChanged();
  defaults_.remove(joined(maxKeyPrefix, key));
  // Unlike setMaxFactor, this leaves the remembered factor as it was and only sends it again under
  // the new limit.
  if (isEnabled(display)) service_.setBoost(factor(display), display);
}

void XDRBoostModel::setKeysEnterBoost(bool on) {
  defaults_.setValue(keysEnterKey, PropertyValue(on));
  assignIfChanged(keysEnterBoost_, on, [&] { emit keysEnterBoostChanged(); });
}

void XDRBoostModel::setPrefersLift(bool on) {
  defaults_.setValue(prefersLiftKey, PropertyValue(on));
  assignIfChanged(prefersLift_, on, [&] { emit prefersLiftChanged(); });
  // The preference goes first, so that the factors sent next are applied under it.
  service_.setPrefersLift(on);
  for (const DisplayID display : DisplaySet(enabled_)) service_.setBoost(factor(display), display);
}

std::optional<ExtraBrightness> XDRBoostModel::extraLevel(float brightness, DisplayID display) const {
  const auto capable = capableHeadroom(display);
  if (!keysEnterBoost_ || !capable) return std::nullopt;
  // Both cases share one scale: ordinary brightness up to 1, the boost factor from 1 upwards.
  const double level = isEnabled(display) ? factor(display) : static_cast<double>(brightness);
  return ExtraBrightness(level, std::max(1.0, XDRBoost::calibratedMax(*capable, cap(display))), std::nullopt);
}

std::optional<ExtraBrightness> XDRBoostModel::handleKey(bool up, bool fine, float brightness, DisplayID display) {
  const auto capable = capableHeadroom(display);
  if (!keysEnterBoost_ || !capable) return std::nullopt;
  const auto block = XDRBoostPolicy::block(service_.conditions(), true);
  const auto boost = isEnabled(display) ? std::optional<double>(factor(display)) : std::nullopt;
  const double maximum = XDRBoost::calibratedMax(*capable, cap(display));

  std::optional<XDRBoostBlock> reported;
  const auto decision = ExtraBrightnessKey::next(up, fine, brightness, boost, maximum, block);
  if (std::holds_alternative<ExtraBrightnessKey::Normal>(decision.action)) return std::nullopt;
  if (const auto* step = std::get_if<ExtraBrightnessKey::Boost>(&decision.action)) {
    // The factor is set before switching on: with 1.6 remembered and a step to 1.05, the reverse
    // order would send 1.6 to the display first.
    setFactor(step->factor, display);
    if (!isEnabled(display)) setEnabled(true, display);
    // setEnabled asks for the conditions again and can still refuse; the reason it recorded is
    // then handed to the HUD.
    if (!isEnabled(display)) {
      if (const auto it = blocks_.find(display); it != blocks_.end()) reported = it->second;
    }
  } else if (const auto* refused = std::get_if<ExtraBrightnessKey::Blocked>(&decision.action)) {
    recordBlock(display, refused->reason);
    reported = refused->reason;
  } else {
    // The remaining action leaves extra brightness. The remembered factor is not touched.
    removeEnabled(display);
    service_.setBoost(1.0, display);
  }
  // Read again after the action, which may have changed both the state and the factor.
  const double level = isEnabled(display) ? factor(display) : 1.0;
  return ExtraBrightness(level, std::max(1.0, XDRBoost::calibratedMax(*capable, cap(display))), reported);
}

void XDRBoostModel::reload() {
  // Headrooms come first, since isCapable and factor below work from them.
  assignIfChanged(headrooms_, service_.headrooms(), [&] { emit headroomsChanged(); });
  const auto conditions = service_.conditions();
  // Walks a copy, because removeEnabled erases from enabled_ and would invalidate the iterator of
  // the running loop.
  for (const DisplayID display : DisplaySet(enabled_)) {
    // Still there, but with no room above its white (a lift display brightened to the top of its
    // ramps): off, with nothing to tell but that boost is not offered.
    if (headrooms_.contains(display) && !isCapable(display)) {
      log_.notice("XDR boost off on display {}: no headroom left", display);
      removeEnabled(display);
      service_.setBoost(1.0, display);
      continue;
    }
    // Here isCapable is false only for a display missing from headrooms_, as the case above has
    // taken those present without room.
    const auto block = XDRBoostPolicy::block(conditions, isCapable(display));
    if (!block) {
      // Sent again on each reload, so a boosted display follows its headroom: a remembered 1.8
      // goes out as 1.4 once the maximum has dropped to 1.4.
      service_.setBoost(factor(display), display);
      continue;
    }
    log_.notice("XDR boost off on display {}: {}", display, caseName(*block));
    // Recorded before the removal, so that whoever hears enabledChanged already finds the reason
    // in blocks_.
    recordBlock(display, *block);
    removeEnabled(display);
    service_.setBoost(1.0, display);
  }
}

QCoro::Task<void> XDRBoostModel::observe() { return observe(QPointer<XDRBoostModel>(this), service_.changes()); }

// Static, with its arguments held by value in the coroutine, so nothing here depends on the model
// still existing after a wait.
QCoro::Task<void> XDRBoostModel::observe(QPointer<XDRBoostModel> self, EventStream<std::monostate> changes) {
  self->reload();
  for (;;) {
    co_await changes.next();
    // The model may have been destroyed during the wait, which turns the QPointer null.
    if (!self) co_return;
    self->reload();
  }
}

}  // namespace tarnivox
