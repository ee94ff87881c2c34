#pragma once
// The switch a settings row carries as its accessory, a size up from the panel's mini switch and
// tinted with the accent colour while on. It stands for one Boolean: the page shows the value
// with `setOn` (which writes nothing back) and a click hands the new value to `write`. Its title
// is not drawn (the row's own title shows what it switches) but names it for assistive
// technologies.

#include <functional>

#include "Shared/Controls/PanelSwitch.hpp"

namespace tarnivox {

class RowSwitch : public PanelSwitch {
  Q_OBJECT

 public:
  RowSwitch(const QString& title, std::function<void(bool)> write, QWidget* parent = nullptr);

  void setOn(bool isOn);
  bool isOn() const { return isChecked(); }

  static constexpr double trackWidth = 32;  // the small size
  static constexpr double trackHeight = 18;
};

}  // namespace tarnivox
