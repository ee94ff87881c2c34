#pragma once
// What the short stepped explanations that open in a popover share (the studio's help, the first
// run of virtual screens): the popover's margin, the paragraph size, the drawings' rounded card,
// the step dots and the page change, and a footer whose "Назад", "Подробнее" and "Дальше" are
// wired to their owner.

#include <functional>

#include <QString>
#include <QWidget>

#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/StepDots.hpp"

class QBoxLayout;

namespace tarnivox {

class StepFooter;

namespace PopoverSteps {

inline constexpr int margin = 16;
inline constexpr double artRadius = 16;
inline constexpr double paragraphPoints = 12.5;
StepDots::Look dotLook();
Motion pageMotion();

// Whether the pages move when they change: the owner animates and reduced motion is off.
bool moves(bool animates);

// A footer for `steps` pages that ends in `finishTitle`, added at the end of `column`: "Назад"
// and "Дальше" call `go` with -1 and 1, "Подробнее" runs `onMore` when there is one.
StepFooter* addFooter(QWidget& owner, QBoxLayout& column, int steps, const QString& finishTitle,
                      std::function<void(int)> go, std::function<void()> onMore);

}  // namespace PopoverSteps

// The panel's card colour in a rounded rectangle behind the card's children.
class StepCard : public QWidget {
  Q_OBJECT

 public:
  explicit StepCard(double radius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double radius_;
};

}  // namespace tarnivox
