#pragma once
#include <QString>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

// The settings kept in one JSON file (bytes as {"$data": base64}, dates as {"$date": seconds}).
// Changes are held in memory and written together `writeDelay` after the first of a burst,
// atomically; a slider that stores every drag step costs one write, not one per step.
// The file is also written when the store is destroyed. At load, a file that cannot be read as
// settings (a pipe, a device, larger or deeper than `SettingsFile` allows, not a JSON object) is
// moved aside as "settings.json.unreadable-<seconds>" and the settings start empty.
class FileSettingsStore : public MemorySettingsStore {
  Q_OBJECT

 public:
  static constexpr Duration kDefaultWriteDelay = std::chrono::milliseconds(500);

  FileSettingsStore(QString path, Clock& clock, Duration writeDelay = kDefaultWriteDelay, QObject* parent = nullptr);
  ~FileSettingsStore() override;

  // Writes pending changes now. False when the write failed (the changes stay pending).
  bool flush();
  bool hasPendingChanges() const { return dirty_; }
  // How many times the file has been written, for tests of write coalescing.
  std::size_t writeCount() const { return writeCount_; }
  const QString& path() const { return path_; }

 protected:
  void didChange(const std::string& key) override;

 private:
  void load();

  QString path_;
  Clock& clock_;
  Duration writeDelay_;
  Timer pendingWrite_;
  bool dirty_ = false;
  std::size_t writeCount_ = 0;
  Logger log_{"Settings"};
};

}  // namespace tarnivox
