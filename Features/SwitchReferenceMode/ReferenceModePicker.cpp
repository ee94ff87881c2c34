/*
 * Shows one display's modes in a menu and passes the user's choice to the model by mode index.
 * Every model signal leads to the same full rebuild from the model's state, so the widget holds no
 * mode data beyond the menu items. The display's active mode is reread at construction and on a
 * change of display, each time followed by an explicit rebuild.
 */
#include "Features/SwitchReferenceMode/ReferenceModePicker.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

ReferenceModePicker::ReferenceModePicker(DisplayID display, ReferenceModeModel& model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);

  const QString title = QStringLiteral("Эталонный режим");
  auto* titleLabel = new QLabel(title);
  titleLabel->setFont(Panel::nameFont());
  menu_ = new QComboBox;
  menu_->setAccessibleName(title);
  menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The activated signal comes from the user's choice, not from setCurrentIndex, and also when the
  // same row is chosen again.
  connect(menu_, &QComboBox::activated, this, [this](int row) {
    if (reflecting_ || row < 0) return;
    // The mode's own index travels as item data, so the row number never reaches the model.
    model_.set(menu_->itemData(row).toLongLong(), display_);
  });
  auto* row = new QHBoxLayout;
  row->setSpacing(spacing);
  row->addWidget(titleLabel);
  row->addSpacing(titleGap);
  row->addStretch(1);
  row->addWidget(menu_);

  warning_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->addWidget(divider);
  layout->addLayout(row);
  layout->addWidget(Panel::captionLabel(QStringLiteral("Яркость, цветовой охват и гамма под задачу: HDR-видео, фото, "
                                                       "печать, веб. Действует и после выхода из приложения")));
  layout->addWidget(warning_);

  connect(&model_, &ReferenceModeModel::modesChanged, this, &ReferenceModePicker::reflectModel);
  connect(&model_, &ReferenceModeModel::activeChanged, this, &ReferenceModePicker::reflectModel);
  connect(&model_, &ReferenceModeModel::failedChanged, this, &ReferenceModePicker::reflectModel);
  // The refresh signals only if the active mode changed, so the first fill cannot rely on it.
  model_.refresh(display_);
  reflectModel();
}

void ReferenceModePicker::setDisplay(DisplayID display) {
  if (display == display_) return;
  display_ = display;
  model_.refresh(display_);
  reflectModel();
}

void ReferenceModePicker::reflectModel() {
  const auto it = model_.modes().find(display_);
  hiding_.offer(it != model_.modes().end());
  // Marks the rebuild, during which the handler above must not switch modes.
  reflecting_ = true;
  menu_->clear();
  if (it != model_.modes().end()) {
    for (const auto& mode : it->second)
      menu_->addItem(QString::fromStdString(mode.name()), QVariant::fromValue<qlonglong>(mode.index()));
    const auto active = model_.active(display_);
    // Filling an empty combo box selects its first row. Setting -1 clears that when the active
    // mode is unknown or not in the list.
    menu_->setCurrentIndex(active ? menu_->findData(QVariant::fromValue<qlonglong>(*active)) : -1);
  }
  reflecting_ = false;
  const auto warning = model_.warning(display_);
  warning_->setText(warning ? QString::fromUtf8(warning->data(), qsizetype(warning->size())) : QString());
  warning_->setVisible(warning.has_value());
}

}  // namespace tarnivox
