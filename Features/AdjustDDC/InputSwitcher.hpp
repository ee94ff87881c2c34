#pragma once
// A menu of a monitor's inputs behind any button: one checkable item per listed input, in the
// monitor's order, the current one checked (none when the current input is unknown). A choice
// runs the input request rule; the confirmation points at the button.

#include <cstdint>

#include <QObject>

#include "Entities/Display/DisplayID.hpp"

class QAbstractButton;
class QMenu;

namespace tarnivox {

class InputSwitchRequest;
class MonitorControlsModel;

class InputSwitcher : public QObject {
  Q_OBJECT

 public:
  // A click on `label` opens the menu. Owned by the label.
  InputSwitcher(QAbstractButton* label, DisplayID display, MonitorControlsModel& model);

  QMenu* menu() const { return menu_; }
  InputSwitchRequest& request() const { return *request_; }
  // Fills the menu from the model's state; runs before every opening.
  void fill();

 private:
  void open();

  QAbstractButton* label_;
  DisplayID display_;
  MonitorControlsModel& model_;
  QMenu* menu_;
  InputSwitchRequest* request_;
};

}  // namespace tarnivox
