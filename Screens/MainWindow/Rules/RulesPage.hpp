#pragma once
// The main window's rules page: every rule of the presets model as a row (the ones a later rule
// keeps from firing marked), a hint while there are none, a note on how the order decides from
// two rules on, and the dashed tile "Новое правило". Creating or changing a rule opens the
// rule editor; the page itself keeps nothing.

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Preset/Rule.hpp"
#include "Screens/MainWindow/Rules/RuleEditor.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

class QLabel;

namespace tarnivox {

class EmptyHint;
class PageScaffold;
class PresetsModel;
class RowGroup;
class RuleRow;

class RulesPage : public QWidget {
  Q_OBJECT

 public:
  RulesPage(PresetsModel& model, RuleEditor::Models models, QWidget* parent = nullptr);

  PageScaffold* scaffold() const { return scaffold_; }
  EmptyHint* emptyHint() const { return hint_; }
  QLabel* orderNote() const { return note_; }
  QWidget* newRuleTile() const { return new_; }
  std::vector<RuleRow*> rows() const { return rows_; }

  // "Новое правило": the editor on a rule the list does not hold until it is saved.
  void createRule();
  void edit(const Rule& rule);
  RuleEditor* editor() const { return editor_; }

  // The rule a new rule starts from: connected to no display yet, the first preset applied.
  static Rule newRule(const PresetsModel& model);

 private:
  void reflectModel();
  void reflectModelNow();

  PresetsModel& model_;
  RuleEditor::Models models_;
  QWidget* content_;
  PageScaffold* scaffold_;
  EmptyHint* hint_;
  RowGroup* group_ = nullptr;
  std::vector<RuleRow*> rows_;
  QWidget* new_;
  QLabel* note_;
  QPointer<RuleEditor> editor_;
  ReflectionGuard reflection_;
};

}  // namespace tarnivox
