#include "Platform/Settings/FileSettingsStore.hpp"

#include <QDateTime>
#include <QFile>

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
  QFile file(path_);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    log_.error("Cannot read the settings file: {}", file.errorString().toStdString());
    return;
  }
  const QByteArray bytes = file.readAll();
  Json root;
  try {
    root = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::exception&) {
    root = nullptr;
  }
  if (!root.is_object()) {
    // Keep the unreadable file for the user instead of overwriting it at the next write.
    const QString aside = path_ + QStringLiteral(".unreadable-") +
                          QString::number(QDateTime::currentSecsSinceEpoch());
    file.close();
    QFile::rename(path_, aside);
    log_.error("The settings file is not a JSON object; it was moved aside and settings start empty");
    return;
  }
  PropertyDictionary values;
  std::size_t skipped = 0;
  for (const auto& [key, element] : root.items()) {
    if (auto value = fromTaggedJson(element)) {
      values.emplace(key, std::move(*value));
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) log_.error("Skipped {} unreadable settings", skipped);
  resetValues(std::move(values));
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
  Json root = Json::object();
  for (const auto& [key, value] : dictionary()) root[key] = toTaggedJson(value);
  const std::string text = root.dump(2) + "\n";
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
