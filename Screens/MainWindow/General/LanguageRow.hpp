#pragma once
// The interface language: a picker of "Как в системе" and our languages, stored as the
// application's own "AppleLanguages" when the user changes it (never for the first value), and,
// while the choice differs from the language the run started with, the caption "Язык сменится
// после перезапуска" and "Перезапустить".

#include <functional>

#include <QString>

#include "Shared/Controls/RowGroup.hpp"

class QComboBox;

namespace tarnivox {

class PanelChip;
class SettingsStore;

class LanguageRow : public SettingRow {
  Q_OBJECT

 public:
  // Starts at the saved language; `relaunch` runs from "Перезапустить" (absent: no button).
  LanguageRow(SettingsStore& defaults, QString atLaunch, std::function<void()> relaunch, QWidget* parent = nullptr);

  const QString& choice() const { return choice_; }
  QComboBox* picker() const { return picker_; }
  PanelChip* restartButton() const { return restart_; }

  static constexpr int spacing = 8;

 private:
  void choose(const QString& code);
  void reflect();

  SettingsStore& defaults_;
  QString atLaunch_;
  QString choice_;
  QComboBox* picker_;
  PanelChip* restart_;
};

}  // namespace tarnivox
