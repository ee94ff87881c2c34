#pragma once
// The sheet in which one rule is created or changed: the category tiles, the kind chips, the
// rule as an editable sentence (tokens that open menus of displays, mode conditions and
// presets, the application chooser, the time), the details of the kind (what a mode rule
// matches, the weekdays, how Focus reaches the rules), the command, the at-launch chip and
// "Отмена" / "Сохранить". Nothing is stored until "Сохранить" (or Return while it is enabled).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QDialog>

#include "Entities/Preset/Rule.hpp"
#include "Screens/MainWindow/Rules/RuleEditorState.hpp"

class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

namespace tarnivox {

class DisplayListModel;
class HiDPIModel;
class PanelChip;
class PresetsModel;
class URLOpener;

class RuleEditor : public QDialog {
  Q_OBJECT

 public:
  struct Models {
    DisplayListModel* displayList = nullptr;
    HiDPIModel* hiDPI = nullptr;
    URLOpener* opener = nullptr;
  };

  RuleEditor(const Rule& rule, PresetsModel& model, Models models, QWidget* parent = nullptr);

  RuleEditorState& state() { return state_; }
  const RuleEditorState& state() const { return state_; }

  // Changes the kind as a tile or chip does, settling the display and condition.
  void chooseKind(RuleEditorState::Kind kind);
  // A category tile's click: the category's first kind, unless the category is the current one.
  void chooseCategory(RuleEditorState::Category category);
  // Stores the rule and closes the sheet; nothing while the rule is incomplete.
  void save();

  std::vector<PanelChip*> categoryTiles() const { return tiles_; }
  // A category tile's own symbol and colour.
  struct CategoryLook {
    const char* symbol;
    QColor colour;
  };
  static CategoryLook categoryLook(RuleEditorState::Category category);
  std::vector<PanelChip*> kindChips() const { return kindChips_; }
  std::vector<PanelChip*> weekdayChips() const { return weekdayChips_; }
  PanelChip* launchChip() const { return launch_; }
  QLineEdit* commandField() const { return command_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The sentence's token buttons in order (display, condition, application, preset…).
  std::vector<QToolButton*> tokens() const { return tokens_; }
  // The sentence as text: words as they are, tokens in brackets.
  QString sentenceText() const;

  // Asks for an application and gives its desktop entry id; a file dialog over the
  // applications folders by default.
  std::function<std::optional<std::string>()> chooseApp;

  static constexpr int width = 580;
  // Under the application trigger where the session does not let the frontmost application be known.
  static inline const QString appsUnavailableText = QStringLiteral("Не поддерживается в сеансе Wayland");

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuild();
  void buildSentence(QVBoxLayout& card);
  void buildDetails(QVBoxLayout& card);
  QToolButton* token(const std::string& symbol, const QString& label, bool tinted);

  RuleEditorState state_;
  PresetsModel& model_;
  Models models_;
  bool settled_ = false;
  QWidget* body_ = nullptr;
  std::vector<PanelChip*> tiles_;
  std::vector<PanelChip*> kindChips_;
  std::vector<PanelChip*> weekdayChips_;
  std::vector<QToolButton*> tokens_;
  std::vector<QString> sentence_;
  PanelChip* launch_ = nullptr;
  QLineEdit* command_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace tarnivox
