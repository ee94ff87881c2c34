#pragma once
// The brightness control of one display: a capsule slider bound to the brightness model,
// with a caption that names the control and shows the level, or says that the display has
// no brightness control.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"

class QLabel;

namespace tarnivox {

class BrightnessModel;
class CapsuleSlider;
class NumericText;

class BrightnessSlider : public QWidget {
  Q_OBJECT

 public:
  BrightnessSlider(DisplayID display, BrightnessModel& model, bool showsCaption, QWidget* parent = nullptr);

  CapsuleSlider* slider() const { return slider_; }
  // The caption's text as shown, for tests; empty while the caption is hidden.
  QString captionText() const;

  static constexpr double sliderHeight = 30;

 private:
  void reflectModel();

  DisplayID display_;
  BrightnessModel& model_;
  bool showsCaption_;
  CapsuleSlider* slider_;
  QWidget* caption_;
  QLabel* title_;
  NumericText* percent_;
};

}  // namespace tarnivox
