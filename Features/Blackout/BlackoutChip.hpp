#pragma once
// The icon-only chip that blacks one display out after the warning countdown, cancels the
// countdown, or brings the display back. It keeps nothing of its own and follows the blackout
// model; without a model it shows nothing.

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class BlackoutModel;
class PanelChip;

class BlackoutChip : public QWidget {
  Q_OBJECT

 public:
  BlackoutChip(DisplayID display, BlackoutModel* model, QWidget* parent = nullptr);

  // The chip itself; none without a model.
  PanelChip* chip() const { return chip_; }

  static constexpr const char* symbol = "tv.inset.filled";

 private:
  void reflectModel();

  DisplayID display_;
  QPointer<BlackoutModel> model_;
  PanelChip* chip_ = nullptr;
};

}  // namespace tarnivox
