#pragma once
#include <optional>

namespace tarnivox {

// Smooths successive ambient-light readings into levels: exponential smoothing of the log
// illuminance, a hysteresis band, and darkness believed only after several dark readings.
struct AmbientSmoother {
  static constexpr double smoothing = 0.3;
  static constexpr double hysteresis = 0.04;
  static constexpr int zeroReadsToTrust = 3;

  std::optional<double> logLux;  // the smoothed log10 illuminance
  int zeroReads = 0;             // consecutive readings of 0 lux
  std::optional<double> level;   // the last level handed out

  // Whether to use a reading. A covered sensor is never used; a dark reading only on the
  // third in a row. NaN and infinite readings are not used and change nothing.
  bool trusts(double lux, bool covered);
  // The level to apply for a reading. A NaN or infinite reading leaves the state as it is and
  // gives the last level (the curve's lowest before any).
  double update(double lux);

  friend bool operator==(const AmbientSmoother&, const AmbientSmoother&) = default;
};

}  // namespace tarnivox
