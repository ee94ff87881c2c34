#pragma once
// One preset on the presets page: whether it was applied last, its name to rename in place,
// its summary, "Применить", "Изменить" and a menu of the rarer actions (refresh from the
// current settings, duplicate, move up or down, delete). Every change goes through the model.

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "Entities/Preset/Preset.hpp"

class QLabel;
class QLineEdit;
class QMenu;

namespace tarnivox {

class PanelChip;
class PresetsModel;
class SymbolButton;

class PresetRow : public QWidget {
  Q_OBJECT

 public:
  PresetRow(Preset preset, PresetsModel& model, std::function<void()> onEdit, std::function<void()> onDelete,
            QWidget* parent = nullptr);

  const Preset& preset() const { return preset_; }
  // The preset as the model holds it now: a new name replaces whatever was typed.
  void setPreset(const Preset& preset);
  // The preset was applied last.
  bool isActive() const;
  std::string statusSymbol() const { return isActive() ? "checkmark.circle.fill" : "rectangle.stack"; }

  QLineEdit* nameField() const { return name_; }
  QLabel* summary() const { return summary_; }
  PanelChip* applyButton() const { return apply_; }
  SymbolButton* editButton() const { return edit_; }
  SymbolButton* moreButton() const { return more_; }
  // The menu of the rarer actions as it would open now, owned by the caller.
  std::unique_ptr<QMenu> moreMenu();

  // Renames to the trimmed text when it is a new, non-blank name, then shows the name the model
  // holds (the preset's own when the model no longer has it).
  void commit();

  static constexpr int spacing = 12;
  static constexpr double statusPoints = 16;
  static constexpr int statusWidth = 20;

 private:
  void reflectModel();

  Preset preset_;
  PresetsModel& model_;
  std::function<void()> onEdit_;
  std::function<void()> onDelete_;
  QWidget* status_;
  QLineEdit* name_;
  QLabel* summary_;
  PanelChip* apply_;
  SymbolButton* edit_;
  SymbolButton* more_;
};

}  // namespace tarnivox
