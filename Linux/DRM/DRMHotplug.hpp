#pragma once
// Connectors coming and going: the kernel's "drm" uevents as udev passes them on. A hot-plug
// ("change" with HOTPLUG=1 on a card) or a connector added or removed (DisplayPort MST) becomes
// one connectorsChanged(), which the display list's change stream and the DDC/CI transport's
// invalidate() take. The events come from a UdevEventSource: libudev's monitor on the event
// loop in the application, a source the test feeds in tests.

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DDCService.hpp"

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace tarnivox {

struct UdevEvent {
  std::string action;     // "add", "remove", "change", …
  std::string subsystem;  // "drm"
  std::string sysname;    // "card0", "card0-DP-1"
  bool hotplug = false;   // the HOTPLUG=1 property
};

class UdevEventSource {
 public:
  virtual ~UdevEventSource() = default;
  // Whether events arrive at all.
  virtual bool isWatching() const = 0;
  // Called on the main thread for every event.
  std::function<void(const UdevEvent&)> onEvent;
};

// libudev's monitor of the "drm" subsystem, read when its descriptor is readable.
class LibudevEventSource : public UdevEventSource {
 public:
  LibudevEventSource();
  ~LibudevEventSource() override;
  LibudevEventSource(const LibudevEventSource&) = delete;
  LibudevEventSource& operator=(const LibudevEventSource&) = delete;
  bool isWatching() const override { return notifier_ != nullptr; }

 private:
  void receive();
  Logger logger_{"DRM"};
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
};

class DRMHotplugMonitor : public QObject {
  Q_OBJECT
 public:
  explicit DRMHotplugMonitor(std::unique_ptr<UdevEventSource> source, QObject* parent = nullptr);
  ~DRMHotplugMonitor() override;

  bool isWatching() const { return source_->isWatching(); }
  // Whether an event says that the connectors may have changed.
  static bool changesConnectors(const UdevEvent& event);

 signals:
  void connectorsChanged();

 private:
  Logger logger_{"DRM"};
  std::unique_ptr<UdevEventSource> source_;
};

// The monitor for the real machine, over libudev.
std::unique_ptr<DRMHotplugMonitor> makeDRMHotplugMonitor(QObject* parent = nullptr);
// Every change of the connectors drops the DDC/CI match, so the next request finds the monitors again.
QMetaObject::Connection invalidateOnHotplug(DRMHotplugMonitor& monitor, DDCService& ddc);

}  // namespace tarnivox
