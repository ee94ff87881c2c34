/*
 * Supplies the look, motion and footer wiring that stepped popovers have in common, and a widget
 * that paints a rounded card behind its children. The footer reports a direction through the
 * caller's callback and this code keeps no page number, so the owner must track the page and its
 * limits itself.
 */
#include "Shared/Controls/PopoverSteps.hpp"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/StepFooter.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace PopoverSteps {

StepDots::Look dotLook() { return {16, 6, 6}; }

Motion pageMotion() { return Motion::spring(0.35, 0.85); }

bool moves(bool animates) { return animates && !AnimationDriver::shared().reducedMotion(); }

// The owner is the context of each connection, so the callbacks stop with it. `go` is copied into
// two of them and called unchecked, so it must hold a function.
StepFooter* addFooter(QWidget& owner, QBoxLayout& column, int steps, const QString& finishTitle,
                      std::function<void(int)> go, std::function<void()> onMore) {
  auto* footer = new StepFooter(steps, dotLook(), pageMotion(), finishTitle, &owner);
  column.addWidget(footer);
  QObject::connect(footer->back(), &QAbstractButton::clicked, &owner, [go] { go(-1); });
  // `onMore` may be empty: calling an empty std::function would throw, so the click then does
  // nothing.
  QObject::connect(footer->more(), &QAbstractButton::clicked, &owner, [onMore = std::move(onMore)] {
    if (onMore) onMore();
  });
  QObject::connect(footer->next(), &QAbstractButton::clicked, &owner, [go] { go(1); });
  return footer;
}

}  // namespace PopoverSteps

StepCard::StepCard(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void StepCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.fillPath(shape, Panel::card.resolved(palette()));
}

}  // namespace tarnivox
