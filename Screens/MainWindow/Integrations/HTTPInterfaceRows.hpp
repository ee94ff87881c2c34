#pragma once
// The HTTP interface's rows in a row group of the integrations page: the switch; while it is
// on, the port (a whole number typed and handed over when editing ends; anything the model
// refuses puts the current port back) and the token, shown only as a mask, with its copy button
// and "Новый токен"; and the interface's last failure in red.

#include <QObject>

#include "Entities/Services/Time/Clock.hpp"

class QLabel;
class QLineEdit;
class QWidget;

namespace tarnivox {

class CopyButton;
class HTTPInterfaceModel;
class RowSwitch;
class RowGroup;
class SettingRow;
class SymbolButton;

class HTTPInterfaceRows : public QObject {
  Q_OBJECT

 public:
  HTTPInterfaceRows(HTTPInterfaceModel& model, Clock& clock, RowGroup& group);

  RowSwitch* toggle() const { return switch_; }
  SettingRow* portRow() const { return portRow_; }
  QLineEdit* portField() const { return port_; }
  QWidget* tokenRow() const { return tokenRow_; }
  QLabel* tokenText() const { return token_; }
  CopyButton* tokenCopy() const { return tokenCopy_; }
  SymbolButton* newToken() const { return newToken_; }
  QLabel* errorRow() const { return error_; }

  static constexpr int portWidth = 70;

 private:
  void reflectModel();
  void commitPort();

  HTTPInterfaceModel& model_;
  RowSwitch* switch_;
  QLineEdit* port_;
  SettingRow* portRow_;
  QWidget* tokenRow_;
  QLabel* token_;
  CopyButton* tokenCopy_;
  SymbolButton* newToken_;
  QLabel* error_;
};

}  // namespace tarnivox
