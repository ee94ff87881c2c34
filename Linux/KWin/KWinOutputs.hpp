#pragma once
// KWin's output devices and their configuration over the application's Wayland connection:
// every `kde_output_device_v2` the registry announces (and withdraws), bound at the version the
// compositor offers up to the newest this build knows, with its modes; the order of the outputs
// (`kde_output_order_v1`, where offered: the first is the main display); and
// `kde_output_management_v2`, through which one `kde_output_configuration_v2` carries each
// change, applied or failed as a whole. A device's events count once its `done` arrives; each
// `done` (and each new order) is a notice. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Linux/KWin/KWinOutputState.hpp"
#include "Linux/Wayland/WaylandConnection.hpp"

struct kde_output_management_v2;
struct kde_output_order_v1;

namespace tarnivox {

class KWinOutputs {
 public:
  // The newest versions this build speaks.
  static constexpr std::uint32_t newestDevice = kwin::mirrorVersion;
  static constexpr std::uint32_t newestManagement = kwin::mirrorVersion;
  static constexpr std::uint32_t newestOrder = 1;
  // How long a configuration waits for the compositor's answer.
  static constexpr std::chrono::milliseconds answerBound{10000};

  // Whether the compositor offers the output devices and their management.
  static bool offeredBy(const WaylandConnection& connection);

  explicit KWinOutputs(std::shared_ptr<WaylandConnection> connection);
  ~KWinOutputs();
  KWinOutputs(const KWinOutputs&) = delete;
  KWinOutputs& operator=(const KWinOutputs&) = delete;

  // The devices that have described themselves, in the order they came.
  std::vector<KWinOutputState> outputs() const;
  // The bound version of the management (0 when not offered).
  std::uint32_t managementVersion() const { return managementVersion_; }
  // The lowest version the devices are bound at (0 without devices).
  std::uint32_t deviceVersion() const;
  // Whether the compositor tells the outputs' order.
  bool knowsOrder() const { return order_ != nullptr; }

  // Called on each notice: a device described itself anew, came or went, or the order changed.
  std::function<void()> onNotice;

  enum class Outcome { applied, failed, noAnswer, gone, unsupported };
  // Sends one configuration and waits for its answer; an empty one is applied at once. `gone`: a
  // device it names is no longer there, or the compositor cannot be reached; `unsupported`: the
  // bound management version lacks one of its requests (nothing is sent).
  Outcome apply(const KWinConfiguration& configuration);
  // How many configurations were applied so far.
  std::uint64_t configurationsApplied() const { return applied_; }

  WaylandConnection& connection() const { return *connection_; }

  struct Device;
  struct Mode;

 private:
  void addDevice(const WaylandConnection::Global& global);
  void removeDevice(std::uint32_t global);
  void bindOrder();
  void notice();
  void orderDone();

  std::shared_ptr<WaylandConnection> connection_;
  std::shared_ptr<void> listening_;
  kde_output_management_v2* management_ = nullptr;
  std::uint32_t managementVersion_ = 0;
  kde_output_order_v1* order_ = nullptr;
  std::vector<std::string> orderPending_;
  std::vector<std::string> orderNames_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::uint64_t applied_ = 0;

  friend struct KWinOutputListeners;
};

}  // namespace tarnivox
