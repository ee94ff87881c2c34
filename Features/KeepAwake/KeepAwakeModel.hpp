#pragma once
// The switch that keeps the machine from idle sleep while an external display is connected
// ("keepAwakeWithExternal"). Idle sleep is prevented exactly while the switch is on and the last
// display report had an external display; nothing is prevented before the first report.

#include <string_view>

#include <QObject>

#include "Entities/Services/Power/SleepPrevention.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class KeepAwakeModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
  Q_PROPERTY(bool hasExternal READ hasExternal NOTIFY hasExternalChanged)

 public:
  static constexpr std::string_view enabledKey = "keepAwakeWithExternal";

  // Reads the switch; does not call the service.
  KeepAwakeModel(SleepPrevention& service, SettingsStore& defaults, QObject* parent = nullptr);

  bool isEnabled() const { return isEnabled_; }
  // Every assignment stores the switch and tells the service again.
  void setEnabled(bool enabled);
  bool hasExternal() const { return hasExternal_; }

  // From the display-change fan-out, and with false at quit, which releases the prevention.
  void displaysChanged(bool hasExternal);

 signals:
  void isEnabledChanged();
  void hasExternalChanged();

 private:
  void apply() { service_.setPreventing(isEnabled_ && hasExternal_); }

  bool isEnabled_ = false;
  bool hasExternal_ = false;
  SleepPrevention& service_;
  SettingsStore& defaults_;
};

}  // namespace tarnivox
