#pragma once
// The chip of a display card that switches the monitor's input from a menu. Absent without a
// model, without a state for the display, or while the monitor lists no more than one input.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class InputSwitcher;
class MonitorControlsModel;
class PanelChip;

class MonitorInputChip : public QWidget {
  Q_OBJECT

 public:
  MonitorInputChip(DisplayID display, MonitorControlsModel* model, QWidget* parent = nullptr);

  PanelChip* chip() const { return chip_; }
  InputSwitcher* switcher() const { return switcher_; }

 private:
  void sync();

  DisplayID display_;
  MonitorControlsModel* model_;
  PanelChip* chip_ = nullptr;
  InputSwitcher* switcher_ = nullptr;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
