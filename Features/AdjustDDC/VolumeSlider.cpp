/*
 * Shows one display's volume as a slider with a percentage and passes the user's edits to the
 * model. Data goes round in a loop: an edit calls setVolume, and controlsChanged brings the
 * model's value back through sync(), which sets the slider, the speaker symbol and the readout
 * together.
 */
#include "Features/AdjustDDC/VolumeSlider.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

const QString kSpeaker = QStringLiteral("speaker.wave.2.fill");
const QString kMuted = QStringLiteral("speaker.slash.fill");

}  // namespace

VolumeSlider::VolumeSlider(DisplayID display, DDCControlsModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  // Without a model no child widgets or connections exist, so slider() and readout() return null
  // and sync() is never reached.
  if (!model_) {
    hiding_.offer(false);
    return;
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  slider_ = new CapsuleSlider(0, 1, kSpeaker, Panel::sliderFill(), sliderHeight, this);
  slider_->setAccessibleName(QStringLiteral("Громкость"));
  column->addWidget(slider_);
  auto* caption = new QHBoxLayout;
  caption->setContentsMargins(2, 0, 2, 0);
  auto* title = new QLabel(QStringLiteral("Громкость"), this);
  Panel::styleAsCaption(*title);
  readout_ = new NumericText(this);  // the percentage rolls to each new level
  Panel::styleAsCaption(*readout_);
  caption->addWidget(title);
  caption->addStretch(1);
  caption->addWidget(readout_);
  column->addLayout(caption);
  connect(slider_, &CapsuleSlider::edited, this,
          [this](double level) { model_->setVolume(static_cast<float>(level), display_); });
  connect(model_, &DDCControlsModel::controlsChanged, this, &VolumeSlider::sync);
  sync();
}

// The slider is null when the widget was made without a model; the symbol is then an empty string.
QString VolumeSlider::symbol() const { return slider_ ? slider_->systemImage() : QString(); }

void VolumeSlider::sync() {
  const auto it = model_->controls().find(display_);
  // Tests whether a volume is present, not its size, so a volume of 0 still shows the slider at
  // its low end.
  const bool shown = it != model_->controls().end() && it->second.volume;
  hiding_.offer(shown);
  if (!shown) return;
  const auto& controls = it->second;
  slider_->setValue(*controls.volume);
  slider_->setSystemImage(controls.isMuted == true ? kMuted : kSpeaker);
  readout_->setText(percentText(*controls.volume), *controls.volume);
}

}  // namespace tarnivox
