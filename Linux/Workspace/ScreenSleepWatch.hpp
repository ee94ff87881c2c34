#pragma once
// Whether the screens sleep, read from the X server's display power state (DPMS) every
// `interval` on the clock while someone watches, and not at all otherwise: the server sends no
// notice of its own when the state changes. The first reading after watching starts is the state
// the changes are measured from; it is not reported itself.

#include <functional>
#include <optional>

#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ScreenSleepWatch {
 public:
  static constexpr Duration interval = std::chrono::seconds(2);
  // Whether the screens sleep now; nothing when it could not be read.
  using Read = std::function<std::optional<bool>()>;
  using Changed = std::function<void(bool asleep)>;

  ScreenSleepWatch(Clock& clock, Read read, Changed changed);

  // Starts or stops the readings.
  void setWatched(bool watched);
  bool isWatched() const { return timer_ != nullptr; }
  // The last reading while watched.
  std::optional<bool> asleep() const { return asleep_; }

 private:
  void poll();

  Clock& clock_;
  Read read_;
  Changed changed_;
  Timer timer_;
  std::optional<bool> asleep_;
};

}  // namespace tarnivox
