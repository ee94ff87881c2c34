#pragma once
// The power conditions of a real Linux machine: low-power mode from the power-profiles daemon
// (PowerProfiles), heat from the kernel's thermal zones. The zones are read when asked and,
// while at least one watch lives, every `thermalPoll` on the clock, so that a change of the
// thermal state reaches the watchers; no watch, no polling. Main thread only.

#include <filesystem>
#include <memory>
#include <vector>

#include "Entities/Services/Time/Clock.hpp"
#include "Linux/Power/PowerProfiles.hpp"
#include "Platform/Power/PowerConditions.hpp"

namespace tarnivox {

class LinuxPowerConditions : public PowerConditions {
 public:
  static constexpr Duration thermalPoll = std::chrono::seconds(5);

  // `sysfs` is the root the thermal zones are read under (sysfsRoot() in the application).
  LinuxPowerConditions(Clock& clock, std::unique_ptr<PowerProfiles> profiles, std::filesystem::path sysfs);
  ~LinuxPowerConditions() override;

  bool isLowPowerModeEnabled() const override;
  std::int64_t thermalState() const override;
  std::unique_ptr<Watch> watch(std::function<void()> changed) override;

  bool isPollingHeat() const { return poll_ != nullptr; }

 private:
  class Listener;
  using Callback = std::shared_ptr<std::function<void()>>;

  void notifyAll();
  void polled();
  void forget(const Callback& callback);

  Clock& clock_;
  std::unique_ptr<PowerProfiles> profiles_;
  std::filesystem::path sysfs_;
  std::vector<std::weak_ptr<std::function<void()>>> callbacks_;
  std::int64_t lastThermal_ = 0;
  Timer poll_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The power conditions the application gives extra brightness on Linux: the power-profiles
// daemon on the system bus (or the bus at `systemBusAddress`) and the thermal zones under `sysfs`.
std::shared_ptr<PowerConditions> makeLinuxPowerConditions(Clock& clock, const QString& systemBusAddress,
                                                          const std::filesystem::path& sysfs);

}  // namespace tarnivox
