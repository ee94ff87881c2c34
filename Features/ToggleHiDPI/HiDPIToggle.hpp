#pragma once
// The "HiDPI" chip of a display card: turns HiDPI through a virtual backing on or off. It is
// selected while HiDPI is on; while a switch runs it shows a turning spinner in place of its
// label and takes no presses. It shows nothing without a model or while the model does not
// offer the switch for the display.

#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class HiDPIModel;
class PanelChip;
class WorkingSpinner;

class HiDPIToggle : public QWidget {
  Q_OBJECT

 public:
  HiDPIToggle(HiDPIModel* model, Display display, std::vector<ResolutionGroup> groups, QWidget* parent = nullptr);

  // The card's display again, with its groups, when either changes.
  void setDisplay(Display display, std::vector<ResolutionGroup> groups);

  PanelChip* chip() const { return chip_; }
  WorkingSpinner* spinner() const { return spinner_; }
  bool isWorking() const { return working_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void reflectModel();
  void press();
  void setWorking(bool working);
  void placeSpinner();
  static QCoro::Task<> toggle(QPointer<HiDPIToggle> self, HiDPIModel* model, bool on, Display display);

  HiDPIModel* model_;
  Display display_;
  std::vector<ResolutionGroup> groups_;
  PanelChip* chip_;
  WorkingSpinner* spinner_;
  bool working_ = false;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
