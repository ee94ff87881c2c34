#pragma once
// The reference mode of one display on the display page: a divider, the title with a menu of
// the display's reference modes, a caption, and the warning while the system refused the last
// switch. Shows nothing for a display without reference modes. Reads the active mode afresh
// when it is built and when it is given another display.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QComboBox;

namespace tarnivox {

class ReferenceModeModel;
class SymbolCaption;

class ReferenceModePicker : public QWidget {
  Q_OBJECT

 public:
  ReferenceModePicker(DisplayID display, ReferenceModeModel& model, QWidget* parent = nullptr);

  void setDisplay(DisplayID display);

  QComboBox* menu() const { return menu_; }
  // Shown only while the display's last switch stands refused.
  SymbolCaption* warning() const { return warning_; }

  static constexpr int spacing = 8;
  static constexpr int titleGap = 12;

 private:
  void reflectModel();

  DisplayID display_;
  ReferenceModeModel& model_;
  QComboBox* menu_;
  SymbolCaption* warning_;
  bool reflecting_ = false;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
