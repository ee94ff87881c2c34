/*
 * Ties one monitor's contrast in the model to a slider in both directions. An edit goes to
 * setContrast(), and controlsChanged runs sync(), which reads the value back and offers the widget
 * for showing or hiding.
 */
#include "Features/AdjustDDC/ContrastSlider.hpp"

#include <QVBoxLayout>

#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

ContrastSlider::ContrastSlider(DisplayID display, DDCControlsModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  // Without a model nothing is built or connected, so slider() stays null and sync(), which
  // dereferences the model, never runs.
  if (!model_) {
    hiding_.offer(false);
    return;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  slider_ = new CapsuleSlider(0, 1, QStringLiteral("circle.lefthalf.filled"), Panel::sliderFill(), sliderHeight, this);
  slider_->setFixedWidth(sliderWidth);
  slider_->setAccessibleName(QStringLiteral("Контраст"));
  layout->addWidget(slider_);
  connect(slider_, &CapsuleSlider::edited, this,
          [this](double level) { model_->setContrast(static_cast<float>(level), display_); });
  connect(model_, &DDCControlsModel::controlsChanged, this, &ContrastSlider::sync);
  sync();
}

void ContrastSlider::sync() {
  const auto it = model_->controls().find(display_);
  const bool shown = it != model_->controls().end() && it->second.contrast;
  hiding_.offer(shown);
  if (shown) slider_->setValue(*it->second.contrast);
}

}  // namespace tarnivox
