/*
 * Builds the naming form and a popover to hold it, and passes the trimmed name to
 * PresetsModel::saveCurrent(). The save button and the Return key both lead to save(), while the
 * cancel button and Escape go straight to onDone_. The form does not close itself: in popUnder()
 * the callback closes the popover, whose deletion takes the form with it.
 */
#include "Features/ApplyPreset/SavePresetForm.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

SavePresetForm::SavePresetForm(PresetsModel& model, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent),
      model_(model),
      onDone_(std::move(onDone)),
      name_(new QLineEdit(QStringLiteral("Пресет %1").arg(model.presets().size() + 1), this)),
      cancel_(new QPushButton(QStringLiteral("Отмена"), this)),
      save_(new QPushButton(QStringLiteral("Сохранить"), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);

  auto* heading = new QLabel(title(), this);
  heading->setFont(Panel::nameFont());
  column->addWidget(heading);

  name_->setPlaceholderText(QStringLiteral("Название"));
  name_->setAccessibleName(QStringLiteral("Название"));
  name_->setFixedWidth(fieldWidth);
  column->addWidget(name_);

  auto* caption = Panel::captionLabel(
      QStringLiteral("Запомнит разрешение, яркость, HiDPI и экстра-яркость всех подключённых экранов"), this);
  caption->setFixedWidth(fieldWidth);
  column->addWidget(caption);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addLayout(buttons);

  save_->setDefault(true);
  connect(name_, &QLineEdit::textChanged, this, &SavePresetForm::reflectName);
  connect(name_, &QLineEdit::returnPressed, this, &SavePresetForm::save);
  connect(save_, &QPushButton::clicked, this, &SavePresetForm::save);
  connect(cancel_, &QPushButton::clicked, this, [this] { onDone_(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Escape works while the focus is in the form or one of its children, not elsewhere in the
  // window.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { onDone_(); });
  // The initial text was set before textChanged was connected, so the button's first state has to
  // be set by hand.
  reflectName();
}

SavePresetForm* SavePresetForm::popUnder(PresetsModel& model, QWidget& anchor) {
  auto* popover = new QWidget(nullptr, Qt::Popup);
  presentAsPopover(*popover, title());
  popover->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(popover);
  column->setContentsMargins(0, 0, 0, 0);
  // The QPointer turns null once the popover is deleted, so a late call of the callback does
  // nothing.
  auto* form = new SavePresetForm(model, [popover = QPointer<QWidget>(popover)] {
    if (popover) popover->close();
  }, popover);
  column->addWidget(form);
  popover->adjustSize();
  // The popover has no parent, so its position is in global coordinates: the anchor's lower left
  // corner.
  popover->move(anchor.mapToGlobal(QPoint(0, anchor.height())));
  popover->show();
  form->nameField()->setFocus();
  form->nameField()->selectAll();
  return form;
}

void SavePresetForm::reflectName() { save_->setEnabled(!name_->text().trimmed().isEmpty()); }

void SavePresetForm::save() {
  const auto name = name_->text().trimmed();
  // Return in the field gets here even while the save button is disabled, so the name is checked
  // again.
  if (name.isEmpty()) return;
  model_.saveCurrent(name.toStdString());
  onDone_();
}

}  // namespace tarnivox
