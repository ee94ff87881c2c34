/*
 * Shows the blackout state of one display on a checkable chip and passes presses to the model.
 * Control runs in a circle: a press calls request() on the model, the model's signals call
 * reflectModel(), and that sets the name, tooltip, kind and check mark together. The click handler
 * also calls it directly.
 */
#include "Features/Blackout/BlackoutChip.hpp"

#include <QHBoxLayout>

#include "Features/Blackout/BlackoutModel.hpp"
#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {

BlackoutChip::BlackoutChip(DisplayID display, BlackoutModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  if (!model_) return;
  chip_ = new PanelChip(QString());
  chip_->setSymbol(QString::fromLatin1(symbol));
  chip_->setCheckable(true);  // read as "selected" by assistive technologies while covered
  // The first press starts a countdown of 3 while the display is still uncovered, so the check
  // mark set by the click is taken off again at once.
  connect(chip_, &PanelChip::clicked, this, [this] {
    if (model_) model_->request(display_);
    reflectModel();  // the click itself toggled the chip; the model decides
  });

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chip_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  connect(model_, &BlackoutModel::coveredChanged, this, &BlackoutChip::reflectModel);
  connect(model_, &BlackoutModel::countdownChanged, this, &BlackoutChip::reflectModel);
  reflectModel();
}

void BlackoutChip::reflectModel() {
  // Also protects chip_, which is null when there was no model at construction.
  if (!model_) return;
  const bool covered = model_->isOn(display_);
  QString title;
  QString help;
  PanelChip::Kind kind = PanelChip::Kind::plain;
  if (covered) {
    title = help = QStringLiteral("Вернуть экран");
    kind = PanelChip::Kind::selected;
  } else if (model_->isCountingDown(display_)) {
    title = help = QStringLiteral("Не гасить экран");
    kind = PanelChip::Kind::hot;
  } else {
    title = QStringLiteral("Погасить экран");
    help = QStringLiteral(
        "Экран станет чёрным, но не выключится — для звонков и презентаций. Вернуть — любая клавиша или эта же кнопка");
  }
  chip_->setAccessibleName(title);
  chip_->setToolTip(help);
  chip_->setKind(kind);
  chip_->setChecked(covered);
}

}  // namespace tarnivox
