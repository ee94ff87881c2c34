/*
 * Reads and changes Night Shift, True Tone and grayscale through whatever the constructor managed
 * to look up. Each client or function is stored only if it is present, and the other methods test
 * for it: a reader answers nullopt when its feature is absent, a setter answers false. Setters
 * pass their outcome through report, which logs a refused change, except that a missing grayscale
 * setter returns false at once.
 */
#include "Platform/SystemColor/CoreBrightnessSystemColor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "System/UniversalAccess/UniversalAccess.hpp"

namespace tarnivox {

namespace {

// Whether the class exists and its instances answer every selector, asked in order up to the
// first one missing.
bool answersAll(const CoreBrightness& framework, std::string_view className,
                const std::vector<std::string_view>& selectors) {
  if (!framework.hasClass(className)) return false;
  return std::all_of(selectors.begin(), selectors.end(),
                     [&](std::string_view selector) { return framework.instancesRespond(className, selector); });
}

template <class T>
T field(const BlueLightClient::StatusRecord& record, std::size_t offset) {
  // Copied byte by byte, since the record is raw storage and reading it through a cast pointer
  // could break alignment and aliasing rules.
  T value;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

// Minutes after midnight; a time no clock shows still gives a number, never an overflow.
int minutes(std::int32_t hour, std::int32_t minute) {
  // 22:30 gives 22 * 60 + 30 = 1350. The sum is made in 64 bits, so even the largest 32-bit hour
  // can't overflow before the clamp.
  const std::int64_t total = std::int64_t{hour} * 60 + minute;
  return static_cast<int>(std::clamp<std::int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

CoreBrightnessSystemColor::CoreBrightnessSystemColor(DeskState& desk) {
  if (const auto framework = CoreBrightness::open(desk)) {
    // A client is made only when all the selectors used below are answered; one missing selector
    // drops the whole feature rather than leaving calls that can't be served.
    if (answersAll(*framework, CoreBrightness::blueLightClassName,
                   {"getBlueLightStatus:", "setEnabled:", "getStrength:", "setStrength:commit:"}))
      blueLight_ = framework->makeBlueLightClient();
    if (answersAll(*framework, CoreBrightness::adaptationClassName,
                   {"supported", "available", "getEnabled", "setEnabled:"}))
      adaptation_ = framework->makeAdaptationClient();
  }
  if (auto access = UniversalAccess::open(desk)) {
    // The two functions are looked up separately, so one may exist without the other. Each lambda
    // captures its own copy of access, which therefore outlives this block.
    if (access->resolves("UAGrayscaleIsEnabled"))
      grayscaleIsEnabled_ = [access] { return access->grayscaleIsEnabled(); };
    if (access->resolves("UAGrayscaleSetEnabled"))
      grayscaleSetEnabled_ = [access](bool on) mutable { access->grayscaleSetEnabled(on); };
  }
  if (!blueLight_) logger_.error("CBBlueLightClient unavailable; Night Shift hidden");
  if (!adaptation_) logger_.error("CBAdaptationClient unavailable; True Tone hidden");
  if (!grayscaleIsEnabled_ || !grayscaleSetEnabled_) logger_.error("UAGrayscale unavailable; grayscale hidden");
}

// All or nothing: if either the status or the strength can't be read, no state is returned, so a
// caller never sees a default strength as a real one.
std::optional<NightShiftState> CoreBrightnessSystemColor::nightShift() const {
  if (!blueLight_) return std::nullopt;
  BlueLightClient::StatusRecord record{};
  if (!blueLight_->getBlueLightStatus(&record)) return std::nullopt;
  float strength = 0;
  if (!blueLight_->getStrength(&strength)) return std::nullopt;

  NightShiftState state;
  state.isOn = record[1] != 0;
  state.strength = static_cast<double>(strength);
  // The schedule mode is the 32-bit number at offset 4. Mode 2 takes its start from the hour and
  // minute at offsets 8 and 12, and its end from 16 and 20; any mode other than 1 or 2 reads as
  // off.
  switch (field<std::uint32_t>(record, 4)) {
    case 1:
      state.schedule = NightShiftState::Schedule::sunsetToSunrise();
      break;
    case 2:
      state.schedule = NightShiftState::Schedule::custom(
          minutes(field<std::int32_t>(record, 8), field<std::int32_t>(record, 12)),
          minutes(field<std::int32_t>(record, 16), field<std::int32_t>(record, 20)));
      break;
    default:
      state.schedule = NightShiftState::Schedule::off();
  }
  return state;
}

bool CoreBrightnessSystemColor::setNightShift(bool on) {
  return report(blueLight_ && blueLight_->setEnabled(on), "Night Shift");
}

// Out-of-range values are clamped, not refused: 1.4 is sent as 1.0 and -0.2 as 0.0.
bool CoreBrightnessSystemColor::setNightShiftStrength(double strength) {
  // NaN is no strength: it is not sent, and the change counts as refused.
  const bool sent = blueLight_ && !std::isnan(strength) &&
                    blueLight_->setStrength(static_cast<float>(std::clamp(strength, 0.0, 1.0)), /*commit=*/true);
  return report(sent, "Night Shift strength");
}

// An empty answer means the feature can't be used here, which differs from false, meaning it is
// switched off.
std::optional<bool> CoreBrightnessSystemColor::trueTone() const {
  if (!adaptation_ || !adaptation_->supported() || !adaptation_->available()) return std::nullopt;
  return adaptation_->getEnabled();
}

bool CoreBrightnessSystemColor::setTrueTone(bool on) {
  return report(adaptation_ && adaptation_->setEnabled(on), "True Tone");
}

std::optional<bool> CoreBrightnessSystemColor::grayscale() const {
  // The setter is required as well, so a state that could be read but not changed counts as
  // absent.
  if (!grayscaleIsEnabled_ || !grayscaleSetEnabled_) return std::nullopt;
  return grayscaleIsEnabled_();
}

bool CoreBrightnessSystemColor::setGrayscale(bool on) {
  if (!grayscaleSetEnabled_) return false;
  grayscaleSetEnabled_(on);
  // The setter returns nothing, so success is judged by reading the state back and comparing.
  return report(grayscaleIsEnabled_ && grayscaleIsEnabled_() == on, "Grayscale");
}

bool CoreBrightnessSystemColor::report(bool accepted, std::string_view change) const {
  if (!accepted) logger_.error("{} change failed", change);
  return accepted;
}

}  // namespace tarnivox
