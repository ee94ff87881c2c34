/*
 * Reads a whole file into a string under a size cap. Both public functions share one helper, which
 * opens the path first and then checks type, owner and size on the open descriptor, so the checks
 * and the reading concern the same file even if the path is replaced meanwhile. Each refusal is
 * thrown, and unwinding closes the descriptor.
 */
#include "Entities/Services/Common/RegularFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tarnivox {

namespace {

[[noreturn]] void fail(const QString& path, const std::string& why) {
  throw std::runtime_error("Cannot read " + path.toStdString() + ": " + why);
}

// Closes the descriptor at the end of the scope.
struct OpenDescriptor {
  int fd;
  ~OpenDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string read(const QString& path, std::size_t limit, bool ownOnly) {
  // Not blocking: opening a pipe without a writer would wait for one.
  const OpenDescriptor file{::open(QFile::encodeName(path).constData(),
                                   O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (ownOnly ? O_NOFOLLOW : 0))};
  // Without O_NOFOLLOW, ELOOP means too many links to follow, so the system's own text is kept.
  if (file.fd < 0) fail(path, ownOnly && errno == ELOOP ? "a symbolic link" : std::strerror(errno));
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) fail(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) fail(path, "not a regular file");
  if (ownOnly && status.st_uid != ::geteuid()) fail(path, "owned by another user");
  const auto tooLarge = [&] { fail(path, "larger than " + std::to_string(limit) + " bytes"); };
  // A file of exactly `limit` bytes passes, here and in the loop.
  if (status.st_size > 0 && static_cast<std::uintmax_t>(status.st_size) > limit) tooLarge();

  std::string bytes;
  // Only a hint for the allocation: a file reporting size 0 is still read to its end.
  bytes.reserve(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)));
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      // A signal came before any byte was read, so repeating the call loses nothing.
      if (errno == EINTR) continue;
      fail(path, std::strerror(errno));
    }
    if (got == 0) return bytes;
    // The size the file had when opened says nothing about what it holds by now.
    if (bytes.size() + static_cast<std::size_t>(got) > limit) tooLarge();
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string readRegularFile(const QString& path, std::size_t limit) { return read(path, limit, false); }

std::string readOwnRegularFile(const QString& path, std::size_t limit) { return read(path, limit, true); }

}  // namespace tarnivox
