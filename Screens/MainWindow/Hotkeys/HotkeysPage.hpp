#pragma once
// The hotkeys page: one row per binding (the action's symbol and title, a problem line, the
// recorder of its combination and removal), the add menu of thirteen kinds of action, and the
// rule for combinations. Rows are kept by binding: a change of the list moves, adds or removes
// rows, so a recorder in use stays where it is.

#include <map>

#include <QWidget>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Hotkey/HotkeyBinding.hpp"
#include "Screens/MainWindow/Hotkeys/HotkeysContent.hpp"

class QLabel;
class QMenu;
class QToolButton;

namespace tarnivox {

class EmptyHint;
class HotkeysModel;
class PageScaffold;
class RowGroup;
class SettingsStore;
class ShortcutRecorder;
class SymbolButton;

class HotkeyRow : public QWidget {
  Q_OBJECT

 public:
  HotkeyRow(HotkeysModel& model, const HotkeyBinding& binding, QWidget* parent = nullptr);

  void setAction(const QString& title, std::string symbol, std::optional<HotkeyProblem> problem);

  const QString& titleText() const { return title_; }
  const std::string& symbol() const { return symbol_; }
  QLabel* problemLine() const { return problem_; }
  ShortcutRecorder* recorder() const { return recorder_; }
  SymbolButton* removeButton() const { return remove_; }

  static constexpr double symbolWidth = 20;
  static constexpr double symbolPoints = 14;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  std::string symbol_;
  QLabel* titleLabel_;
  QLabel* problem_;
  ShortcutRecorder* recorder_;
  SymbolButton* remove_;
};

class HotkeysPage : public QWidget {
  Q_OBJECT

 public:
  struct Models {
    HotkeysModel* hotkeys = nullptr;
    const MonitorControlsModel* monitorControls = nullptr;
    const ConnectionModel* connection = nullptr;
    SettingsStore* defaults = nullptr;  // for the experimental switch
  };

  HotkeysPage(const MainWindowSources& sources, Models models, QWidget* parent = nullptr);

  PageScaffold* scaffold() const { return scaffold_; }
  QToolButton* addButton() const { return add_; }
  // The add menu as it is now (the button's menu is filled from it each time it opens).
  std::vector<HotkeyMenuItem> addMenu() const;
  EmptyHint* emptyHint() const { return emptyHint_; }
  RowGroup* rowGroup() const { return group_; }
  // The rows in the bindings' order.
  std::vector<HotkeyRow*> rows() const;

 private:
  HotkeysSources sources() const;
  void fillMenu(QMenu& menu) const;
  void reflectModels();

  const MainWindowSources& window_;
  Models models_;
  PageScaffold* scaffold_ = nullptr;
  QToolButton* add_ = nullptr;
  EmptyHint* emptyHint_ = nullptr;
  RowGroup* group_ = nullptr;
  std::map<Uuid, HotkeyRow*> rows_;
};

}  // namespace tarnivox
