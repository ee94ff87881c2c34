/*
 * Builds a row of a title and a readout that starts without text; the owner fills it through
 * readout().
 */
#include "Features/Brightness/SliderCaption.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "Shared/Controls/NumericText.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

SliderCaption::SliderCaption(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(sidePadding, 0, sidePadding, 0);
  title_ = new QLabel(title);
  // Without this, QLabel would guess the format and could render a title containing tags as rich
  // text.
  title_->setTextFormat(Qt::PlainText);
  readout_ = new NumericText;
  for (QWidget* label : std::initializer_list<QWidget*>{title_, readout_}) Panel::styleAsCaption(*label);
  row->addWidget(title_);
  row->addStretch(1);
  row->addWidget(readout_);
}

}  // namespace tarnivox
