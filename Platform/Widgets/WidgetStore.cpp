/*
 * Writes the snapshot by preparing its folder, encoding it and replacing the file in one step, and
 * reads it back under a size limit. Expected failures do not reach the caller: save logs and
 * returns, load falls back to the empty snapshot.
 */
#include "Platform/Widgets/WidgetStore.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Entities/Common/AppPaths.hpp"
#include "Entities/Common/Logger.hpp"
#include "Platform/Common/AtomicFile.hpp"
#include "Entities/Services/Common/RegularFile.hpp"

namespace tarnivox {

namespace {

Logger& logger() {
  static Logger log{"Widgets"};
  return log;
}

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The shared folder, made 0700 where it is missing (its parents as the process's mask gives).
bool makeContainer(const std::filesystem::path& folder, std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (error) {
    why = error.message();
    return false;
  }
  // mkdir sets the mode at creation, so a new folder is private from the start. An existing one is
  // accepted with the mode it has.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
    return false;
  }
  // EEXIST also comes back for a plain file of that name, so the kind is checked separately.
  if (!std::filesystem::is_directory(folder, error)) {
    why = "not a folder";
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path WidgetStore::fileLocation() {
  const auto paths = AppPaths::current();
  if (paths.data.empty()) return {};
  return paths.appGroup() / fileName;
}

void WidgetStore::save(const WidgetSnapshot& snapshot, const std::filesystem::path& file) {
  std::string why;
  // The empty path has to be caught first, since it has no parent folder to make.
  if (file.empty() || !makeContainer(file.parent_path(), why)) {
    logger().error("App Group {} unavailable: widgets show nothing", appGroup);
    return;
  }
  const auto text = snapshot.encoded();
  QString error;
  if (!writeFileAtomically(qpath(file), QByteArray::fromStdString(text), &error))
    logger().error("Widget snapshot not saved: {}", error.toStdString());
}

WidgetSnapshot WidgetStore::load(const std::filesystem::path& file) {
  if (file.empty()) return {};
  std::string text;
  try {
    // No file yet, no permission, not a regular file or past the size limit: nothing to show.
    text = readRegularFile(qpath(file), WidgetSnapshot::maxFileSize);
  } catch (const std::exception&) {
    return {};
  }
  // Unlike a failed read, which is normal before the first save, text that does not decode is
  // logged.
  try {
    return WidgetSnapshot::decode(text);
  } catch (const DecodingError& error) {
    logger().error("Widget snapshot unreadable: {}", error.what());
    return {};
  }
}

}  // namespace tarnivox
