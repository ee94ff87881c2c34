#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <string_view>

#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/AppPaths.hpp"
#include "Platform/Common/AtomicFile.hpp"
#include "Platform/Common/RegularFile.hpp"

namespace tarnivox {

namespace {

// An entry is a few lines; anything larger is not one of ours.
constexpr std::size_t kEntryLimit = 64 * 1024;

// Whether the "[Desktop Entry]" group says Hidden=true.
bool isHidden(std::string_view text) {
  bool inMainGroup = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup || !line.starts_with("Hidden")) continue;
    auto rest = line.substr(6);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    return rest == "true";
  }
  return false;
}

// The entry's Exec value for `program`.
std::string execValue(const std::string& program) {
  // The argument in double quotes, with the four characters that keep a meaning there escaped;
  // a literal percent sign doubled; then the value escapes of every string in the file.
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

}  // namespace

QString XDGAutostartLoginItem::defaultFile() {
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
    return isHidden(readRegularFile(entryFile_, kEntryLimit)) ? LoginItemStatus::off : LoginItemStatus::on;
  } catch (const std::runtime_error&) {
    // There, but not a readable entry: the session starts nothing from it.
    return LoginItemStatus::off;
  }
}

void XDGAutostartLoginItem::registerItem() {
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(AppIdentity::name) +
                            "\nExec=" + execValue(program_.toStdString()) + "\nTerminal=false\n";
  QString error;
  if (!writeFileAtomically(entryFile_, QByteArray::fromStdString(entry), &error))
    throw std::runtime_error("Cannot write " + entryFile_.toStdString() + ": " + error.toStdString());
}

void XDGAutostartLoginItem::unregisterItem() {
  QFile entry(entryFile_);
  if (QFileInfo(entryFile_).isSymLink() || entry.exists()) {
    if (!entry.remove())
      throw std::runtime_error("Cannot remove " + entryFile_.toStdString() + ": " + entry.errorString().toStdString());
  }
}

void XDGAutostartLoginItem::openSystemSettings() {
  if (openURL_) openURL_(QUrl::fromLocalFile(QFileInfo(entryFile_).absolutePath()));
}

}  // namespace tarnivox
