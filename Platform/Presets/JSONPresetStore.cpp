/*
 * Reads and writes the presets file through PresetFile and keeps earlier contents in a short chain
 * of backups. A load remembers the elements it could not read and the next save hands them back to
 * the writer, so saving without loading first would drop them from the file. The raw bytes can
 * also be fetched or replaced whole, without parsing. Loading reports trouble in the log, while
 * saving and replacing throw.
 */
#include "Platform/Presets/JSONPresetStore.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <string>

#include "Entities/Common/AppPaths.hpp"
#include "Entities/Services/Common/RegularFile.hpp"
#include "Platform/Common/AtomicFile.hpp"

namespace tarnivox {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

// The whole file, or the reason it cannot be read: a regular file only, opened without waiting
// and never read past the limit.
bool readWhole(const QString& path, QByteArray& bytes, std::string& error) {
  try {
    bytes = QByteArray::fromStdString(readRegularFile(path, JSONPresetStore::maximumFileSize));
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

}  // namespace

QString JSONPresetStore::defaultPath() {
  return QString::fromStdString((AppPaths::current().data / "presets.json").string());
}

JSONPresetStore::JSONPresetStore(QString path) : path_(std::move(path)) {}

QString JSONPresetStore::backupPath(int generation) const {
  const QString newest = path_ + QStringLiteral(".bak");
  return generation == 0 ? newest : newest + QLatin1Char('.') + QString::number(generation);
}

PresetStore::Contents JSONPresetStore::load() {
  // Cleared before the early returns, so that elements of a former load are not written into a
  // file they did not come from.
  unreadablePresets_.clear();
  unreadableRules_.clear();
  removeAtomicWriteLeftovers(path_);
  if (!QFileInfo::exists(path_)) return {};

  QByteArray bytes;
  std::string error;
  if (readWhole(path_, bytes, error)) {
    try {
      PresetFile file = PresetFile::read(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      if (!file.skipped.empty()) {
        for (const auto& skipped : file.skipped) log_.error("Skipped an unreadable preset or rule: {}", skipped.what());
        // A copy, because the file stays in use; the load goes on even when the backup fails.
        backUp(false);
      }
      unreadablePresets_ = std::move(file.unreadablePresets);
      unreadableRules_ = std::move(file.unreadableRules);
      return {std::move(file.presets), std::move(file.rules)};
    } catch (const DecodingError& decoding) {
      error = decoding.what();
    }
  }
  log_.error("Presets file unreadable, starting empty: {}", error);
  // Moved away so that the next save does not overwrite the only copy.
  backUp(true);
  return {};
}

void JSONPresetStore::save(const std::vector<Preset>& presets, const std::vector<Rule>& rules) {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot create the folder " + text(folder));
  const std::string content = PresetFile::write(presets, rules, unreadablePresets_, unreadableRules_);
  QString error;
  if (!writeFileAtomically(path_, QByteArray::fromStdString(content), &error))
    throw std::runtime_error("Cannot write " + text(path_) + ": " + text(error));
}

// A missing, irregular or oversized file gives nullopt alike; the reason is dropped.
std::optional<std::string> JSONPresetStore::fileBytes() const {
  QByteArray bytes;
  std::string ignored;
  if (!readWhole(path_, bytes, ignored)) return std::nullopt;
  return bytes.toStdString();
}

void JSONPresetStore::replaceFile(const std::string& bytes) {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot create the folder " + text(folder));
  // A missing file needs no backup; a failed backup stops here, before the current file is
  // touched.
  if (QFileInfo::exists(path_) && !backUp(false)) throw std::runtime_error("Cannot back up " + text(path_));
  QString error;
  if (!writeFileAtomically(path_, QByteArray::fromStdString(bytes), &error))
    throw std::runtime_error("Cannot write " + text(path_) + ": " + text(error));
}

bool JSONPresetStore::backUp(bool move) {
  const QString newest = backupPath(0);
  // The same bytes again (the same unreadable file at every launch): the newest backup already
  // holds them, and rotating would only push an older, different backup out.
  QByteArray current;
  QByteArray previous;
  std::string ignored;
  if (QFileInfo::exists(newest) && readWhole(path_, current, ignored) && readWhole(newest, previous, ignored) &&
      current == previous) {
    // The backup already exists, but a move must still leave no file at the original path.
    if (move && !QFile::remove(path_)) {
      log_.error("Back up presets file failed: {}", "cannot remove " + text(path_));
      return false;
    }
    return true;
  }

  // Oldest first, since QFile's rename and copy refuse an existing target. With A in .bak.2, B in
  // .bak.1 and C in .bak, A is deleted, B and C each move down one, and the current file becomes
  // .bak. Results are ignored because a generation may be missing.
  QFile::remove(backupPath(2));
  QFile::rename(backupPath(1), backupPath(2));
  QFile::rename(newest, backupPath(1));
  QFile file(path_);
  const bool done = move ? file.rename(newest) : file.copy(newest);
  if (!done) log_.error("Back up presets file failed: {}", text(file.errorString()));
  return done;
}

}  // namespace tarnivox
