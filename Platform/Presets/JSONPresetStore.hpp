#pragma once
// The presets file, "presets.json" in the application's folder, with up to three backups beside
// it: presets.json.bak (newest), presets.json.bak.1 and presets.json.bak.2 (oldest).
//
// Loading never fails: a missing file gives empty lists; a file that cannot be read as a whole
// (also a pipe, a device, or a file larger than an archive can carry) is moved to the newest
// backup and the lists start empty; a preset or rule that cannot be read
// is logged, the file is copied to the newest backup and the rest loads. Such elements are kept
// and written back in their places by the next save, so a file from a newer version loses
// nothing. A backup that would be byte-identical to the newest one is not made again, so
// repeated launches over the same file do not push older backups out.
//
// Saving writes the whole file atomically, pretty-printed with sorted keys; it makes no backup.
// Replacing the file with an imported one backs the current file up first.
// The store runs on the main thread, synchronously.

#include <QString>

#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Preset/PresetFile.hpp"
#include "Entities/Services/Preset/PresetStore.hpp"
#include "Entities/Settings/SettingsArchive.hpp"

namespace tarnivox {

class JSONPresetStore : public PresetStore {
 public:
  // The largest presets file read: the settings archive carries it whole.
  static constexpr std::size_t maximumFileSize = SettingsArchive::maximumSize;

  // <data>/presets.json (AppPaths).
  static QString defaultPath();

  // Touches no file.
  explicit JSONPresetStore(QString path);

  Contents load() override;
  // Throws std::runtime_error when the folder cannot be made or the file cannot be written.
  void save(const std::vector<Preset>& presets, const std::vector<Rule>& rules) override;
  std::optional<std::string> fileBytes() const override;
  // Throws std::runtime_error also when the current file cannot be backed up.
  void replaceFile(const std::string& bytes) override;

  const QString& path() const { return path_; }
  // The backup files, newest first.
  QString backupPath(int generation) const;

 private:
  // Moves or copies the file to the newest backup, rotating the older ones; false when it could
  // not.
  bool backUp(bool move);

  QString path_;
  // Elements of the last load that could not be read, written back by the next save.
  std::vector<PresetFile::Unreadable> unreadablePresets_;
  std::vector<PresetFile::Unreadable> unreadableRules_;
  Logger log_{"Presets"};
};

}  // namespace tarnivox
