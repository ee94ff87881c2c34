#include "Shared/Controls/RowSwitch.hpp"

namespace tarnivox {

RowSwitch::RowSwitch(const QString& title, std::function<void(bool)> write, QWidget* parent)
    : PanelSwitch(title, QSizeF(trackWidth, trackHeight), parent) {
  // Only a click writes: `clicked` is not emitted when the page shows a value.
  connect(this, &QAbstractButton::clicked, this, [write = std::move(write)](bool isOn) {
    if (write) write(isOn);
  });
}

void RowSwitch::setOn(bool isOn) { setChecked(isOn); }

}  // namespace tarnivox
