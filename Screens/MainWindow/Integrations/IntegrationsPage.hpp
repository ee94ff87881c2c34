#pragma once
// The integrations page: the shortcut actions, links of our own scheme built from the user's
// presets and displays (each copied or run here), the command-line tool with its rows and
// examples, and the HTTP interface with its rows, examples and the notifications switch. It
// follows the models in place: rows change their texts, and only a changed count of rows adds
// or removes any.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "Entities/Services/Time/Clock.hpp"
#include "Screens/MainWindow/Integrations/IntegrationsContent.hpp"

class QLabel;
class QPushButton;

namespace tarnivox {

class CommandLineModel;
class CommandLineRows;
class CopyRow;
class DistributedNotificationsModel;
class HTTPInterfaceModel;
class HTTPInterfaceRows;
class PageScaffold;
class RowSwitch;
class RowGroup;
class URLOpener;

// A card of copy rows that follows a list of entries: rows are reused, and added or removed
// only when the count changes.
class CopyRowGroup : public QWidget {
  Q_OBJECT

 public:
  struct Entry {
    QString title;
    QString shown;
    QString copied;
  };
  // `run` present: every row has "Выполнить".
  CopyRowGroup(Clock& clock, std::function<void(const QString&)> run, QWidget* parent = nullptr);
  void setEntries(const std::vector<Entry>& entries);
  const std::vector<CopyRow*>& rows() const { return rows_; }

 private:
  Clock& clock_;
  std::function<void(const QString&)> run_;
  RowGroup* group_;
  std::vector<CopyRow*> rows_;
};

class IntegrationsPage : public QWidget {
  Q_OBJECT

 public:
  struct Models {
    CommandLineModel* commandLine = nullptr;
    HTTPInterfaceModel* http = nullptr;
    DistributedNotificationsModel* notifications = nullptr;
    URLOpener* urlOpener = nullptr;
    // Runs a link of our scheme as if another program had opened it.
    std::function<void(const std::string&)> runLink;
  };

  IntegrationsPage(const MainWindowSources& sources, Models models, Clock& clock, QWidget* parent = nullptr);

  PageScaffold* scaffold() const { return scaffold_; }
  QPushButton* createShortcutButton() const { return createShortcut_; }
  QPushButton* openShortcutsButton() const { return openShortcuts_; }
  // Why the shortcut buttons are not shown; hidden while they are.
  QLabel* shortcutsUnavailableCaption() const { return shortcutsUnavailable_; }
  QLabel* noPresetsCaption() const { return noPresets_; }
  CopyRowGroup* presetLinks() const { return presetLinks_; }
  QWidget* brightnessGroup() const { return brightnessGroup_; }
  CopyRowGroup* brightnessLinks() const { return brightnessLinks_; }
  CopyRowGroup* openLinks() const { return openLinks_; }
  CommandLineRows* commandLineRows() const { return commandLineRows_; }
  QWidget* commandLineExamplesGroup() const { return commandLineExamplesGroup_; }
  CopyRowGroup* commandLineExamples() const { return commandLineExamples_; }
  HTTPInterfaceRows* httpRows() const { return httpRows_; }
  QWidget* httpExamplesGroup() const { return httpExamplesGroup_; }
  CopyRowGroup* httpExamples() const { return httpExamples_; }
  RowSwitch* notificationsSwitch() const { return notificationsSwitch_; }
  QLabel* notificationsCaption() const { return notificationsCaption_; }

 private:
  QWidget* shortcutsSection();
  QWidget* linksSection();
  QWidget* terminalSection(CommandLineModel& model);
  QWidget* programsSection(HTTPInterfaceModel& model);
  void reflectModels();

  const MainWindowSources& sources_;
  Models models_;
  Clock& clock_;
  PageScaffold* scaffold_ = nullptr;
  QPushButton* createShortcut_ = nullptr;
  QPushButton* openShortcuts_ = nullptr;
  QLabel* shortcutsUnavailable_ = nullptr;
  QLabel* noPresets_ = nullptr;
  CopyRowGroup* presetLinks_ = nullptr;
  QWidget* brightnessGroup_ = nullptr;
  CopyRowGroup* brightnessLinks_ = nullptr;
  CopyRowGroup* openLinks_ = nullptr;
  CommandLineRows* commandLineRows_ = nullptr;
  QWidget* commandLineExamplesGroup_ = nullptr;
  CopyRowGroup* commandLineExamples_ = nullptr;
  HTTPInterfaceRows* httpRows_ = nullptr;
  QWidget* httpExamplesGroup_ = nullptr;
  CopyRowGroup* httpExamples_ = nullptr;
  RowSwitch* notificationsSwitch_ = nullptr;
  QLabel* notificationsCaption_ = nullptr;
};

}  // namespace tarnivox
