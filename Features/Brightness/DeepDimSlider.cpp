/*
 * Ties a slider and its percent text to one display's depth in DeepDimModel. An edit goes to the
 * model's set, and levelsChanged brings the held depth back through reflectModel, so the widget
 * keeps no depth of its own.
 */
#include "Features/Brightness/DeepDimSlider.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Entities/Brightness/DeepDim.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/SliderCaption.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
const QString title = QStringLiteral("Темнее минимума");
}  // namespace

DeepDimSlider::DeepDimSlider(DisplayID display, std::optional<BrightnessBackend> backend, DeepDimModel& model,
                             QWidget* parent)
    : QWidget(parent), display_(display), backend_(backend), model_(model) {
  slider_ = new CapsuleSlider(0, 1, "moon.fill", Panel::sliderFill(), sliderHeight);
  slider_->setAccessibleName(title);
  connect(slider_, &SliderBase::edited, this, [this](double value) { model_.set(float(value), display_); });

  auto* caption = new SliderCaption(title);
  // Both labels belong to the caption, which becomes a child of this widget when the layout takes
  // it.
  title_ = caption->title();
  percent_ = caption->readout();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(rowSpacing);
  column->addWidget(slider_);
  column->addWidget(caption);

  // The signal names no display, so a change on another display also leads here and this one is
  // read again.
  connect(&model_, &DeepDimModel::levelsChanged, this, &DeepDimSlider::reflectModel);
  // The signal reports changes only, so the starting state is fetched by hand.
  reflectModel();
}

bool DeepDimSlider::isOffered() const {
  return DeepDim::applies(backend_) || model_.level(display_).value() > 0;
}

void DeepDimSlider::reflectModel() {
  const float depth = model_.level(display_).value();
  slider_->setValue(depth);
  percent_->setText(percentText(depth), depth);
  hiding_.offer(isOffered());
}

QString DeepDimSlider::captionText() const { return title_->text() + " " + percent_->text(); }

}  // namespace tarnivox
