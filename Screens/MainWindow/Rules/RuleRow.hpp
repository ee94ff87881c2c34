#pragma once
// One automation rule on the rules page: its sentence (a click on it opens the editor), a
// warning when a later rule with the same condition keeps it from ever firing, the switch that
// enables it, "Выполнить сейчас", "Изменить" and a menu with duplicate, move and delete (also the
// row's context menu). Running the command of a disabled rule asks first. Every change goes
// straight to the presets model.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "Entities/Preset/Rule.hpp"
#include "Screens/MainWindow/Rules/RuleSentence.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

class QLabel;
class QMenu;

namespace tarnivox {

// The height of a rule's words and chips, in its row and in the editor.
inline constexpr int kRuleWordHeight = 24;

class PanelSwitch;
class PresetsModel;
class SymbolButton;

class RuleRow : public QWidget {
  Q_OBJECT

 public:
  RuleRow(Rule rule, bool isShadowed, PresetsModel& model, std::map<std::string, std::string> knownNames,
          std::function<void()> onEdit, QWidget* parent = nullptr);

  const Rule& rule() const { return rule_; }
  QWidget* sentenceBlock() const { return block_; }
  QLabel* shadowWarning() const { return warning_; }
  PanelSwitch* enabledSwitch() const { return switch_; }
  SymbolButton* runButton() const { return run_; }
  SymbolButton* editButton() const { return edit_; }
  SymbolButton* moreButton() const { return more_; }
  // The menu as it would open now, owned by the caller.
  std::unique_ptr<QMenu> menu();

  // Runs the rule now; the command of a disabled rule only after `confirm` says yes.
  void run();
  // How the row asks before running a disabled rule's command (title, the command; true for
  // "Выполнить"). A message box by default.
  std::function<bool(const QString& title, const QString& message)> confirm;
  // Starts a run by hand; the model's runRule by default.
  std::function<void(const Uuid&)> runner;

  static constexpr int spacing = 10;
  // How far the hover highlight is shown: 0 off, 1 in full; it springs as the pointer enters
  // and leaves the sentence.
  double highlight() const { return highlight_.value(); }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Rule rule_;
  PresetsModel& model_;
  std::function<void()> onEdit_;
  QWidget* block_;
  QLabel* warning_ = nullptr;
  PanelSwitch* switch_;
  SymbolButton* run_;
  SymbolButton* edit_;
  SymbolButton* more_;
  bool hovering_ = false;
  AnimatedValue highlight_{[this] { update(); }};
};

// How the rules page's hover highlights come and go: a quick spring.
Motion rulesHoverMotion();

// A loose word of a rule sentence, 24 points high like the chips beside it.
QLabel* sentenceWord(const QString& text);
// The arrow between what fires a rule and what it does.
QWidget* sentenceArrow();
// The words and chips of a sentence set in a wrapping row.
QWidget* sentenceWidget(const std::vector<RuleSentencePart>& parts, QWidget* parent = nullptr);

}  // namespace tarnivox
