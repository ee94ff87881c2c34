/*
 * Turns starting at login on and off by writing or deleting one desktop entry file. The file
 * itself is the only record of the setting: status reads it afresh on each call, so changes made
 * by other programs show up without any notification. Failures to write or remove are thrown as
 * runtime errors, while failures to read count as off.
 */
#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/AppPaths.hpp"
#include "Entities/Settings/DesktopEntry.hpp"
#include "Platform/Common/AtomicFile.hpp"
#include "Entities/Services/Common/RegularFile.hpp"

namespace tarnivox {

namespace {

// An entry is a few lines; anything larger is not one of ours.
constexpr std::size_t kEntryLimit = 64 * 1024;

}  // namespace

QString XDGAutostartLoginItem::defaultFile() {
  // The autostart folder is a sibling of the application's own configuration folder, hence the
  // step up to the parent.
  const auto folder = AppPaths::current().config.parent_path() / "autostart";
  return QString::fromStdString((folder / (std::string(AppIdentity::identifier) + ".desktop")).string());
}

XDGAutostartLoginItem::XDGAutostartLoginItem(QString entryFile, QString program,
                                             std::function<void(const QUrl&)> openURL)
    : entryFile_(std::move(entryFile)), program_(std::move(program)), openURL_(std::move(openURL)) {}

LoginItemStatus XDGAutostartLoginItem::status() const {
  const QFileInfo entry(entryFile_);
  if (!entry.exists()) return LoginItemStatus::off;
  try {
    return DesktopEntry::isHidden(readRegularFile(entryFile_, kEntryLimit)) ? LoginItemStatus::off
                                                                            : LoginItemStatus::on;
  } catch (const std::runtime_error&) {
    // There, but not a readable entry: the session starts nothing from it.
    return LoginItemStatus::off;
  }
}

void XDGAutostartLoginItem::registerItem() {
  const std::string entry = DesktopEntry::autostart(AppIdentity::name, program_.toStdString());
  QString error;
  if (!writeFileAtomically(entryFile_, QByteArray::fromStdString(entry), &error))
    throw std::runtime_error("Cannot write " + entryFile_.toStdString() + ": " + error.toStdString());
}

void XDGAutostartLoginItem::unregisterItem() {
  QFile entry(entryFile_);
  // exists() follows links and reports false for a link whose target is gone, so links are tested
  // separately; otherwise a dangling one would stay behind. With no entry at all this does
  // nothing.
  if (QFileInfo(entryFile_).isSymLink() || entry.exists()) {
    if (!entry.remove())
      throw std::runtime_error("Cannot remove " + entryFile_.toStdString() + ": " + entry.errorString().toStdString());
  }
}

void XDGAutostartLoginItem::openSystemSettings() {
  // absolutePath() is the folder that holds the entry, not the entry itself.
  if (openURL_) openURL_(QUrl::fromLocalFile(QFileInfo(entryFile_).absolutePath()));
}

}  // namespace tarnivox
