#pragma once
// The iPads the Sidecar facility can use as displays, and switching one at a time. Nothing is
// stored; the list is read again when the menu asks (on showing, every 5 s while shown, on
// "Обновить список") and after every switch.
//
// Runs on the main thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "Entities/Common/Date.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/SidecarDevice.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class SidecarModel : public QObject {
  Q_OBJECT

 public:
  static constexpr Duration refreshInterval = std::chrono::seconds(5);

  SidecarModel(SidecarService& service, Clock& clock, QObject* parent = nullptr);
  ~SidecarModel() override;

  const std::vector<SidecarDevice>& devices() const { return devices_; }
  // The id of the device being switched.
  const std::optional<std::string>& busy() const { return busy_; }
  const std::optional<std::string>& error() const { return error_; }
  bool isSupported() const { return service_.isSupported(); }

  void refresh();
  // Reads the list now and then every 5 s of the continuous clock until the handle is dropped.
  [[nodiscard]] Timer keepRefreshed();
  // Connects a disconnected device, disconnects a connected one (as listed); nothing while
  // another switch runs.
  QCoro::Task<void> toggle(SidecarDevice device);

 signals:
  void devicesChanged();
  void busyChanged();
  void errorChanged();

 private:
  SidecarService& service_;
  Clock& clock_;
  std::vector<SidecarDevice> devices_;
  std::optional<std::string> busy_;
  std::optional<std::string> error_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger log_{"Sidecar"};
};

}  // namespace tarnivox
