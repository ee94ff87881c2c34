#pragma once
// A view that hides itself while its model offers nothing to show. It shows itself again
// only when it was the one that hid it, so that a view never becomes a window of its own.

#include <QWidget>

namespace tarnivox {

class SelfHiding {
 public:
  explicit SelfHiding(QWidget& view) : view_(view) {}

  void offer(bool offered) {
    if (!offered) {
      hidden_ = true;
      view_.hide();
    } else if (hidden_) {
      hidden_ = false;
      view_.show();
    }
  }

 private:
  QWidget& view_;
  bool hidden_ = false;
};

}  // namespace tarnivox
