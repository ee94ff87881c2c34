#pragma once
// The compact presets menu of the control panel: a chip naming the active preset ("Пресет
// «Вечер»", else "Пресеты") that opens a menu of the presets, one click applying one (the active
// one checked, with a note when its last application reached no display or only some), then
// "Сохранить текущее…", which opens the save form under the chip, and "Пресеты и правила…".
// It changes nothing but through the presets model.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace tarnivox {

class PanelChip;
class PresetsModel;
class SavePresetForm;

class PresetMenu : public QWidget {
  Q_OBJECT

 public:
  // `onManage` opens the presets and rules page.
  PresetMenu(PresetsModel& model, std::function<void()> onManage, QWidget* parent = nullptr);
  ~PresetMenu() override;

  PanelChip* chip() const { return chip_; }
  // The menu as it would open now, owned by the caller.
  std::unique_ptr<QMenu> menu();
  // Shows the save form under the chip; it closes when done.
  void startSaving();
  bool isSaving() const;
  SavePresetForm* saveForm() const;

  // The note after the active preset's name, empty when there is none.
  static QString outcomeNote(bool reachedNone, bool isPartial);

 private:
  void reflectModel();
  void openMenu();

  PresetsModel& model_;
  std::function<void()> onManage_;
  PanelChip* chip_;
  QPointer<QWidget> popover_;
  QPointer<SavePresetForm> form_;
};

}  // namespace tarnivox
