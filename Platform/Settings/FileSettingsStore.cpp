#include "Platform/Settings/FileSettingsStore.hpp"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "Entities/Services/Common/RegularFile.hpp"
#include "Entities/Settings/SettingsFile.hpp"
#include "Platform/Common/AtomicFile.hpp"

namespace tarnivox {

FileSettingsStore::FileSettingsStore(QString path, Clock& clock, Duration writeDelay, QObject* parent)
    : MemorySettingsStore(parent), path_(std::move(path)), clock_(clock), writeDelay_(writeDelay) {
  load();
}

FileSettingsStore::~FileSettingsStore() {
  if (dirty_) flush();
}

void FileSettingsStore::load() {
  removeAtomicWriteLeftovers(path_);
  const QFileInfo entry(path_);
  if (!entry.exists()) return;  // a first start, or a link to nothing
  std::string why;
  try {
    std::size_t skipped = 0;
    PropertyDictionary values = SettingsFile::read(readRegularFile(path_, SettingsFile::maximumSize), &skipped);
    if (skipped > 0) log_.error("Skipped {} unreadable settings", skipped);
    resetValues(std::move(values));
    return;
  } catch (const std::exception& error) {
    why = error.what();
  }
  // A folder stays where it is (the writes fail and say so). Anything else is kept for the user
  // under another name, so that the next write neither overwrites it nor writes through a link
  // to something that is not a settings file.
  if (entry.isDir()) {
    log_.error("Cannot read the settings file; settings start empty: {}", why);
    return;
  }
  const QString aside =
      path_ + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentSecsSinceEpoch());
  if (QFile::rename(path_, aside))
    log_.error("The settings file cannot be read; it was moved aside and settings start empty: {}", why);
  else
    log_.error("The settings file cannot be read nor moved aside; settings start empty: {}", why);
}

void FileSettingsStore::didChange(const std::string&) {
  dirty_ = true;
  if (pendingWrite_) return;  // a write is already on its way and will carry this change
  pendingWrite_ = clock_.schedule(writeDelay_, [this] {
    pendingWrite_.reset();
    flush();
  });
}

bool FileSettingsStore::flush() {
  pendingWrite_.reset();
  if (!dirty_) return true;
  const std::string text = SettingsFile::write(dictionary());
  QString error;
  if (!writeFileAtomically(path_, QByteArray::fromStdString(text), &error)) {
    log_.error("Cannot write the settings file: {}", error.toStdString());
    return false;
  }
  dirty_ = false;
  ++writeCount_;
  return true;
}

}  // namespace tarnivox
