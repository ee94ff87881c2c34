/*
 * Puts a chip for the monitor's input on a display card and keeps it in step with the controls
 * model. The constructor builds the chip and its InputSwitcher once. After that, sync() runs on
 * every state or name change, shows or hides the widget, and refreshes the texts.
 */
#include "Features/AdjustDDC/MonitorInputChip.hpp"

#include <QHBoxLayout>

#include "Features/AdjustDDC/InputSwitcher.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {

MonitorInputChip::MonitorInputChip(DisplayID display, MonitorControlsModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  // Without a model nothing is built or connected, so chip() and switcher() stay null and sync()
  // never runs.
  if (!model_) {
    hiding_.offer(false);
    return;
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  chip_ = new PanelChip(QString(), PanelChip::Kind::plain, this);
  chip_->setSymbol(QStringLiteral("cable.connector"));
  chip_->setShortensLabel(true);  // an input's name, which the user may choose
  chip_->setAccessibleName(QStringLiteral("Вход"));
  layout->addWidget(chip_);
  switcher_ = new InputSwitcher(chip_, display_, *model_);
  connect(model_, &MonitorControlsModel::statesChanged, this, &MonitorInputChip::sync);
  // The texts use the model's names for the inputs, so a rename must refresh them even when no
  // state changed.
  connect(model_, &MonitorControlsModel::namesChanged, this, &MonitorInputChip::sync);
  sync();
}

void MonitorInputChip::sync() {
  const auto it = model_->states().find(display_);
  const bool shown = it != model_->states().end() && it->second.inputs.size() > 1;
  hiding_.offer(shown);
  if (!shown) return;
  // The current input may be unread although the list is known; the tooltip is then only the
  // general word and the description is empty.
  const auto& current = it->second.input;
  const QString name = current ? QString::fromStdString(model_->name(*current, display_)) : QString();
  chip_->setToolTip(current ? QStringLiteral("Вход: ") + name : QStringLiteral("Вход"));
  chip_->setAccessibleDescription(name);
}

}  // namespace tarnivox
