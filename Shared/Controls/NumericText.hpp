#pragma once
// A number as text that rolls to its new value: the old text slides out and the new one in,
// upwards when the value grows and downwards when it falls. Font and colour are the widget's
// own (its font and foreground role), so a caption style applies as to a label.

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class NumericText : public QWidget {
  Q_OBJECT

 public:
  explicit NumericText(QWidget* parent = nullptr);

  QString text() const { return text_; }
  // `value` is what the text shows; it decides which way the text rolls.
  void setText(const QString& text, double value);
  // How the text rolls; a gentle spring unless a view needs its own.
  void setMotion(const Motion& motion) { motion_ = motion; }
  // A countdown rolls downwards at every change, whatever the value.
  void setCountsDown(bool countsDown) { countsDown_ = countsDown; }
  // The whole text's opacity, for a view that fades it together with what it draws itself (a
  // graphics effect here would nest inside that view's own, which Qt does not paint).
  void setOpacity(double opacity);
  double opacity() const { return opacity_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QString previous_;
  double value_ = 0;
  double direction_ = 1;  // 1: the new text comes from below
  bool countsDown_ = false;
  double opacity_ = 1;
  AnimatedValue roll_;    // 0 shows the previous text, 1 the new one
  Motion motion_;
};

}  // namespace tarnivox
