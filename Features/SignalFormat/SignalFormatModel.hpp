#pragma once
// The colour format of the signal each display receives, and its underscan. A colour-format
// change is applied at once and then waits 15 s for the user to keep it; otherwise the mode in
// use before it comes back by itself (also at quit). Underscan changes need no confirmation.
// Nothing is stored.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/Time/ConfirmCountdown.hpp"
#include "Entities/SignalFormat/DisplayColorMode.hpp"
#include "Entities/SignalFormat/Underscan.hpp"

namespace tarnivox {

class SignalFormatModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int confirmSeconds = 15;
  static constexpr char failedText[] = "Не удалось переключить формат сигнала";

  // The colour-mode change that waits for the user.
  struct Pending {
    DisplayID display = 0;    // follows the display when it comes back under another id
    std::string hardwareKey;  // empty when none was known
    DisplayColorMode previous;
    int secondsLeft = 0;
    friend bool operator==(const Pending&, const Pending&) = default;
  };

  SignalFormatModel(SignalFormatService& service, Clock& clock, QObject* parent = nullptr);

  // Told after every colour-mode change or revert that took effect.
  std::function<void()> onApplied;

  std::optional<DisplayColorMode> colorMode(DisplayID display) const;
  // In preference order; empty unless the display offers two modes or more.
  std::vector<DisplayColorMode> colorModes(DisplayID display) const;
  std::optional<DisplayColorMode> recommended(DisplayID display) const;
  std::optional<Underscan> underscan(DisplayID display) const;
  const std::optional<Pending>& pending() const { return pending_; }
  const std::map<DisplayID, QString>& errors() const { return errors_; }

  void select(const DisplayColorMode& mode, DisplayID display);
  void keep();
  void revert();
  void setUnderscan(double value, DisplayID display);
  void displaysChanged(const std::vector<DisplayID>& online, const std::function<std::string(DisplayID)>& hardwareKey);

 signals:
  void pendingChanged();
  void errorsChanged();
  void modesChanged();
  void underscansChanged();

 private:
  void stopCountdown();
  void setPending(std::optional<Pending> pending);
  void setError(DisplayID display, std::optional<QString> text);
  void setCurrent(DisplayID display, const DisplayColorMode& mode);

  SignalFormatService& service_;
  std::optional<Pending> pending_;
  std::map<DisplayID, QString> errors_;
  std::map<DisplayID, std::vector<DisplayColorMode>> modes_;
  std::map<DisplayID, DisplayColorMode> current_;
  std::map<DisplayID, Underscan> underscans_;
  std::map<DisplayID, std::string> keys_;
  ConfirmCountdown countdown_;
  Logger log_{"SignalFormat"};
};

}  // namespace tarnivox
