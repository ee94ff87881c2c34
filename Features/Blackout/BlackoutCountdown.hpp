#pragma once
// The line that warns that one display is about to go black: the seconds left, counting down,
// what a blackout is, and a button that cancels it. It shows only while the display's own
// countdown runs, keeps nothing of its own, and shows nothing without a blackout model.

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"

class QLabel;

namespace tarnivox {

class BlackoutModel;
class CountdownLine;
class NumericText;
class PanelChip;

class BlackoutCountdown : public QWidget {
  Q_OBJECT

 public:
  BlackoutCountdown(DisplayID display, BlackoutModel* model, QWidget* parent = nullptr);

  // Whether the warning is shown (the display's countdown runs).
  bool isShowingCountdown() const;
  // The warning as one sentence, as assistive technologies read it; empty while hidden.
  QString warningText() const;
  NumericText* seconds() const;
  PanelChip* cancelButton() const { return cancel_; }

  static constexpr int spacing = 8;
  static constexpr int lineSpacing = 2;

 private:
  void reflectModel();

  DisplayID display_;
  QPointer<BlackoutModel> model_;
  QWidget* content_ = nullptr;
  CountdownLine* warning_ = nullptr;
  PanelChip* cancel_ = nullptr;
};

}  // namespace tarnivox
