/*
 * Reloads the desk file when Qt reports a change to it or to its folder, and hands the parsed desk
 * to DeskState::followFile. Both signals lead to reload, and watch can be repeated freely because
 * it adds only paths not yet watched.
 */
#include "System/Desk/DeskWatcher.hpp"

#include <QFileInfo>

#include "Entities/Common/Logger.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {

namespace {
const Logger log{"Desk"};
}

// Only sets up the watches; the first reading needs a call to reload. The absolute path keeps
// later comparisons with the watched files valid.
DeskWatcher::DeskWatcher(DeskState& desk, QString path, QObject* parent)
    : QObject(parent), desk_(desk), path_(QFileInfo(path).absoluteFilePath()) {
  watch();
  // Editors often replace the file, which ends the watch on it; the folder tells of the new one.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    watch();
    if (QFileInfo::exists(path_)) reload();
  });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    // The folder also reports changes to its other files; while the file is still watched, those
    // are ignored.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) {
      watch();
      reload();
    }
  });
}

void DeskWatcher::watch() {
  if (QFileInfo::exists(path_) && !watcher_.files().contains(path_)) watcher_.addPath(path_);
  const QString folder = QFileInfo(path_).absolutePath();
  if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
}

bool DeskWatcher::reload() {
  std::vector<std::string> problems;
  try {
    // A throw here skips followFile, whereas entries in `problems` are only logged.
    Desk desk = DeskFile::load(path_.toStdString(), &problems);
    for (const auto& problem : problems) log.error("Desk file {}: {}", path_.toStdString(), problem);
    desk_.followFile(std::move(desk));
  } catch (const DecodingError& error) {
    log.error("Desk file {} is unreadable; the desk stays as it was: {}", path_.toStdString(), error.what());
    return false;
  }
  log.notice("Desk follows {}", path_.toStdString());
  emit reloaded();
  return true;
}

}  // namespace tarnivox
