#pragma once
// The caption line under a capsule slider: the control's name at the leading edge and its
// value, rolling as it changes, at the trailing edge, both in the caption style.

#include <QWidget>

class QLabel;

namespace tarnivox {

class NumericText;

class SliderCaption : public QWidget {
  Q_OBJECT

 public:
  explicit SliderCaption(const QString& title, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  NumericText* readout() const { return readout_; }

  static constexpr int sidePadding = 2;

 private:
  QLabel* title_;
  NumericText* readout_;
};

}  // namespace tarnivox
