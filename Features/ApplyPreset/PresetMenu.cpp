/*
 * Shows the active preset's name on a chip and builds a menu from the presets model each time it
 * is opened. Choosing a preset only asks the model to apply it; the model's signals then bring the
 * new name back through reflectModel(). The save form lives in a popover that is kept for as long
 * as it exists and shown again on request.
 */
#include "Features/ApplyPreset/PresetMenu.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ApplyPreset/SavePresetForm.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {

PresetMenu::PresetMenu(PresetsModel& model, std::function<void()> onManage, QWidget* parent)
    : QWidget(parent), model_(model), onManage_(std::move(onManage)), chip_(new PanelChip(QString(), PanelChip::Kind::plain, this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(chip_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  chip_->setTrailing({}, {QStringLiteral("chevron.down")});
  chip_->setCursor(Qt::PointingHandCursor);
  connect(chip_, &PanelChip::clicked, this, &PresetMenu::openMenu);
  connect(&model_, &PresetsModel::presetsChanged, this, &PresetMenu::reflectModel);
  connect(&model_, &PresetsModel::activePresetIDChanged, this, &PresetMenu::reflectModel);
  reflectModel();
}

// The guarded pointer turns null when the popover is destroyed elsewhere, and deleting null does
// nothing.
PresetMenu::~PresetMenu() { delete popover_; }

QString PresetMenu::outcomeNote(bool reachedNone, bool isPartial) {
  // Reaching no display takes precedence, so a result that is both gets the first note.
  if (reachedNone) return QStringLiteral("Экраны не подключены");
  if (isPartial) return QStringLiteral("Применено частично");
  return {};
}

void PresetMenu::reflectModel() {
  QString text = QStringLiteral("Пресеты");
  for (const auto& preset : model_.presets())
    if (model_.activePresetID() == preset.id)
      text = QStringLiteral("Пресет «%1»").arg(QString::fromStdString(preset.name));
  chip_->setText(text);
  chip_->setAccessibleName(text);
  // The widget has a fixed size policy, so the layout must ask again for its size when the text
  // changes length.
  updateGeometry();
}

std::unique_ptr<QMenu> PresetMenu::menu() {
  auto menu = std::make_unique<QMenu>();
  const auto& presets = model_.presets();
  for (const auto& preset : presets) {
    const bool active = model_.activePresetID() == preset.id;
    QString text = literalTitle(preset.name);
    // Only the active preset gets a note, because lastApply() holds a single result.
    if (active) {
      const auto& outcome = model_.lastApply();
      const auto note = outcomeNote(outcome.reachedNone(), outcome.isPartial());
      // The note stands apart, on the right of the item.
      if (!note.isEmpty()) text += QLatin1Char('\t') + note;
    }
    auto* item = menu->addAction(text);
    item->setCheckable(true);
    item->setChecked(active);
    // Chosen again while active, it applies the preset again.
    connect(item, &QAction::triggered, this, [this, id = preset.id] { model_.applyInBackground(id); });
  }
  if (!presets.empty()) menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Сохранить текущее…")), &QAction::triggered, this, &PresetMenu::startSaving);
  connect(menu->addAction(QStringLiteral("Пресеты и правила…")), &QAction::triggered, this, [this] {
    if (onManage_) onManage_();
  });
  return menu;
}

void PresetMenu::openMenu() {
  // Ownership goes to the menu itself, which deletes itself on closing. popup() returns at once,
  // so a unique_ptr kept here would destroy the menu while it is opening.
  auto* menu = this->menu().release();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(chip_->mapToGlobal(QPoint(0, chip_->height())));
}

void PresetMenu::startSaving() {
  // A popover that still exists is shown again with its form, so a second request does not create
  // another one.
  if (popover_) {
    popover_->show();
    return;
  }
  form_ = SavePresetForm::popUnder(model_, *chip_);
  popover_ = form_->parentWidget();
}

bool PresetMenu::isSaving() const { return popover_ && popover_->isVisible(); }

SavePresetForm* PresetMenu::saveForm() const { return form_; }

}  // namespace tarnivox
