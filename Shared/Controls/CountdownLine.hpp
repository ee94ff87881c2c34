#pragma once
// One line of text with the seconds left in it, where only the number rolls as it changes:
// "Экран погаснет через 3 с". The number is written in the user's locale, shown as it is
// (zero and below included); the whole line is its name for assistive technologies.

#include <QPalette>
#include <QWidget>

class QLabel;

namespace tarnivox {

class NumericText;

class CountdownLine : public QWidget {
  Q_OBJECT

 public:
  // The line reads `before`, the number, then `after`, all in `font` and the palette's `role`.
  CountdownLine(const QString& before, const QString& after, const QFont& font,
                QPalette::ColorRole role = QPalette::WindowText, QWidget* parent = nullptr);

  int seconds() const { return seconds_; }
  void setSeconds(int seconds);
  QString text() const;
  // The rolling number, for its motion and direction.
  NumericText* number() const { return number_; }

 private:
  QString before_;
  QString after_;
  int seconds_ = 0;
  NumericText* number_;
};

}  // namespace tarnivox
