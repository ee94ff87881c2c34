#include "Platform/Common/AtomicFile.hpp"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tarnivox {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    if (error) *error = QStringLiteral("Cannot create the folder %1").arg(info.absolutePath());
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {  // flushes, syncs and renames
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace tarnivox
