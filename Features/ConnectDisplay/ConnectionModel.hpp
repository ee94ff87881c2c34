#pragma once
// Turns displays off and on in software: a display turned off here goes dark and leaves the
// arrangement as if its cable had been pulled, and can be turned on again at any time. The list
// of displays turned off is kept under "softDisconnected", so that a crash or a forced quit
// never leaves one dark for good: the next run turns them on at its first display change.
// Turning off the main display from a control waits 15 s for the user to keep it, else it comes
// back. Built-in auto-off turns the built-in panel off while an external display stands on its
// own, and on again once none has been on for a grace period.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Common/Date.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Connection/BuiltInAutoOff.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/Time/ConfirmCountdown.hpp"

namespace tarnivox {

class ConnectionModel : public QObject {
  Q_OBJECT

 public:
  static constexpr char savedKey[] = "softDisconnected";
  static constexpr char autoOffKey[] = "autoOffBuiltIn";
  // Seconds the user has to keep a main display turned off.
  static constexpr int confirmSeconds = 15;
  static constexpr char disconnectFailedText[] = "Не удалось отключить экран";
  static constexpr char reconnectFailedText[] =
      "Не удалось подключить. Если экран отсоединили, просто подключите кабель снова";

  // One display turned off here.
  struct Disconnected {
    DisplayID id = 0;
    std::string name;
    std::string hardwareKey;  // recognises the display when it comes back under another id
    Date since;
    Json toJson() const;
    static Disconnected fromJson(const Json& value);
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
  };

  // The running countdown of a main display turned off.
  struct Pending {
    DisplayID display = 0;
    int secondsLeft = 0;
    friend bool operator==(const Pending&, const Pending&) = default;
  };

  ConnectionModel(DisplayConnectionService& service, SettingsStore& defaults, Clock& clock, QObject* parent = nullptr);

  bool isSupported() const { return service_.isSupported(); }
  // Never the last online display.
  bool canDisconnect(DisplayID display) const;
  bool canBringBackOthers() const;
  // The auto-off switch is offered only with a built-in panel, present or held off here.
  bool hasBuiltIn() const;

  const std::vector<Disconnected>& disconnected() const { return disconnected_; }
  const std::optional<Pending>& pending() const { return pending_; }
  const std::map<DisplayID, QString>& errors() const { return errors_; }
  bool autoOffBuiltIn() const { return autoOffBuiltIn_; }
  // Stores the setting and applies it at once.
  void setAutoOffBuiltIn(bool on);

  // The display-change entry: the online displays that are not virtual.
  void displaysChanged(const std::vector<DisplayPlacement>& physical);
  // The bookkeeping of a display change.
  void displaysChanged(const std::vector<DisplayID>& online, const std::function<std::string(DisplayID)>& hardwareKey);

  // With `confirmsMain`, turning off the main display starts the countdown.
  void disconnect(DisplayID display, const std::string& name, const std::string& hardwareKey, bool confirmsMain);
  void reconnect(DisplayID display);
  // The display stays off; the countdown ends.
  void keep();
  // Every other online display goes off.
  void keepOnly(DisplayID display);
  // Those that keepOnly turned off come back.
  void bringBackOthers();
  // Quit: every display turned off here comes back.
  void reconnectAll();

 signals:
  void disconnectedChanged();
  void pendingChanged();
  void errorsChanged();
  // What canDisconnect, canBringBackOthers and hasBuiltIn read.
  void availabilityChanged();
  void autoOffBuiltInChanged();

 private:
  void recover(const std::set<std::string>& onlineKeys);
  void save();
  void applyAutoOff();
  void setPending(std::optional<Pending> pending);
  void setError(DisplayID display, std::optional<QString> text);
  void setDisconnected(std::vector<Disconnected> list);
  void setOnline(std::vector<DisplayID> online);
  bool isDisconnected(DisplayID display) const;

  DisplayConnectionService& service_;
  SettingsStore& defaults_;
  Clock& clock_;
  std::vector<Disconnected> disconnected_;
  std::optional<Pending> pending_;
  std::map<DisplayID, QString> errors_;
  std::vector<DisplayID> online_;
  std::vector<DisplayPlacement> physical_;
  std::vector<DisplayID> othersOff_;
  bool autoOffBuiltIn_ = false;
  BuiltInAutoOff autoOff_;
  Timer autoOffRecheck_;
  ConfirmCountdown countdown_;
  bool needsRecovery_ = false;
  Logger log_{"Connection"};
};

}  // namespace tarnivox
