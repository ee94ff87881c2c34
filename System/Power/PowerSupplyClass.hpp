#pragma once
// The kernel's power-supply class: one folder per supply under a root ("/sys/class/power_supply"
// on the machine, a folder of their own in tests), each with the files "type" ("Battery",
// "Mains", "USB", "UPS", "Wireless"…), "online" (chargers: "1" when connected), "status"
// (batteries: "Charging", "Discharging", "Full", "Not charging"…) and "scope" ("Device" for
// the battery of a mouse or a keyboard; absent or "System" for the machine's own).
//
// Change notices: with the machine's root, the kernel's power-supply events (netlink uevents);
// postChange() sends one by hand. Callbacks run one at a time, on the listening thread (or on
// the thread that calls postChange()).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnivox {

class PowerSupplyClass {
 public:
  static constexpr const char* kSystemRoot = "/sys/class/power_supply";

  struct Supply {
    std::string name;  // the folder's name ("BAT0", "AC")
    std::string type;
    std::optional<bool> online;
    std::string status;
    std::string scope;
    friend bool operator==(const Supply&, const Supply&) = default;
  };

  explicit PowerSupplyClass(std::string root = kSystemRoot);
  ~PowerSupplyClass();
  PowerSupplyClass(const PowerSupplyClass&) = delete;
  PowerSupplyClass& operator=(const PowerSupplyClass&) = delete;

  // Sorted by name; absent when the root cannot be read.
  std::optional<std::vector<Supply>> supplies() const;

  // The callback runs after every change notice until cancelled; once cancel() returns it is
  // not called again.
  std::uint64_t registerForChanges(std::function<void()> callback);
  void cancel(std::uint64_t token);
  void postChange();

 private:
  void listen();

  std::string root_;
  std::mutex mutex_;  // held while callbacks run
  std::map<std::uint64_t, std::function<void()>> callbacks_;
  std::uint64_t nextToken_ = 1;
  int socket_ = -1;
  int stop_[2] = {-1, -1};
  std::thread listener_;
};

}  // namespace tarnivox
