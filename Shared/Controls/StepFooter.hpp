#pragma once
// The footer of a stepped explanation: "Назад" and "Подробнее" at the leading end, "Дальше" and
// the last step's own button at the trailing end, and the step dots over the middle of the row.
// Its owner connects the buttons and shows the ones that fit the step. "Пропустить", first at
// the leading end, is hidden until its owner shows it; an owner may move "Назад" to the
// trailing end, beside "Дальше".

#include <QString>
#include <QWidget>

#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/StepDots.hpp"

namespace tarnivox {

class PanelChip;

class StepFooter : public QWidget {
  Q_OBJECT

 public:
  StepFooter(int steps, StepDots::Look look, Motion motion, const QString& finishTitle, QWidget* parent = nullptr);

  PanelChip* skip() const { return skip_; }
  PanelChip* back() const { return back_; }
  void moveBackBesideNext();
  PanelChip* more() const { return more_; }
  PanelChip* next() const { return next_; }
  PanelChip* finish() const { return finish_; }
  StepDots& dots() const { return *dots_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PanelChip* skip_;
  PanelChip* back_;
  PanelChip* more_;
  PanelChip* next_;
  PanelChip* finish_;
  StepDots* dots_;
};

}  // namespace tarnivox
