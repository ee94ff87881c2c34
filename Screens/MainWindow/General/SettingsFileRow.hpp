#pragma once
// Moves all settings to and from a JSON file through the settings-transfer model: "Экспорт…"
// asks where to save (proposing "Tarnivox.json"), "Импорт…" which file to read; a cancelled
// panel does nothing. The outcome is the model's message, which the page shows.

#include <functional>
#include <optional>

#include <QString>

#include "Shared/Controls/RowGroup.hpp"

namespace tarnivox {

class PanelChip;
class SettingsTransferModel;

class SettingsFileRow : public SettingRow {
  Q_OBJECT

 public:
  enum class Purpose { save, open };
  // Asks the user for a file; nothing when cancelled.
  using Chooser = std::function<std::optional<QString>(Purpose, QWidget* parent)>;

  explicit SettingsFileRow(SettingsTransferModel& model, QWidget* parent = nullptr);

  PanelChip* exportButton() const { return export_; }
  PanelChip* importButton() const { return import_; }

  // Modal file panels of JSON files only; the save panel proposes "Tarnivox.json".
  static std::optional<QString> fileDialog(Purpose purpose, QWidget* parent);
  // The panels the row shows; tests put their own here.
  Chooser chooser = fileDialog;

  static constexpr int spacing = 6;

 private:
  void exportSettings();
  void importSettings();

  SettingsTransferModel& model_;
  PanelChip* export_;
  PanelChip* import_;
};

}  // namespace tarnivox
