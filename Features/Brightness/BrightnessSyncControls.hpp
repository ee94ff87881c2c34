#pragma once
// The card in which the user puts one display into brightness sync and enters its maximum
// brightness in nits. It keeps nothing of its own: the switch, the value and the source
// readout follow the sync model at every change of its record.

#include <QWidget>

#include "Entities/Display/Display.hpp"

class QLineEdit;

namespace tarnivox {

class BrightnessSyncModel;
class PanelChip;
class TuneGroup;
class TuneSlider;

class BrightnessSyncControls : public QWidget {
  Q_OBJECT

 public:
  BrightnessSyncControls(Display display, BrightnessSyncModel& model, QWidget* parent = nullptr);

  PanelChip* syncSwitch() const { return switch_; }
  TuneSlider* slider() const { return slider_; }
  QLineEdit* field() const { return field_; }

  static constexpr int fieldWidth = 56;
  static constexpr int rowSpacing = 8;

 private:
  void reflectModel();
  void commitField();

  Display display_;
  BrightnessSyncModel& model_;
  PanelChip* switch_;
  TuneSlider* slider_;
  QLineEdit* field_;
};

}  // namespace tarnivox
