/*
 * Builds the row's widgets once and then sets them all from the model in one method, reflectModel.
 * It runs at the end of construction, on each connected model signal, after a chip click and when
 * the boost block reports that it has gone. User input travels the other way: the slider and the
 * chip write to the model, which holds the factor and the mode. The row as a whole offers itself
 * to hiding_ according to what is left to show.
 */
#include "Features/Brightness/XDRBoostRow.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Entities/XDR/XDRBoost.hpp"
#include "Features/Brightness/SliderCaption.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
const QString title = QStringLiteral("Экстра-яркость");

// The amber gradient along whatever it fills.
QBrush amberFill() {
  QLinearGradient gradient = Panel::amber(QRectF(0, 0, 1, 1));
  // The gradient is laid out in a unit square and this mode stretches it over the box of whatever
  // is painted, so one brush fits a fill of any size.
  gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
  return QBrush(gradient);
}
}  // namespace

QString XDRBoostRow::message(XDRBoostBlock block) {
  const std::string_view text = userMessage(block);
  // A string_view need not end in a null character, so the size is passed along with the pointer.
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

XDRBoostRow::XDRBoostRow(DisplayID display, XDRBoostModel& model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  // The range 1 to 1 is only a start: reflectModel sets the real upper end once the boost is on.
  slider_ = new CapsuleSlider(1, 1, QStringLiteral("sun.max.fill"), amberFill(), sliderHeight);
  slider_->setAccessibleName(title);
  connect(slider_, &SliderBase::edited, this, [this](double value) { model_.setFactor(value, display_); });

  auto* caption = new SliderCaption(title);
  readout_ = caption->readout();

  videoChip_ = new PanelChip(QStringLiteral("Режим для видео"), PanelChip::Kind::plain);
  videoChip_->setSymbol(QStringLiteral("play.rectangle"));
  videoChip_->setCheckable(true);
  videoChip_->setToolTip(
      QStringLiteral("Видео в браузере не белеет, но белый не станет ярче: поднимаются тени и средние тона"));
  connect(videoChip_, &QAbstractButton::clicked, this, [this] {
    // The new mode is taken from the model, not from the chip, which has already toggled itself by
    // the time clicked arrives. The call below then makes the chip match the model again.
    model_.setPrefersLift(!model_.prefersLift());
    reflectModel();
  });
  auto* chipRow = new QHBoxLayout;
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->addWidget(videoChip_);
  chipRow->addStretch(1);

  auto* block = new QWidget;
  auto* blockColumn = new QVBoxLayout(block);
  blockColumn->setContentsMargins(0, 0, 0, 0);
  blockColumn->setSpacing(spacing);
  blockColumn->addWidget(slider_);
  blockColumn->addWidget(caption);
  blockColumn->addLayout(chipRow);
  boostBlock_ = new TransitionBox(block, true, transition(), false);

  reasonLine_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(boostBlock_);
  column->addWidget(reasonLine_);

  // Whether the row may hide depends on isPresent(), so it is worked out again when the block has
  // gone, a moment at which the model may have nothing to signal.
  connect(boostBlock_, &TransitionBox::wentOut, this, &XDRBoostRow::reflectModel);
  for (auto changed : {&XDRBoostModel::headroomsChanged, &XDRBoostModel::enabledChanged,
                       &XDRBoostModel::blocksChanged, &XDRBoostModel::factorsChanged,
                       &XDRBoostModel::prefersLiftChanged})
    connect(&model_, changed, this, &XDRBoostRow::reflectModel);
  reflectModel();
}

void XDRBoostRow::reflectModel() {
  const bool on = model_.isEnabled(display_);
  const double maximum = model_.maxFactor(display_);
  // With a maximum of 1 the slider would run from 1 to 1 and have nowhere to go, so the block
  // stays out even while the boost is on.
  boostBlock_->setShown(on && maximum > 1);
  // While the boost is off the slider and the readout keep their last values, so a block on its
  // way out does not change its numbers.
  if (on) {
    const double factor = model_.factor(display_);
    // The range goes first, so that the factor is set against the new limit and not the previous
    // one.
    slider_->setRange(1, maximum);
    slider_->setValue(factor);
    readout_->setText(percentText(factor), factor);
    // The nits are counted from builtInSDRNits, a figure for the built-in panel, so another
    // display gets an empty tooltip.
    readout_->setToolTip(model_.isBuiltIn(display_)
                             ? QStringLiteral("≈ ") + QString::number(XDRBoost::nits(factor, builtInSDRNits)) +
                                   QStringLiteral(" нит")
                             : QString());
  }
  const bool prefersLift = model_.prefersLift();
  videoChip_->setVisible(!model_.isLift(display_));
  videoChip_->setChecked(prefersLift);
  videoChip_->setKind(prefersLift ? PanelChip::Kind::hot : PanelChip::Kind::plain);

  const auto block = model_.blocks().find(display_);
  // A block recorded for a display whose boost is on is not shown. The iterator is read below only
  // when this is true, since it may be the end of the map.
  const bool refused = !on && block != model_.blocks().end();
  if (refused) reasonLine_->setText(message(block->second));
  reasonLine_->setVisible(refused);
  // A row with neither piece takes no room in its container, not even the spacing around it.
  hiding_.offer(model_.isCapable(display_) && (boostBlock_->isPresent() || refused));
}

}  // namespace tarnivox
