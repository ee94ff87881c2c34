#include "Platform/Common/AtomicFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace tarnivox {

namespace {

// ".<name>." then six of these, then ".tmp".
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kSuffix = ".tmp";

std::string temporaryName(std::string_view name) {
  std::string out = ".";
  out += name;
  out += '.';
  for (std::size_t i = 0; i < kRandomLength; ++i)
    out += kAlphabet[QRandomGenerator::global()->bounded(static_cast<quint32>(kAlphabet.size()))];
  out += kSuffix;
  return out;
}

bool isTemporaryName(std::string_view entry, std::string_view name) {
  const std::size_t random = 1 + name.size() + 1;
  if (entry.size() != random + kRandomLength + kSuffix.size()) return false;
  if (entry[0] != '.' || entry.substr(1, name.size()) != name || entry[random - 1] != '.') return false;
  if (entry.substr(random + kRandomLength) != kSuffix) return false;
  return entry.substr(random, kRandomLength).find_first_not_of(kAlphabet) == std::string_view::npos;
}

// The file a write of `path` replaces: where a symbolic link there leads, else `path` itself.
QString finalPath(const QString& path) {
  const QFileInfo info(path);
  if (!info.isSymLink()) return info.absoluteFilePath();
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QString systemError(const QString& what, int code) {
  return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}

// Writes all of `bytes`, then flushes them to the disk unless they need not outlast this boot.
bool writeAll(int fd, const QByteArray& bytes, FileLifetime lifetime) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const auto count = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = EIO;
      return false;
    }
    done += count;
  }
  return lifetime == FileLifetime::thisBoot || ::fsync(fd) == 0;
}

}  // namespace

int removeAtomicWriteLeftovers(const QString& path) {
  const QFileInfo info(finalPath(path));
  const std::string name = QFile::encodeName(info.fileName()).toStdString();
  const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 0;
  DIR* entries = ::fdopendir(folder);
  if (!entries) {
    ::close(folder);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryName(entry->d_name, name)) continue;
    // Only a regular file of ours, never a symbolic link (nor what it points to).
    struct stat seen {};
    if (::fstatat(folder, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != ::geteuid())
      continue;
    const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    // A write in progress holds its file locked: only what a killed write left is free.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folder, entry->d_name, 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(entries);  // closes `folder` too
  return removed;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, FileLifetime lifetime) {
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QFileInfo info(finalPath(path));
  const QString folder = info.absolutePath();
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("Cannot create the folder %1").arg(folder));
  removeAtomicWriteLeftovers(path);

  const std::string target = QFile::encodeName(info.absoluteFilePath()).toStdString();
  // A file the user made read-only stays as it is.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
    return fail(systemError(QStringLiteral("Cannot write %1").arg(info.absoluteFilePath()), errno));
  const std::string prefix = QFile::encodeName(folder).toStdString() + "/";
  const std::string name = QFile::encodeName(info.fileName()).toStdString();
  std::string temporary;
  int fd = -1;
  // 0666 less the umask, as for any new file; a name already taken is drawn again.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = prefix + temporaryName(name);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(systemError(QStringLiteral("Cannot create a temporary file in %1").arg(folder), errno));
  // Locked while it is written, so that a sweep for leftovers leaves it alone.
  ::flock(fd, LOCK_EX);

  struct stat replaced {};
  bool done = true;
  int code = 0;
  QString what;
  if (::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
      ::fchmod(fd, replaced.st_mode & 0777) != 0) {
    done = false;
    code = errno;
    what = QStringLiteral("Cannot give the new file the permissions of %1").arg(info.absoluteFilePath());
  } else if (!writeAll(fd, bytes, lifetime)) {
    done = false;
    code = errno;
    what = QStringLiteral("Cannot write %1").arg(QFile::decodeName(temporary.c_str()));
  } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
    done = false;
    code = errno;
    what = QStringLiteral("Cannot replace %1").arg(info.absoluteFilePath());
  }
  if (!done) ::unlink(temporary.c_str());
  ::close(fd);
  if (!done) return fail(systemError(what, code));
  return true;
}

}  // namespace tarnivox
