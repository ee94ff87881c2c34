#pragma once
// The main window's presets page: the presets as rows, "Новый пресет" with its two ways of
// making one (from the current settings, in the save form under the button; or empty, in the
// editor), the editor for a row's preset, and a question before a preset is deleted. It keeps
// nothing of its own: every change goes through the presets model, and the rows follow it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Hotkey/HotkeyBinding.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Features/ApplyPreset/SavePresetForm.hpp"
#include "Screens/MainWindow/Presets/PresetEditor.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

class QMenu;

namespace tarnivox {

class EmptyHint;
class HotkeysModel;
class PageScaffold;
class PanelChip;
class PresetRow;
class PresetsModel;
class RowGroup;

class PresetsPage : public QWidget {
  Q_OBJECT

 public:
  PresetsPage(PresetsModel& model, PresetEditor::Models models, HotkeysModel* hotkeys, QWidget* parent = nullptr);

  PageScaffold* scaffold() const { return scaffold_; }
  PanelChip* newPresetButton() const { return new_; }
  // The menu of "Новый пресет" as it would open now, owned by the caller.
  std::unique_ptr<QMenu> newPresetMenu();
  // Shown in place of the rows while there are no presets.
  EmptyHint* emptyHint() const { return hint_; }
  // The rows in the order of the presets.
  std::vector<PresetRow*> rows() const;

  // "Из текущих настроек…": the save form under the button.
  void startSaving();
  bool isSaving() const { return form_ != nullptr; }
  SavePresetForm* saveForm() const { return form_; }
  // "Пустой": the editor on a new preset that the list does not hold until it is saved.
  void createEmpty();
  // Opens the editor on `preset`.
  void edit(const Preset& preset);
  PresetEditor* editor() const { return editor_; }
  // Asks before deleting; deletes when the answer is "Удалить".
  void askToDelete(const Preset& preset);

  // How the page asks (a title and a message; true for "Удалить"). A message box by default.
  std::function<bool(const QString& title, const QString& message)> confirm;

  // "«Работа», правила и горячие клавиши с ним удалятся." when a hotkey applies the preset by
  // its id, else "«Работа» и правила с ним удалятся.".
  static QString deleteMessage(const Preset& preset, const std::vector<HotkeyBinding>* bindings);
  // The name asked for an empty preset when there are `count` presets: "Пресет <count + 1>".
  static QString emptyName(std::size_t count);

 private:
  void reflectModel();
  void reflectModelNow();
  std::optional<Preset> find(const Uuid& id) const;

  PresetsModel& model_;
  PresetEditor::Models models_;
  HotkeysModel* hotkeys_;
  PanelChip* new_;
  QWidget* content_;
  PageScaffold* scaffold_;
  EmptyHint* hint_;
  RowGroup* group_ = nullptr;
  std::map<Uuid, PresetRow*> rows_;
  QPointer<SavePresetForm> form_;
  QPointer<PresetEditor> editor_;
  ReflectionGuard reflection_;
};

}  // namespace tarnivox
