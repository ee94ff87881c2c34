/*
 * Mirrors one display's extra brightness in a checkable chip and switches it on a click. The click
 * handler and two model signals all end in reflectModel, which copies the model's state into the
 * chip.
 */
#include "Features/Brightness/XDRBoostChip.hpp"

#include <QHBoxLayout>

#include "Features/Brightness/XDRBoostModel.hpp"
#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {

XDRBoostChip::XDRBoostChip(DisplayID display, XDRBoostModel& model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  chip_ = new PanelChip(QString(), PanelChip::Kind::plain);
  chip_->setSymbol(QStringLiteral("sun.max.fill"));
  chip_->setAccessibleName(QStringLiteral("Экстра-яркость"));
  chip_->setToolTip(QStringLiteral("Экстра-яркость: ярче обычного максимума — для солнечного дня"));
  chip_->setCheckable(true);  // checked reads as "selected"
  connect(chip_, &QAbstractButton::clicked, this, [this] {
    // The new state is derived from the model, not the chip: Qt has already flipped the chip's own
    // check mark when clicked arrives, so after a refusal the mark would stay wrong without the
    // call below.
    model_.setEnabled(!model_.isEnabled(display_), display_);
    reflectModel();  // a refused switch-on changes nothing the model announces
  });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(chip_);

  connect(&model_, &XDRBoostModel::headroomsChanged, this, &XDRBoostChip::reflectModel);
  connect(&model_, &XDRBoostModel::enabledChanged, this, &XDRBoostChip::reflectModel);
  reflectModel();
}

void XDRBoostChip::reflectModel() {
  const bool on = model_.isEnabled(display_);
  chip_->setChecked(on);
  chip_->setKind(on ? PanelChip::Kind::hot : PanelChip::Kind::plain);
  hiding_.offer(model_.isCapable(display_));
}

}  // namespace tarnivox
