#pragma once
// The one way a view hides itself while its model offers nothing to show, and comes back.
//
// A widget without a parent that is shown becomes a window of its own, so a view never calls
// setVisible on itself: it offers its state here. Hiding is always safe and happens at once.
// Coming back shows the view again only where that opens no window: when it sits in a parent,
// or when its owner had put it on the screen as a window before it was hidden. A view offered
// again while it still has no parent returns to the state of a new widget, so it appears
// with the parent it is placed in. A view hidden by someone else is never shown from here.
//
// The parts inside a view, already placed in its layout, are shown and hidden with setVisible.

class QWidget;

namespace tarnivox {

class SelfHiding {
 public:
  explicit SelfHiding(QWidget& view) : view_(view) {}

  void offer(bool offered);
  // Whether the view is hidden from here.
  bool isHiding() const { return hidden_; }

 private:
  QWidget& view_;
  bool hidden_ = false;
  bool wasShownAlone_ = false;  // a window of its owner's when it was hidden
};

}  // namespace tarnivox
