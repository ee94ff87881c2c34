/*
 * Opens URLs through Qt's desktop services and tells beforehand whether a URL's scheme seems to
 * have an application. canOpen() accepts a few common schemes outright and looks up the others as
 * a mime type in the association files and desktop entries, config folders before data folders.
 * The files are read again on each lookup, so an application installed meanwhile is found, at the
 * price of disk reads on the calling thread.
 */
#include "Platform/Common/DesktopURLOpener.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace tarnivox {

namespace {

QStringList folders(const char* homeVariable, const QString& homeFallback, const char* listVariable,
                    const QString& listFallback) {
  QString home = qEnvironmentVariable(homeVariable);
  if (home.isEmpty()) home = QDir::homePath() + homeFallback;
  QString list = qEnvironmentVariable(listVariable);
  if (list.isEmpty()) list = listFallback;
  // The user's own folder comes first, then the list's in their order. Empty parts, as in
  // "/a::/b", are dropped, since an empty folder would turn into a lookup from the root of the
  // file system.
  return QStringList{home} + list.split(':', Qt::SkipEmptyParts);
}

// The mime types a file lists for its applications: "MimeType=" lines of a desktop entry, and
// in an associations file the keys of every group but "[Removed Associations]".
bool lists(const QString& path, const QString& mimeType) {
  QFile file(path);
  if (file.size() > 4 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) return false;
  bool removed = false;
  while (!file.atEnd()) {
    const auto line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith('[')) {
      // Set anew at each group header, so skipping ends with the next group.
      removed = line == QLatin1String("[Removed Associations]");
      continue;
    }
    if (removed) continue;
    const auto equals = line.indexOf('=');
    if (equals < 0) continue;
    const auto key = line.left(equals).trimmed();
    // "x-scheme-handler/foo=app.desktop" counts; "x-scheme-handler/foo=" names no application, and
    // the search goes on.
    if (key == mimeType && !line.mid(equals + 1).trimmed().isEmpty()) return true;
    if (key == QLatin1String("MimeType") && line.mid(equals + 1).split(';', Qt::SkipEmptyParts).contains(mimeType))
      return true;
  }
  return false;
}

}  // namespace

QStringList DesktopURLOpener::dataFolders() {
  return folders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                 QStringLiteral("/usr/local/share:/usr/share"));
}

QStringList DesktopURLOpener::configFolders() {
  return folders("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
}

bool DesktopURLOpener::isDeclared(const QString& mimeType) {
  for (const auto& folder : configFolders())
    if (lists(folder + QStringLiteral("/mimeapps.list"), mimeType)) return true;
  for (const auto& folder : dataFolders()) {
    const QDir applications(folder + QStringLiteral("/applications"));
    for (const auto& name : {QStringLiteral("mimeapps.list"), QStringLiteral("mimeinfo.cache")})
      if (lists(applications.filePath(name), mimeType)) return true;
    for (const auto& entry : applications.entryList({QStringLiteral("*.desktop")}, QDir::Files))
      if (lists(applications.filePath(entry), mimeType)) return true;
  }
  return false;
}

void DesktopURLOpener::open(const std::string& url) {
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) logger_.error("Cannot open {}", url);
}

bool DesktopURLOpener::canOpen(const std::string& url) const {
  // Without xdg-open on the search path even http is reported as not openable.
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
  const auto scheme = QUrl(QString::fromStdString(url)).scheme().toLower();
  for (const char* known : {"http", "https", "mailto", "file"})
    if (scheme == QLatin1String(known)) return true;
  // A URL without a scheme is turned down before any file is read.
  return !scheme.isEmpty() && isDeclared(QStringLiteral("x-scheme-handler/") + scheme);
}

}  // namespace tarnivox
