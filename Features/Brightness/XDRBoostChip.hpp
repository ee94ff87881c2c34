#pragma once
// The icon-only chip that switches extra brightness of one display on and off; amber while on.
// Shown only for a display that can take extra brightness.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class PanelChip;
class XDRBoostModel;

class XDRBoostChip : public QWidget {
  Q_OBJECT

 public:
  XDRBoostChip(DisplayID display, XDRBoostModel& model, QWidget* parent = nullptr);

  PanelChip* chip() const { return chip_; }

 private:
  void reflectModel();

  DisplayID display_;
  XDRBoostModel& model_;
  PanelChip* chip_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
