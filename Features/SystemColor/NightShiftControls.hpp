#pragma once
// The Night Shift block under a display's colour settings: a switch with the schedule line and,
// while Night Shift is on, the warmth slider. Hidden while the system offers no Night Shift.

#include <QString>
#include <QWidget>

#include "Entities/ColorAdjust/NightShiftState.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class PanelSwitch;
class SymbolCaption;
class SystemColorModel;
class TuneSlider;

class NightShiftControls : public QWidget {
  Q_OBJECT

 public:
  explicit NightShiftControls(SystemColorModel& model, QWidget* parent = nullptr);

  // "По расписанию: с 22:00 до 7:00" and the like.
  static QString scheduleText(const NightShiftState::Schedule& schedule);

  QLabel* scheduleLine() const { return schedule_; }
  PanelSwitch* nightShiftSwitch() const { return switch_; }
  TuneSlider* warmthSlider() const { return warmth_; }
  QLabel* warmthCaption() const { return warmthCaption_; }
  SymbolCaption* failureLine() const { return failure_; }

  static constexpr int spacing = 8;
  static constexpr int minimumGap = 12;  // between the titles and the switch

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reflectModel();

  SystemColorModel& model_;
  QLabel* schedule_;
  PanelSwitch* switch_;
  TuneSlider* warmth_;
  QLabel* warmthCaption_;
  SymbolCaption* failure_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
