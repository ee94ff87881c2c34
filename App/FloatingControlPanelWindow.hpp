#pragma once
// The control panel in a floating window of its own, for when the status item cannot show it:
// a frameless tool window above the others, pinned by its top-right corner 10 points inside the
// visible frame of the screen under the pointer (the real pointer wherever the platform has
// one), and kept inside the real screen the pointer is on. It grows to the left and downwards as
// its content changes size, and closes when it loses the focus or on Escape. The same window is
// shown again each time. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Command/FloatingControlPanel.hpp"

class QWidget;

namespace tarnivox {

class WindowServer;

class FloatingControlPanelWindow : public FloatingControlPanel {
 public:
  // Takes the content over.
  FloatingControlPanelWindow(QWidget* content, WindowServer& server);
  // The content is made when the panel is first shown, and kept.
  FloatingControlPanelWindow(std::function<QWidget*()> makeContent, WindowServer& server);
  ~FloatingControlPanelWindow() override;
  FloatingControlPanelWindow(const FloatingControlPanelWindow&) = delete;
  FloatingControlPanelWindow& operator=(const FloatingControlPanelWindow&) = delete;

  bool isVisible() const override;
  // Placed on the screen under the pointer (else the main screen), sized to its content, shown
  // in front and given the keyboard. Nothing happens without a screen.
  void show() override;
  void close() override;

  // The window, for tests and for closing it from outside.
  QWidget* panel() const;
  // Absent until first shown when made on demand.
  QWidget* content() const { return content_; }
  // Where its top-right corner is pinned.
  Point anchor() const { return anchor_; }

 private:
  class KeyPanel;
  void pin();
  void take(QWidget* content);

  WindowServer& server_;
  std::function<QWidget*()> makeContent_;
  QWidget* content_ = nullptr;
  std::unique_ptr<KeyPanel> panel_;
  Point anchor_;
  std::optional<Rect> realArea_;  // where the real screen under the pointer lets it lie
};

}  // namespace tarnivox
