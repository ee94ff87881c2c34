#pragma once
// The user maximum of one display's extra brightness while it is on: a tune slider over the
// range the maximum may take, and a reset chip while a user maximum is set. Absent (hidden, so
// it takes no room) while extra brightness is off and for a display whose range has no span.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class PanelChip;
class TransitionBox;
class TuneSlider;
class XDRBoostModel;

class XDRBoostMaxRow : public QWidget {
  Q_OBJECT

 public:
  XDRBoostMaxRow(DisplayID display, XDRBoostModel& model, QWidget* parent = nullptr);

  TransitionBox* box() const { return box_; }
  TuneSlider* slider() const { return slider_; }
  PanelChip* resetChip() const { return reset_; }

  static constexpr double step = 0.01;
  static constexpr int spacing = 8;

 private:
  void reflectModel();

  DisplayID display_;
  XDRBoostModel& model_;
  TransitionBox* box_;
  TuneSlider* slider_;
  PanelChip* reset_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
