/*
 * Builds the settings rows for the tvx command inside a given group and keeps them in step with
 * CommandLineModel. User actions go straight to the model; its three change signals all lead to
 * reflectModel(), which sets every changing text and visibility from the model. The two helpers
 * for the error row are free functions that need nothing from the class.
 */
#include "Screens/MainWindow/Integrations/CommandLineRows.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Features/CommandLine/CommandLineModel.hpp"
#include "Widgets/CopyRow/CopyRow.hpp"
#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

// The label has no parent yet, so the caller has to put it into a group or layout that takes it
// over.
QLabel* makeChannelErrorRow() {
  auto* row = new QLabel;
  row->setFont(Panel::captionFont());
  row->setWordWrap(true);
  // An error message is shown literally, even if it contains something that looks like markup.
  row->setTextFormat(Qt::PlainText);
  auto palette = row->palette();
  palette.setColor(QPalette::WindowText, Panel::red());
  row->setPalette(palette);
  row->setContentsMargins(SettingRow::horizontalPadding, SettingRow::verticalPadding, SettingRow::horizontalPadding,
                          SettingRow::verticalPadding);
  row->setMinimumHeight(SettingRow::minimumHeight);
  row->setVisible(false);
  return row;
}

// Visibility depends on whether there is an error, not on its text: an empty message would still
// show the row.
void showChannelError(QLabel& row, const std::optional<std::string>& error) {
  row.setText(error ? QString::fromStdString(*error) : QString());
  row.setVisible(error.has_value());
}

// The group is this object's parent and deletes it, so the caller needn't keep the pointer. The
// model is held by reference, also in the callbacks, and must outlive the group.
CommandLineRows::CommandLineRows(CommandLineModel& model, Clock& clock, RowGroup& group)
    : QObject(&group),
      model_(model),
      switch_(new RowSwitch(QStringLiteral("Команда tvx"), [&model](bool on) { model.setEnabled(on); })),
      installRow_(new QWidget),
      install_(new QPushButton),
      installed_(new SymbolCaption(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Установлена в ~/.local/bin"))),
      systemLinkRow_(new QWidget),
      systemLink_(new MiddleElidedLabel),
      systemLinkCopy_(new CopyButton(QStringLiteral("Скопировать"), QStringLiteral("Скопировать команду"),
                                     [&model] { return QString::fromStdString(model.systemLinkCommand()); }, clock)),
      error_(makeChannelErrorRow()) {
  group.addRow(new SettingRow(QStringLiteral("Команда tvx"), QStringLiteral("Работает, пока запущено приложение."),
                              std::nullopt, {}, switch_));

  auto* install = new QHBoxLayout(installRow_);
  install->setSpacing(8);
  install_->setIcon(Symbols::icon("terminal", 13, Panel::primary(install_->palette())));
  install->addWidget(install_);
  auto palette = installed_->palette();
  palette.setColor(QPalette::PlaceholderText, Panel::green());
  installed_->setPalette(palette);
  install->addWidget(installed_);
  install->addStretch(1);
  applyRowPadding(*installRow_);
  group.addRow(installRow_);

  auto* systemLink = new QVBoxLayout(systemLinkRow_);
  systemLink->setSpacing(4);
  auto* caption = Panel::captionLabel(
      QStringLiteral("Если терминал не находит команду tvx, выполните в нём эту команду (спросит пароль):"));
  systemLink->addWidget(caption);
  auto* command = new QHBoxLayout;
  command->setSpacing(6);
  systemLink_->setFont(monospacedFont(11));
  command->addWidget(systemLink_, 1);
  command->addWidget(systemLinkCopy_);
  systemLink->addLayout(command);
  applyRowPadding(*systemLinkRow_);
  group.addRow(systemLinkRow_);
  group.addRow(error_);

  connect(install_, &QPushButton::clicked, this, [this] { model_.install(); });
  connect(&model, &CommandLineModel::isEnabledChanged, this, &CommandLineRows::reflectModel);
  connect(&model, &CommandLineModel::isInstalledChanged, this, &CommandLineRows::reflectModel);
  connect(&model, &CommandLineModel::errorChanged, this, &CommandLineRows::reflectModel);
  // Comes last, when all rows exist, to show the state the model already has.
  reflectModel();
}

// Sets everything on each call, whichever signal came, so the order of the signals doesn't matter.
void CommandLineRows::reflectModel() {
  switch_->setOn(model_.isEnabled());
  // The install and system link rows show only while the channel is on. The error row doesn't
  // depend on the switch, so a failure to turn the channel on can still be seen.
  installRow_->setVisible(model_.isEnabled());
  systemLinkRow_->setVisible(model_.isEnabled());
  // The button stays after installation and then offers to install again.
  install_->setText(model_.isInstalled() ? QStringLiteral("Установить заново") : QStringLiteral("Установить команду tvx"));
  installed_->setVisible(model_.isInstalled());
  // Being installed isn't enough for a terminal to find the command; its folder has to be in PATH
  // too, so the caption tells the two cases apart.
  installed_->setText(model_.isLinkFolderOnPath() ? QStringLiteral("Установлена в ~/.local/bin, эта папка в PATH")
                                                  : QStringLiteral("Установлена в ~/.local/bin, но этой папки нет в PATH"));
  // The label may shorten what it shows; the copy button asks the model for the command and
  // doesn't read this label.
  systemLink_->setFullText(QString::fromStdString(model_.systemLinkCommand()));
  showChannelError(*error_, model_.error());
}

}  // namespace tarnivox
