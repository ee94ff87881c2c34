#pragma once
// Extra brightness of one display while it is on: the boost slider with its readout and the
// video-mode chip; while it is off after a refusal, the reason. Shown only for a display that
// can take extra brightness, and only while it shows one of the two.

#include <QString>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/XDR/XDRBoostBlock.hpp"
#include "Shared/Controls/SelfHiding.hpp"
#include "Shared/Animation/Motion.hpp"

class QLabel;

namespace tarnivox {

class CapsuleSlider;
class NumericText;
class PanelChip;
class SymbolCaption;
class TransitionBox;
class XDRBoostModel;

class XDRBoostRow : public QWidget {
  Q_OBJECT

 public:
  XDRBoostRow(DisplayID display, XDRBoostModel& model, QWidget* parent = nullptr);

  // What the row says about a refusal.
  static QString message(XDRBoostBlock block);

  TransitionBox* boostBlock() const { return boostBlock_; }
  CapsuleSlider* slider() const { return slider_; }
  NumericText* readout() const { return readout_; }
  PanelChip* videoChip() const { return videoChip_; }
  SymbolCaption* reasonLine() const { return reasonLine_; }

  static constexpr double sliderHeight = 24;
  static constexpr int spacing = 6;
  // What the built-in panel's help text counts in nits from.
  static constexpr double builtInSDRNits = 600;
  // How the pieces come and go: the chip's spring.
  static Motion transition() { return Motion::spring(0.35, 0.75); }

 private:
  void reflectModel();

  DisplayID display_;
  XDRBoostModel& model_;
  TransitionBox* boostBlock_;
  CapsuleSlider* slider_;
  NumericText* readout_;
  PanelChip* videoChip_;
  SymbolCaption* reasonLine_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
