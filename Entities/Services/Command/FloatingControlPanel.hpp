#pragma once
// The floating control panel, shown where the status item cannot show the panel from the menu bar.

namespace tarnivox {

class FloatingControlPanel {
 public:
  virtual ~FloatingControlPanel() = default;

  virtual bool isVisible() const = 0;
  // At the top right of the visible frame of the screen under the pointer.
  virtual void show() = 0;
  virtual void close() = 0;
};

}  // namespace tarnivox
