/*
 * Turns an on/off switch and a strength into three channel multipliers and hands them to the
 * shared gamma tables. Each Night Shift setter stores its value first, then pushes the warmth
 * where it matters, and logs a refusal before passing it on. The stored state stays even when the
 * tables refuse, so nightShift() answers with what was last asked for.
 */
#include "Linux/X11Gamma/X11GammaColorTemperature.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"
#include "Entities/ColorAdjust/ColorTransfer.hpp"

namespace tarnivox {

namespace {

// NaN is caught first, because its comparisons are false and clamp would hand it back; infinities
// end at 0 or 1.
double limitedStrength(double strength) { return std::isnan(strength) ? 0.0 : std::clamp(strength, 0.0, 1.0); }

}  // namespace

X11GammaColorTemperature::X11GammaColorTemperature(std::shared_ptr<CrtcGammaTables> tables, std::string_view where)
    : tables_(std::move(tables)) {
  logger_.notice("No True Tone on {}; True Tone hidden", where);
  logger_.notice("No grayscale switch on {}; grayscale hidden", where);
}

double X11GammaColorTemperature::kelvin(double strength) {
  const double neutral = ColorAdjustment::neutralKelvin;
  const double warmest = ColorAdjustment::kelvinRange.lowerBound;
  // Linear in kelvin: strength 0.5 lands midway between neutral and warmest.
  return neutral - limitedStrength(strength) * (neutral - warmest);
}

ChannelTables::Components X11GammaColorTemperature::warmth(double strength) {
  return ColorTransfer::whitePoint(kelvin(strength));
}

std::optional<NightShiftState> X11GammaColorTemperature::nightShift() const {
  return NightShiftState{on_, strength_, NightShiftState::Schedule::off()};
}

bool X11GammaColorTemperature::setNightShift(bool on) {
  on_ = on;
  return report(apply(), "Night Shift");
}

bool X11GammaColorTemperature::setNightShiftStrength(double strength) {
  // Cut to float precision, so 0.1 is stored and reported as about 0.1000000015.
  strength_ = static_cast<double>(static_cast<float>(limitedStrength(strength)));
  // While off, the strength is only remembered and counts as accepted; the next
  // setNightShift(true) applies it.
  return report(!on_ || apply(), "Night Shift strength");
}

bool X11GammaColorTemperature::setTrueTone(bool) { return report(false, "True Tone"); }

bool X11GammaColorTemperature::apply() {
  // Off still writes multipliers of 1, which scale nothing, so that warmth set earlier is taken
  // back.
  return tables_->setWarmth(on_ ? warmth(strength_) : ChannelTables::Components{1, 1, 1});
}

bool X11GammaColorTemperature::report(bool accepted, std::string_view change) const {
  if (!accepted) logger_.error("{} change failed", change);
  return accepted;
}

}  // namespace tarnivox
