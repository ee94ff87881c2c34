/*
 * Answers for low-power mode and heat on request, and calls the registered watchers when the power
 * profile changes or a poll finds a new thermal state. The caller's watch owns its callback while
 * the conditions hold it weakly, so dropping the watch ends the notifications. The first watch
 * starts the timer and the end of the last one stops it.
 */
#include "Linux/Power/LinuxPowerConditions.hpp"

#include <algorithm>

#include "Linux/Power/ThermalZones.hpp"

namespace tarnivox {

// Keeps its callback registered while it lives; unregisters through the conditions' liveness flag,
// so a watch that outlives the conditions does nothing at its end.
class LinuxPowerConditions::Listener : public Watch {
 public:
  Listener(LinuxPowerConditions& owner, Callback callback)
      : owner_(&owner), alive_(owner.alive_), callback_(std::move(callback)) {}
  ~Listener() override {
    // The owner is touched only while its flag lives; `callback_` is still held here, so forget()
    // can match it.
    if (!alive_.expired()) owner_->forget(callback_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

 private:
  LinuxPowerConditions* owner_;
  std::weak_ptr<bool> alive_;
  Callback callback_;
};

LinuxPowerConditions::LinuxPowerConditions(Clock& clock, std::unique_ptr<PowerProfiles> profiles,
                                           std::filesystem::path sysfs)
    : clock_(clock), profiles_(std::move(profiles)), sysfs_(std::move(sysfs)) {
  // The handler captures `this`, so the destructor takes it off again.
  if (profiles_) profiles_->onChange = [this] { notifyAll(); };
}

LinuxPowerConditions::~LinuxPowerConditions() {
  if (profiles_) profiles_->onChange = nullptr;
}

bool LinuxPowerConditions::isLowPowerModeEnabled() const { return profiles_ && profiles_->isPowerSaver(); }

std::int64_t LinuxPowerConditions::thermalState() const { return thermalStateOfZones(sysfs_); }

std::unique_ptr<PowerConditions::Watch> LinuxPowerConditions::watch(std::function<void()> changed) {
  auto callback = std::make_shared<std::function<void()>>(std::move(changed));
  callbacks_.push_back(callback);
  if (!poll_) {
    // Sets the baseline before the first poll: if the state is already 2, comparing with the
    // initial 0 would report a change that never happened.
    lastThermal_ = thermalState();
    poll_ = clock_.repeat(thermalPoll, [this] { polled(); });
  }
  return std::make_unique<Listener>(*this, std::move(callback));
}

void LinuxPowerConditions::forget(const Callback& callback) {
  // Expired entries are swept out too, so they cannot keep the timer running.
  std::erase_if(callbacks_, [&](const auto& held) { return held.expired() || held.lock() == callback; });
  if (callbacks_.empty()) poll_.reset();
}

void LinuxPowerConditions::polled() {
  const auto state = thermalState();
  // Readings of 0, 1, 1 after a baseline of 0 notify once, at the first 1.
  if (state == lastThermal_) return;
  lastThermal_ = state;
  notifyAll();
}

void LinuxPowerConditions::notifyAll() {
  // A callback may drop its own watch or another one: call what was registered when this began.
  std::vector<Callback> current;
  for (const auto& held : callbacks_)
    if (auto callback = held.lock()) current.push_back(std::move(callback));
  for (const auto& callback : current) {
    // Checked again before each call, since an earlier callback in this round may have ended this
    // watch. The copy in `current` keeps a running callback alive even when it drops its own.
    const bool stillWatching = std::any_of(callbacks_.begin(), callbacks_.end(),
                                           [&](const auto& held) { return held.lock() == callback; });
    if (stillWatching) (*callback)();
  }
}

std::shared_ptr<PowerConditions> makeLinuxPowerConditions(Clock& clock, const QString& systemBusAddress,
                                                          const std::filesystem::path& sysfs) {
  return std::make_shared<LinuxPowerConditions>(clock, std::make_unique<PowerProfiles>(systemBusAddress), sysfs);
}

}  // namespace tarnivox
