/*
 * Turns udev's "drm" events into one signal that the connectors may have changed. The libudev
 * source has the event loop call it when the monitor's descriptor is readable, copies each queued
 * device into a plain UdevEvent and passes it to a callback. The hot-plug monitor sets that
 * callback, filters the events and emits the signal, to which the DDC service's invalidation can
 * be tied. Where libudev or its netlink monitor cannot be had, no notifier is made and the source
 * stays silent.
 */
#include "Linux/DRM/DRMHotplug.hpp"

#include <libudev.h>

#include <QSocketNotifier>

#include <cstring>

#include "Platform/Common/RuntimeLibrary.hpp"

namespace tarnivox {

namespace {

std::string text(const char* value) { return value ? std::string(value) : std::string(); }

// libudev is opened with the first hot-plug monitor rather than with the program. Its functions keep
// their full names: `new` can name no member.
#define TARNIVOX_LIBUDEV_FUNCTIONS(X)                  \
  X(, udev_new)                                        \
  X(, udev_unref)                                      \
  X(, udev_monitor_new_from_netlink)                   \
  X(, udev_monitor_filter_add_match_subsystem_devtype) \
  X(, udev_monitor_enable_receiving)                   \
  X(, udev_monitor_get_fd)                             \
  X(, udev_monitor_receive_device)                     \
  X(, udev_monitor_unref)                              \
  X(, udev_device_get_action)                          \
  X(, udev_device_get_subsystem)                       \
  X(, udev_device_get_sysname)                         \
  X(, udev_device_get_property_value)                  \
  X(, udev_device_unref)
TARNIVOX_RUNTIME_FUNCTIONS(LibudevFunctions, "libudev.so.1", TARNIVOX_LIBUDEV_FUNCTIONS);

const RuntimeFunctions<LibudevFunctions>& libudev() { return RuntimeFunctions<LibudevFunctions>::shared(); }

constexpr const char* unwatched = "connectors plugged in or out are seen at the next display change";

}  // namespace

LibudevEventSource::LibudevEventSource() {
  if (!libudev()) {
    logger_.notice("No udev events for the DRM connectors ({}); {}", libudev().error(), unwatched);
    return;
  }
  const auto& library = *libudev();
  udev_ = library.udev_new();
  if (udev_) monitor_ = library.udev_monitor_new_from_netlink(udev_, "udev");
  // The filter is set before receiving starts, so other subsystems' events are not queued. On
  // failure the handles made so far stay in the members for the destructor to release.
  if (!monitor_ || library.udev_monitor_filter_add_match_subsystem_devtype(monitor_, "drm", nullptr) < 0 ||
      library.udev_monitor_enable_receiving(monitor_) < 0) {
    logger_.notice("No udev events for the DRM connectors; {}", unwatched);
    return;
  }
  const int fd = library.udev_monitor_get_fd(monitor_);
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  // The notifier is also the connection's context, so the lambda's `this` is not used once the
  // notifier is gone.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { receive(); });
}

LibudevEventSource::~LibudevEventSource() {
  // The notifier goes first: it watches a descriptor that belongs to the monitor and is closed
  // with it.
  notifier_.reset();
  // Either is there only when the library is.
  if (monitor_) libudev()->udev_monitor_unref(monitor_);
  if (udev_) libudev()->udev_unref(udev_);
}

void LibudevEventSource::receive() {
  // The descriptor does not block: take every event queued, then wait for the next.
  const auto& library = *libudev();
  // The bound keeps a flood of events from holding the main loop. Whatever is left keeps the
  // descriptor readable, so the notifier fires again.
  for (int taken = 0; taken < 256; ++taken) {
    udev_device* device = library.udev_monitor_receive_device(monitor_);
    if (!device) return;
    UdevEvent event;
    // The strings belong to the device, so they are copied before it is released below; a null one
    // becomes empty.
    event.action = text(library.udev_device_get_action(device));
    event.subsystem = text(library.udev_device_get_subsystem(device));
    event.sysname = text(library.udev_device_get_sysname(device));
    const char* hotplug = library.udev_device_get_property_value(device, "HOTPLUG");
    event.hotplug = hotplug && std::strcmp(hotplug, "1") == 0;
    library.udev_device_unref(device);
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

// `source_` outlives this body, so the callback that captures `this` is taken away first.
DRMHotplugMonitor::~DRMHotplugMonitor() { source_->onEvent = nullptr; }

bool DRMHotplugMonitor::changesConnectors(const UdevEvent& event) {
  if (event.subsystem != "drm") return false;
  // Adding or removing counts without HOTPLUG; a "change" without HOTPLUG=1 is ignored.
  if (event.action == "add" || event.action == "remove") return true;
  return event.action == "change" && event.hotplug;
}

std::unique_ptr<DRMHotplugMonitor> makeDRMHotplugMonitor(QObject* parent) {
  return std::make_unique<DRMHotplugMonitor>(std::make_unique<LibudevEventSource>(), parent);
}

QMetaObject::Connection invalidateOnHotplug(DRMHotplugMonitor& monitor, DDCService& ddc) {
  // The connection ends with the monitor, not with `ddc`, which must therefore outlive it or be
  // disconnected through the returned handle.
  return QObject::connect(&monitor, &DRMHotplugMonitor::connectorsChanged, &monitor,
                          [&ddc] { (void)ddc.invalidate(); });
}

}  // namespace tarnivox
