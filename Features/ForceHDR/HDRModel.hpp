#pragma once
// Switches HDR on and off, and makes sure HDR this application switched on does not outlive
// it: each display whose HDR it turned on from off is remembered under "forcedHDR" and turned
// off again at quit, or at the first display change of the next run when a run ended without.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class HDRModel : public QObject {
  Q_OBJECT

 public:
  static constexpr char savedKey[] = "forcedHDR";
  static constexpr char failedText[] = "Не удалось переключить HDR";

  // A display whose HDR this application switched on.
  struct Forced {
    DisplayID id = 0;
    std::string hardwareKey;  // empty when none was known
    Json toJson() const;
    static Forced fromJson(const Json& value);
    friend bool operator==(const Forced&, const Forced&) = default;
  };

  HDRModel(HDRModeService& service, SettingsStore& defaults, QObject* parent = nullptr);

  bool isSupported(DisplayID display) const { return supported_.contains(display); }
  bool isOn(DisplayID display) const { return enabled_.contains(display); }
  const std::map<DisplayID, QString>& errors() const { return errors_; }
  const std::vector<Forced>& forced() const { return forced_; }
  // Left by a previous run, waiting for their displays to come online.
  const std::vector<Forced>& leftOver() const { return leftOver_; }

  void set(bool on, DisplayID display);
  // Also with an empty list when no display is online.
  void displaysChanged(const std::vector<DisplayID>& online, const std::function<std::string(DisplayID)>& hardwareKey);
  // Quit: HDR goes off where this application turned it on.
  void turnOffForced();

 signals:
  void errorsChanged();
  void stateChanged();

 private:
  bool turnOff(DisplayID display);
  void repoint(std::vector<Forced>& records, const std::vector<DisplayID>& online);
  void save();
  void setEnabled(std::set<DisplayID> enabled);

  HDRModeService& service_;
  SettingsStore& defaults_;
  std::map<DisplayID, QString> errors_;
  std::set<DisplayID> supported_;
  std::set<DisplayID> enabled_;
  std::vector<Forced> forced_;
  std::map<DisplayID, std::string> keys_;
  // Records a previous run left whose display has not been online since this run started:
  // each is handled when its display first is. Stored after `forced_`.
  std::vector<Forced> leftOver_;
  bool needsRecovery_ = false;
  Logger log_{"HDR"};
};

}  // namespace tarnivox
