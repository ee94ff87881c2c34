#pragma once
// What every slider of ours shares: a value over a closed range that the caller owns, the
// track fraction, the keyboard, and the slider that assistive technologies see.
//
// The caller's binding is two connections: the caller calls setValue() whenever its model
// changes, and listens to `edited`, which fires on every write by the user (a drag step, a
// key, an assistive action), also when the value is the one already shown.

#include <QWidget>

namespace tarnivox {

class SliderBase : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)

 public:
  double value() const { return value_; }
  void setValue(double value);
  double lower() const { return lower_; }
  double upper() const { return upper_; }
  void setRange(double lower, double upper);

  // Where `value` sits on the track: 0...1, and 0 when the range is empty.
  double fraction(double value) const;
  double fraction() const { return fraction(value_); }

  // A write by the user: shows the value and reports it through `edited`.
  void write(double value);
  // The user has finished a change: a drag let go, a reset, an assistive set, an arrow key
  // let go.
  void finishEdit() { editFinished(); }
  // What assistive technologies read as the value; empty gives the number.
  virtual QString valueText() const { return {}; }

 signals:
  void valueChanged(double value);
  void edited(double value);

 protected:
  SliderBase(double lower, double upper, QWidget* parent);
  // Called after the shown value changed, with the value before.
  virtual void valueDidChange(double /*previous*/) {}
  virtual void editFinished() {}
  // Arrow keys move by a tenth of the range, like the assistive increment; letting one go
  // finishes the change.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  double value_ = 0;
  double lower_;
  double upper_;
};

}  // namespace tarnivox
