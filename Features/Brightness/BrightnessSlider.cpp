/*
 * Binds one display's slider to the brightness model in both directions. An edit goes only to the
 * model; its two signals bring the result back through reflectModel, which redraws the slider and
 * caption from the model's current answers. No level is stored here, so reflectModel can run at
 * any time and any number of times.
 */
#include "Features/Brightness/BrightnessSlider.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/SliderCaption.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

BrightnessSlider::BrightnessSlider(DisplayID display, BrightnessModel& model, bool showsCaption, QWidget* parent)
    : QWidget(parent), display_(display), model_(model), showsCaption_(showsCaption) {
  slider_ = new CapsuleSlider(0, 1, "sun.max.fill", Panel::sliderFill(), sliderHeight);
  slider_->setAccessibleName(QStringLiteral("Яркость"));
  connect(slider_, &SliderBase::edited, this, [this](double value) { model_.set(float(value), display_); });

  auto* caption = new SliderCaption(QString());
  caption_ = caption;
  title_ = caption->title();
  percent_ = caption->readout();

  // Slider and caption were created without a parent; adding them to the layout of this widget
  // makes it their owner.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(slider_);
  column->addWidget(caption_);

  connect(&model_, &BrightnessModel::levelsChanged, this, &BrightnessSlider::reflectModel);
  connect(&model_, &BrightnessModel::backendsChanged, this, &BrightnessSlider::reflectModel);
  // Fills the widgets before the first signal arrives, so it must come after all of them exist.
  reflectModel();
}

void BrightnessSlider::reflectModel() {
  const auto level = model_.level(display_);
  const auto backend = model_.backend(display_);
  // A missing level is drawn as a disabled slider at 0, which keeps it apart from a real level of
  // 0.
  slider_->setValue(level ? level->value() : 0);
  slider_->setEnabled(level.has_value());

  // Without a level the caption says why, unless the display is still being probed.
  const bool probing = backend == BrightnessBackend::pending;
  caption_->setVisible(showsCaption_ || (!level && !probing));
  title_->setText(level || probing ? QStringLiteral("Яркость") : QStringLiteral("Яркость недоступна для этого экрана"));
  percent_->setVisible(level.has_value());
  if (level) percent_->setText(percentText(level->value()), level->value());
}

QString BrightnessSlider::captionText() const {
  // isHidden tells whether the caption was hidden explicitly, so the answer is right even while
  // the window itself is not shown; isVisible would be false then.
  if (caption_->isHidden()) return {};
  return percent_->isHidden() ? title_->text() : title_->text() + " " + percent_->text();
}

}  // namespace tarnivox
