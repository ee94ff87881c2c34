#pragma once
// Rotates displays that allow it. A rotation chosen in the picker waits 15 s for the user to
// keep it, else the rotation before it comes back (also at quit); a rotation by command stays
// at once. Until the user keeps it, a rotation (and its going back) is held for this session only
// where the system can hold one so, and keeping it keeps it there too.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QObject>
#include <QString>

#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/Time/ConfirmCountdown.hpp"

namespace tarnivox {

class RotationModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int confirmSeconds = 15;
  static constexpr char failedText[] = "Не удалось повернуть экран";

  struct Pending {
    DisplayID display = 0;
    std::int64_t previous = 0;  // degrees to go back to
    int secondsLeft = 0;
    friend bool operator==(const Pending&, const Pending&) = default;
  };

  RotationModel(DisplayRotationService& service, Clock& clock, QObject* parent = nullptr);

  // Told after every rotation or revert that took effect.
  std::function<void()> onApplied;

  void displaysChanged(const std::vector<DisplayID>& online);
  bool isSupported(DisplayID display) const { return supported_.contains(display); }
  // 0 when none is known.
  std::int64_t rotation(DisplayID display) const;
  // Unconfirmed, the rotation waits for keep().
  void rotate(DisplayID display, std::int64_t degrees, bool confirmed);
  void keep();
  void revert();

  const std::optional<Pending>& pending() const { return pending_; }
  const std::map<DisplayID, QString>& errors() const { return errors_; }

 signals:
  void pendingChanged();
  void errorsChanged();
  void rotationsChanged();

 private:
  void stopCountdown();
  void setPending(std::optional<Pending> pending);
  void setError(DisplayID display, std::optional<QString> text);
  void setRotation(DisplayID display, std::int64_t degrees);

  DisplayRotationService& service_;
  std::optional<Pending> pending_;
  std::map<DisplayID, QString> errors_;
  std::set<DisplayID> supported_;
  std::map<DisplayID, std::int64_t> rotations_;
  ConfirmCountdown countdown_;
  Logger log_{"Rotation"};
};

}  // namespace tarnivox
