/*
 * Builds the rows that control the HTTP interface inside a row group it is given and keeps them in
 * step with the model. User actions go to the model: the switch calls setEnabled, the port field
 * goes through commitPort, and the new-token button calls regenerateToken. Changes come back
 * through the model's signals into reflectModel, which reads the state afresh and sets the
 * widgets. The widgets hold no settings of their own, so the model decides what is in force.
 */
#include "Screens/MainWindow/Integrations/HTTPInterfaceRows.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Screens/MainWindow/Integrations/CommandLineRows.hpp"
#include "Widgets/CopyRow/CopyRow.hpp"
#include "Screens/MainWindow/Integrations/IntegrationsContent.hpp"
#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

// The group is the QObject parent, so this object goes when the group does. The switch and copy
// lambdas keep a reference to the model, which must outlive them. Members initialise in
// declaration order, so port_ must stay declared before portRow_, which is built around it.
HTTPInterfaceRows::HTTPInterfaceRows(HTTPInterfaceModel& model, Clock& clock, RowGroup& group)
    : QObject(&group),
      model_(model),
      switch_(new RowSwitch(QStringLiteral("HTTP-интерфейс"), [&model](bool on) { model.setEnabled(on); })),
      port_(new QLineEdit),
      portRow_(new SettingRow(QStringLiteral("Порт"), std::nullopt, std::nullopt, {}, port_)),
      tokenRow_(new QWidget),
      token_(new QLabel),
      tokenCopy_(new CopyButton(QStringLiteral("Скопировать токен"), QStringLiteral("Скопировать токен"),
                                [&model] { return QString::fromStdString(model.token()); }, clock)),
      newToken_(new SymbolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Новый токен"), 13, QFont::Medium)),
      error_(makeChannelErrorRow()) {
  group.addRow(new SettingRow(QStringLiteral("HTTP-интерфейс"),
                              QStringLiteral("Принимает запросы только с этого компьютера и только пока запущено приложение."),
                              std::nullopt, {}, switch_));
  port_->setAccessibleName(QStringLiteral("Порт"));
  port_->setFixedWidth(portWidth);
  port_->setAlignment(Qt::AlignRight);
  group.addRow(portRow_);

  auto* token = new QHBoxLayout(tokenRow_);
  token->setSpacing(10);
  auto* label = new QLabel(QStringLiteral("Токен"));
  label->setFont(Panel::systemFont(13, QFont::Medium));
  token->addWidget(label);
  token_->setFont(monospacedFont(11));
  token_->setForegroundRole(QPalette::PlaceholderText);
  token_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The mask never holds a character of the token, so nothing on screen can give it away.
  token_->setText(QString::fromUtf8(IntegrationsContent::tokenMask.data(), IntegrationsContent::tokenMask.size()));
  token_->setAccessibleName(QStringLiteral("Токен скрыт"));
  token->addWidget(token_, 1);
  token->addWidget(tokenCopy_);
  newToken_->setToolTip(QStringLiteral("Новый токен: старый сразу перестанет работать"));
  token->addWidget(newToken_);
  applyRowPadding(*tokenRow_);
  group.addRow(tokenRow_);
  group.addRow(error_);

  connect(port_, &QLineEdit::editingFinished, this, &HTTPInterfaceRows::commitPort);
  connect(newToken_, &QAbstractButton::clicked, this, [this] { model_.regenerateToken(); });
  // No token signal is needed here: the mask is fixed text, and the copy button asks the model for
  // the token when it needs it.
  connect(&model, &HTTPInterfaceModel::isEnabledChanged, this, &HTTPInterfaceRows::reflectModel);
  connect(&model, &HTTPInterfaceModel::portChanged, this, &HTTPInterfaceRows::reflectModel);
  connect(&model, &HTTPInterfaceModel::errorChanged, this, &HTTPInterfaceRows::reflectModel);
  reflectModel();
}

void HTTPInterfaceRows::commitPort() {
  // Text that is no whole number, or one too large to read, changes nothing; the model refuses
  // ports outside its range. Either way the field shows the port in force afterwards.
  if (const auto port = IntegrationsContent::typedPort(port_->text())) model_.setPort(*port);
  // setText also clears the field's modified flag, so later calls of reflectModel may update the
  // field again even while it keeps focus after Return.
  port_->setText(QString::number(model_.port()));
}

void HTTPInterfaceRows::reflectModel() {
  switch_->setOn(model_.isEnabled());
  portRow_->setVisible(model_.isEnabled());
  tokenRow_->setVisible(model_.isEnabled());
  // A number being typed is left alone: if the model reports an error while the field has focus
  // and reads "80" on the way to "8080", the text stays. An untouched or unfocused field takes the
  // model's port.
  if (!port_->hasFocus() || !port_->isModified()) port_->setText(QString::number(model_.port()));
  showChannelError(*error_, model_.error());
}

}  // namespace tarnivox
