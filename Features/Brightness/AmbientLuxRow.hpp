#pragma once
// One caption line on a display's page with the live reading, in lux, of the ambient-light
// sensor that belongs to the display. It reads once a second while it is shown and hides
// itself while the display has no sensor of its own.

#include <optional>
#include <string>

#include <QLocale>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class BrightnessSyncModel;

class AmbientLuxRow : public QWidget {
  Q_OBJECT

 public:
  AmbientLuxRow(DisplayID display, BrightnessSyncModel& model, Clock& clock, QWidget* parent = nullptr);

  std::optional<double> lux() const { return lux_; }
  // The reading as shown: the lux with its unit, or a dash before the first reading.
  QString readingText() const;
  // Lux in the locale's own unit: "лк" in Russian, "lx" elsewhere.
  static QString luxUnit(const QLocale& locale);
  bool isReading() const { return static_cast<bool>(poll_); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr double symbolPoints = 12;
  static constexpr double symbolGap = 4;
  static constexpr Duration interval = std::chrono::seconds(1);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void reflectSensors();
  void startReading();
  void read();

  DisplayID display_;
  BrightnessSyncModel& model_;
  Clock& clock_;
  std::optional<std::string> sensorID_;  // the display's own sensor, when listed
  std::optional<double> lux_;
  SelfHiding hiding_{*this};
  Timer firstRead_;
  Timer poll_;
};

}  // namespace tarnivox
