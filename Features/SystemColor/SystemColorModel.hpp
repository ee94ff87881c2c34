#pragma once
// Night Shift (with its warmth and schedule), True Tone and grayscale, mirrored from the system
// and switched on request. A setting this system does not offer is absent. Warmth changes are
// sent at most once every 16 ms, always the newest value.

#include <optional>

#include <QObject>

#include "Entities/ColorAdjust/NightShiftState.hpp"
#include "Entities/Panel/PanelWidget.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class SystemColorModel : public QObject {
  Q_OBJECT

 public:
  // Reads the system's state at once.
  SystemColorModel(SystemColorService& service, Clock& clock, QObject* parent = nullptr);

  const std::optional<NightShiftState>& nightShift() const { return nightShift_; }
  std::optional<bool> trueTone() const { return trueTone_; }
  std::optional<bool> grayscale() const { return grayscale_; }
  // Whether the last switch or warmth change was refused.
  bool failed() const { return failed_; }

  // Reads the three settings again.
  void refresh();
  // Each asks the system, flags a refusal and reads the settings again.
  void setNightShift(bool on);
  void setTrueTone(bool on);
  void setGrayscale(bool on);
  // Shown at once; sent to the system 16 ms after the first of a burst, with the newest value.
  // A value that is not finite is ignored.
  void setNightShiftStrength(double strength);

  // At least one of the three settings is offered.
  bool isAvailable() const { return nightShift_ || trueTone_ || grayscale_; }
  // Whether the control panel can show the widget: only the three colour widgets whose setting
  // is offered.
  bool has(PanelWidget widget) const;

  static constexpr Duration strengthDelay = std::chrono::milliseconds(16);

 signals:
  void nightShiftChanged();
  void trueToneChanged();
  void grayscaleChanged();
  void failedChanged();

 private:
  void finish(bool accepted);
  void setFailed(bool failed);
  void sendStrength();

  SystemColorService& service_;
  Clock& clock_;
  std::optional<NightShiftState> nightShift_;
  std::optional<bool> trueTone_;
  std::optional<bool> grayscale_;
  bool failed_ = false;
  Timer pendingStrength_;
};

}  // namespace tarnivox
