/*
 * Builds a small dialog that asks for a display name and reports the answer through one callback.
 * The save and system-name buttons both close the dialog first and then call `onRename`, with the
 * field's text or with nothing. Cancelling goes straight to `reject`, so the callback never runs.
 */
#include "Screens/MainWindow/Display/DisplayRenameDialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

DisplayRenameDialog::DisplayRenameDialog(const QString& name, const QString& systemName,
                                         std::function<void(std::optional<QString>)> onRename, QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(name)), save_(new QPushButton(QStringLiteral("Сохранить"))),
      cancel_(new QPushButton(QStringLiteral("Отмена"))) {
  setWindowTitle(QStringLiteral("Имя экрана"));
  setObjectName(QStringLiteral("displayRename"));
  auto* title = new QLabel(QStringLiteral("Имя экрана"));
  title->setFont(Panel::nameFont());
  auto* message = Panel::captionLabel(QStringLiteral("Системное имя: «") + systemName + QStringLiteral("»"));
  // Shows through when the field is emptied.
  field_->setPlaceholderText(systemName);
  field_->setAccessibleName(QStringLiteral("Имя экрана"));
  field_->selectAll();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // The way back is offered only while the two names differ; otherwise `systemName_` stays null.
  if (name != systemName) {
    systemName_ = new QPushButton(QStringLiteral("Вернуть системное имя"));
    buttons->addWidget(systemName_);
    connect(systemName_, &QPushButton::clicked, this, [this, onRename] {
      accept();
      onRename(std::nullopt);
    });
  }
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  save_->setDefault(true);
  save_->setAutoDefault(true);
  cancel_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, [this, onRename] {
    // The text is passed on as typed: an empty or unchanged name reaches the callback too, which
    // has to deal with it.
    const QString text = field_->text();
    accept();
    onRename(text);
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(8);
  layout->addWidget(title);
  layout->addWidget(message);
  layout->addWidget(field_);
  layout->addSpacing(4);
  layout->addLayout(buttons);
  setMinimumWidth(360);
}

QStringList DisplayRenameDialog::buttonTitles() const {
  QStringList titles{save_->text()};
  // The pointer is null when the constructor made no such button.
  if (systemName_) titles << systemName_->text();
  titles << cancel_->text();
  return titles;
}

}  // namespace tarnivox
