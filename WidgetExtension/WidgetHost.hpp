#pragma once
// The widgets program's host: holds the entries of both widgets and the state of every control,
// takes them anew at start and at each `WidgetsReload` of the application (no timer), and hands
// every press to the application as `PerformWidget` on the session bus. With no application on
// the bus an action is performed here, where the application's hooks are unset, so it only logs
// that it did nothing. A switched toggle shows its new state until the next reload; one whose
// action never reaches the application is reloaded at once, as no other reload would come.

#include <optional>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "Entities/Intent/WidgetIntent.hpp"
#include "WidgetExtension/SnapshotTimeline.hpp"
#include "WidgetExtension/WidgetBundle.hpp"

namespace tarnivox {

// A widget action as the application's bus interface takes it: the type name and the
// parameters (entities by identifier, a toggle's new state as "value").
struct WidgetBusRequest {
  QString type;
  QVariantMap parameters;
  static WidgetBusRequest of(const WidgetIntent& intent);
};

class WidgetHost : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* serviceName = "io.tarnivox.Tarnivox";
  static constexpr const char* objectPath = "/io/tarnivox/Tarnivox/Intents";
  static constexpr const char* interfaceName = "io.tarnivox.Tarnivox.Intents";

  // `gallery`: the widgets show the gallery's preview and the controls their preview values.
  WidgetHost(SnapshotProvider provider, ControlConfiguration configuration, bool gallery,
             QDBusConnection bus, QObject* parent = nullptr);

  const SnapshotEntry& brightnessEntry() const { return brightness_; }
  const SnapshotEntry& presetsEntry() const { return presets_; }
  const std::vector<ControlState>& controls() const { return controls_; }
  const ControlConfiguration& configuration() const { return configuration_; }
  const std::filesystem::path& snapshotFile() const { return provider_.file; }
  // The last bus error's message, as the application wrote it; empty after a reload.
  const QString& status() const { return status_; }
  int timelineReloads() const { return timelineReloads_; }
  int controlReloads() const { return controlReloads_; }

  // Both timelines and every control's value.
  void reload();
  // Sets up the two configurable controls (kept for the run) and reads the controls anew.
  void configure(ControlConfiguration configuration);
  // A widget's button (a step button or a preset tile).
  void perform(const WidgetIntent& intent);
  // A control; a toggle switches to the other state.
  void press(ControlKind kind);

 signals:
  void changed();

 private slots:
  void onWidgetsReload();

 private:
  void send(const WidgetIntent& intent, bool toggle);
  void reloadTimelines();
  void reloadControls();

  SnapshotProvider provider_;
  ControlConfiguration configuration_;
  bool gallery_;
  QDBusConnection bus_;
  SnapshotEntry brightness_;
  SnapshotEntry presets_;
  std::vector<ControlState> controls_;
  QString status_;
  int timelineReloads_ = 0;
  int controlReloads_ = 0;
};

}  // namespace tarnivox
