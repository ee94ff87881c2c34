#include "Linux/DRM/DRMHotplug.hpp"

#include <libudev.h>

#include <QSocketNotifier>

#include <cstring>

namespace tarnivox {

namespace {

std::string text(const char* value) { return value ? std::string(value) : std::string(); }

}  // namespace

LibudevEventSource::LibudevEventSource() : udev_(udev_new()) {
  if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "drm", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    logger_.notice("No udev events for the DRM connectors; connectors plugged in or out are seen at the next display change");
    return;
  }
  const int fd = udev_monitor_get_fd(monitor_);
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { receive(); });
}

LibudevEventSource::~LibudevEventSource() {
  notifier_.reset();
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

void LibudevEventSource::receive() {
  // The descriptor does not block: take every event queued, then wait for the next.
  for (int taken = 0; taken < 256; ++taken) {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device) return;
    UdevEvent event;
    event.action = text(udev_device_get_action(device));
    event.subsystem = text(udev_device_get_subsystem(device));
    event.sysname = text(udev_device_get_sysname(device));
    const char* hotplug = udev_device_get_property_value(device, "HOTPLUG");
    event.hotplug = hotplug && std::strcmp(hotplug, "1") == 0;
    udev_device_unref(device);
    if (onEvent) onEvent(event);
  }
}

DRMHotplugMonitor::DRMHotplugMonitor(std::unique_ptr<UdevEventSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  source_->onEvent = [this](const UdevEvent& event) {
    if (!changesConnectors(event)) return;
    logger_.notice("DRM {} on {}", event.action, event.sysname);
    emit connectorsChanged();
  };
}

DRMHotplugMonitor::~DRMHotplugMonitor() { source_->onEvent = nullptr; }

bool DRMHotplugMonitor::changesConnectors(const UdevEvent& event) {
  if (event.subsystem != "drm") return false;
  if (event.action == "add" || event.action == "remove") return true;
  return event.action == "change" && event.hotplug;
}

std::unique_ptr<DRMHotplugMonitor> makeDRMHotplugMonitor(QObject* parent) {
  return std::make_unique<DRMHotplugMonitor>(std::make_unique<LibudevEventSource>(), parent);
}

QMetaObject::Connection invalidateOnHotplug(DRMHotplugMonitor& monitor, DDCService& ddc) {
  return QObject::connect(&monitor, &DRMHotplugMonitor::connectorsChanged, &monitor,
                          [&ddc] { (void)ddc.invalidate(); });
}

}  // namespace tarnivox
