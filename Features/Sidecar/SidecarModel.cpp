/*
 * Keeps the Sidecar devices as last read from the service and runs one connect or disconnect at a
 * time. A switch takes the busy slot before its first wait, so a second call returns at once. When
 * the service is done, the slot is freed and the list is read again, after a failure as well.
 */
#include "Features/Sidecar/SidecarModel.hpp"

#include <exception>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

SidecarModel::SidecarModel(SidecarService& service, Clock& clock, QObject* parent)
    : QObject(parent), service_(service), clock_(clock) {}

SidecarModel::~SidecarModel() { *alive_ = false; }

void SidecarModel::refresh() {
  assignIfChanged(devices_, service_.devices(), [&] { emit devicesChanged(); });
}

Timer SidecarModel::keepRefreshed() {
  refresh();
  return clock_.repeat(refreshInterval, [this] { refresh(); });
}

QCoro::Task<void> SidecarModel::toggle(SidecarDevice device) {
  if (busy_) co_return;
  busy_ = device.id;
  emit busyChanged();
  assignIfChanged(error_, std::nullopt, [&] { emit errorChanged(); });
  const bool disconnecting = device.isConnected;
  const std::weak_ptr<bool> alive = alive_;
  std::optional<std::string> failure;
  try {
    if (disconnecting)
      co_await service_.disconnect(device);
    else
      co_await service_.connect(device);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // The model may be destroyed during the wait. Its shared flag then goes with it and the weak
  // pointer expires, so no member may be touched between the wait and this check; a failure stays
  // in a local until here.
  if (alive.expired()) co_return;
  if (failure) {
    log_.error("Sidecar {} failed: {}", disconnecting ? "disconnect" : "connect", *failure);
    assignIfChanged(error_,
                    std::optional<std::string>(disconnecting
                                                   ? "Не удалось отключить планшет"
                                                   : "Не удалось подключить планшет. Он должен быть рядом, "
                                                     "разблокирован и с той же учётной записью"),
                    [&] { emit errorChanged(); });
  }
  busy_.reset();
  emit busyChanged();
  refresh();
}

}  // namespace tarnivox
