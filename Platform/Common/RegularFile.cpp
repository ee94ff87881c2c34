#include "Platform/Common/RegularFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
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

}  // namespace

std::string readRegularFile(const QString& path, std::size_t limit) {
  // Not blocking: opening a pipe without a writer would wait for one.
  const OpenDescriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) fail(path, std::strerror(errno));
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) fail(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) fail(path, "not a regular file");

  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(path, std::strerror(errno));
    }
    if (got == 0) return bytes;
    // The size the file had when opened says nothing about what it holds by now.
    if (bytes.size() + static_cast<std::size_t>(got) > limit)
      fail(path, "larger than " + std::to_string(limit) + " bytes");
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace tarnivox
