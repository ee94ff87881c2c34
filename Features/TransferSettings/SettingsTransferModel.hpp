#pragma once
// Moves the application's settings and its presets file in one JSON file (the settings archive)
// to another machine. Export takes every setting of the application's store and the presets
// file as it stands; import puts the archive's presets in place through the preset store (the
// current file kept as its newest backup), only then merges the archive's settings over the
// current ones, and asks for a restart. Rules that run a command arrive switched off, and the
// archive never carries the command channels' switches or the HTTP token.
//
// Both run synchronously on the main thread; the outcome is in `message` and `failed`.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Preset/PresetStore.hpp"
#include "Entities/Services/Settings/SettingsFiles.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class SettingsTransferModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
  Q_PROPERTY(bool needsRestart READ needsRestart NOTIFY needsRestartChanged)

 public:
  static constexpr std::string_view exportFailedText = "Не удалось сохранить файл";
  static constexpr std::string_view importFailedText = "Не удалось загрузить настройки";
  static constexpr std::string_view newerVersionText = "Файл из более новой версии Tarnivox";
  static constexpr std::string_view notOursText = "Это не файл настроек Tarnivox";
  // The name the export suggests.
  static constexpr std::string_view suggestedName = "Tarnivox.json";

  SettingsTransferModel(PresetStore& presets, SettingsStore& defaults, SettingsFiles& files,
                        QObject* parent = nullptr);

  const std::optional<std::string>& message() const { return message_; }
  bool failed() const { return failed_; }
  // True after a successful import, for the rest of the run.
  bool needsRestart() const { return needsRestart_; }

  void exportTo(const QString& path);
  void importFrom(const QString& path);

  // After an import has put its presets file in place: the presets model reloads.
  std::function<void()> onPresetsImported;

 signals:
  void messageChanged();
  void failedChanged();
  void needsRestartChanged();

 private:
  void report(std::string message, bool failed);

  std::optional<std::string> message_;
  bool failed_ = false;
  bool needsRestart_ = false;
  PresetStore& presets_;
  SettingsStore& defaults_;
  SettingsFiles& files_;
  Logger logger_{"Settings"};
};

}  // namespace tarnivox
