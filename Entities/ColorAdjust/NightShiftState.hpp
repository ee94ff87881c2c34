#pragma once
#include <variant>

namespace tarnivox {

// Night Shift as the system reports it; always read from the system, never stored.
struct NightShiftState {
  // When Night Shift switches itself.
  struct Schedule {
    // On from `from` until `to` every day, in minutes after midnight.
    struct Custom {
      int from = 0;
      int to = 0;
      friend bool operator==(const Custom&, const Custom&) = default;
    };
    struct Off {
      friend bool operator==(const Off&, const Off&) = default;
    };
    struct SunsetToSunrise {
      friend bool operator==(const SunsetToSunrise&, const SunsetToSunrise&) = default;
    };

    std::variant<Custom, Off, SunsetToSunrise> value;

    static Schedule custom(int from, int to) { return {Custom{from, to}}; }
    static Schedule off() { return {Off{}}; }
    static Schedule sunsetToSunrise() { return {SunsetToSunrise{}}; }

    friend bool operator==(const Schedule&, const Schedule&) = default;
  };

  bool isOn = false;
  double strength = 0;  // warmth, 0...1
  Schedule schedule = Schedule::off();

  friend bool operator==(const NightShiftState&, const NightShiftState&) = default;
};

}  // namespace tarnivox
