/*
 * Lays the footer's buttons in one row, split by a stretch, with the step dots outside the layout.
 * The dots are given the whole rectangle by hand on each resize, so their centre does not depend
 * on which buttons are shown.
 */
#include "Shared/Controls/StepFooter.hpp"

#include <QHBoxLayout>

#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {

StepFooter::StepFooter(int steps, StepDots::Look look, Motion motion, const QString& finishTitle, QWidget* parent)
    : QWidget(parent),
      skip_(new PanelChip(QStringLiteral("Пропустить"), PanelChip::Kind::plain, this)),
      back_(new PanelChip(QStringLiteral("Назад"), PanelChip::Kind::plain, this)),
      more_(new PanelChip(QStringLiteral("Подробнее"), PanelChip::Kind::plain, this)),
      next_(new PanelChip(QStringLiteral("Дальше"), PanelChip::Kind::selected, this)),
      finish_(new PanelChip(finishTitle, PanelChip::Kind::selected, this)),
      dots_(new StepDots(steps, look, motion, this)) {
  skip_->hide();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(skip_);
  row->addWidget(back_);
  row->addWidget(more_);
  row->addStretch(1);
  row->addWidget(next_);
  row->addWidget(finish_);
}

void StepFooter::moveBackBesideNext() {
  auto* row = static_cast<QHBoxLayout*>(layout());
  // Removed first, so that the index of `next_` is counted without it: "Дальше" moves from 4 to 3,
  // and inserting at 3 puts "Назад" after the stretch, right before it.
  row->removeWidget(back_);
  row->insertWidget(row->indexOf(next_), back_);
}

void StepFooter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The dots lie over the whole row, centred, under the buttons.
  dots_->setGeometry(rect());
  // The dots are created last and would otherwise lie above the buttons.
  dots_->lower();
}

}  // namespace tarnivox
