#pragma once
// The command-line channel's rows in a row group of the integrations page: the switch of the
// control socket for `tvx`; while it is on, the button that links the tool into ~/.local/bin and
// the command that links it system-wide, to copy into a terminal (never run here); and the
// channel's last failure in red.

#include <optional>
#include <string>

#include <QObject>

#include "Entities/Services/Time/Clock.hpp"

class QLabel;
class QPushButton;
class QWidget;

namespace tarnivox {

class CommandLineModel;
class CopyButton;
class MiddleElidedLabel;
class RowSwitch;
class RowGroup;
class SettingRow;
class SymbolCaption;

// A row of red text for a channel's failure, hidden until it has one.
QLabel* makeChannelErrorRow();
void showChannelError(QLabel& row, const std::optional<std::string>& error);

class CommandLineRows : public QObject {
  Q_OBJECT

 public:
  CommandLineRows(CommandLineModel& model, Clock& clock, RowGroup& group);

  RowSwitch* toggle() const { return switch_; }
  QPushButton* installButton() const { return install_; }
  SymbolCaption* installedLabel() const { return installed_; }
  QWidget* installRow() const { return installRow_; }
  QWidget* systemLinkRow() const { return systemLinkRow_; }
  MiddleElidedLabel* systemLinkText() const { return systemLink_; }
  CopyButton* systemLinkCopy() const { return systemLinkCopy_; }
  QLabel* errorRow() const { return error_; }

 private:
  void reflectModel();

  CommandLineModel& model_;
  RowSwitch* switch_;
  QWidget* installRow_;
  QPushButton* install_;
  SymbolCaption* installed_;
  QWidget* systemLinkRow_;
  MiddleElidedLabel* systemLink_;
  CopyButton* systemLinkCopy_;
  QLabel* error_;
};

}  // namespace tarnivox
