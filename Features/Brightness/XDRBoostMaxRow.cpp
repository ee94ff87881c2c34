/*
 * Lets the user move or reset the upper end of one display's extra brightness. Slider edits and
 * the reset chip call the model, and its signals bring the outcome back through reflectModel. The
 * controls sit in a TransitionBox, and its wentOut signal leads to reflectModel too.
 */
#include "Features/Brightness/XDRBoostMaxRow.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Shared/Controls/TransitionBox.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/Brightness/XDRBoostRow.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

XDRBoostMaxRow::XDRBoostMaxRow(DisplayID display, XDRBoostModel& model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  slider_ = new TuneSlider(QStringLiteral("Максимум"), 1, 1, std::nullopt, step,
                           TuneSlider::Track::fill(Panel::orange()));
  // The row is shown only while boost is on, and then setMaxFactor also moves the factor to the
  // new maximum, so a drag is visible on the display at once.
  connect(slider_, &SliderBase::edited, this, [this](double value) { model_.setMaxFactor(value, display_); });

  reset_ = new PanelChip(QString(), PanelChip::Kind::plain);
  reset_->setSymbol(QStringLiteral("arrow.counterclockwise"));
  reset_->setAccessibleName(QStringLiteral("Сбросить"));
  connect(reset_, &QAbstractButton::clicked, this, [this] { model_.resetMaxFactor(display_); });

  auto* content = new QWidget;
  content->setToolTip(
      QStringLiteral("Где заканчивается экстра-яркость: ниже — если белое выгорает, выше — для очков и экранов без HDR"));
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(spacing);
  row->addWidget(slider_, 1, Qt::AlignBottom);
  row->addWidget(reset_, 0, Qt::AlignBottom);
  box_ = new TransitionBox(content, false, XDRBoostRow::transition(), false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(box_);

  // When the box is told to hide it may still be present, so this second pass is what lets the
  // whole row hide once it has gone out.
  connect(box_, &TransitionBox::wentOut, this, &XDRBoostMaxRow::reflectModel);
  for (auto changed : {&XDRBoostModel::headroomsChanged, &XDRBoostModel::enabledChanged,
                       &XDRBoostModel::factorsChanged})
    connect(&model_, changed, this, &XDRBoostMaxRow::reflectModel);
  reflectModel();
}

void XDRBoostMaxRow::reflectModel() {
  const auto range = model_.maxFactorRange(display_);
  // A display without a headroom has the range 1...1, which fails the second test.
  const bool shown = model_.isEnabled(display_) && range.lowerBound < range.upperBound;
  box_->setShown(shown);
  // Nothing drawn: no room taken in the container either, once the box has gone out.
  hiding_.offer(box_->isPresent());
  // On the way out the controls keep their last range, value and readout.
  if (!shown) return;
  const double current = model_.maxFactor(display_);
  slider_->setRange(range.lowerBound, range.upperBound);
  slider_->setValue(current);
  slider_->setReadout(percentText(current));
  reset_->setVisible(model_.hasCustomMax(display_));
}

}  // namespace tarnivox
