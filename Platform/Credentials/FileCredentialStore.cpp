/*
 * Keeps each secret in a file of its own and replaces it whole. Both secret() and setSecret() get
 * their path from fileOf(), which throws on a name that is not plain. Reading checks the opened
 * file's type, owner, mode and size before it takes any content; writing fills a temporary file
 * and renames it, so a failed write leaves the earlier secret in place.
 */
#include "Platform/Credentials/FileCredentialStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Entities/Common/AppPaths.hpp"

namespace tarnivox {

namespace {

// The largest secret read back; a larger file is not one of ours.
constexpr std::size_t kMaxSecretSize = 64 * 1024;

[[noreturn]] void fail(const std::string& what, int code) {
  throw std::runtime_error(what + ": " + std::strerror(code));
}

// Without '/' a name cannot leave the folder. The refused leading '.' also keeps items apart from
// the temporary names of setSecret(), such as ".token.new" for "token".
bool isPlainName(std::string_view item) {
  return !item.empty() && item.size() <= 64 && item.front() != '.' && std::all_of(item.begin(), item.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
  });
}

}  // namespace

FileCredentialStore::FileCredentialStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path FileCredentialStore::defaultFolder() {
  return AppPaths::current().config / "credentials";
}

std::filesystem::path FileCredentialStore::fileOf(std::string_view item) const {
  if (!isPlainName(item)) throw std::runtime_error("Invalid credential item name");
  return folder_ / std::string(item);
}

// Only a missing file gives nullopt; a stored empty secret comes back as an empty string, and a
// refused file throws.
std::optional<std::string> FileCredentialStore::secret(std::string_view item) const {
  const auto path = fileOf(item);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("Cannot open the credential", errno);
  }
  struct stat status {};
  // Asked of the descriptor, so the answers are about the very file that is read. Mode 0640 & 077
  // leaves 040 and is refused; 0600 leaves 0.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid() ||
      (status.st_mode & 077) != 0 || static_cast<std::size_t>(status.st_size) > kMaxSecretSize) {
    ::close(fd);
    throw std::runtime_error("The credential file is not the user's alone");
  }
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const auto count = ::read(fd, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  ::close(fd);
  text.resize(done);
  return text;
}

void FileCredentialStore::setSecret(std::string_view item, const std::string& secret) {
  const auto path = fileOf(item);
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) fail("Cannot create the credential folder", error.value());
  // Needed on every write: create_directories() follows the umask and leaves an existing folder's
  // mode as it was.
  if (::chmod(folder_.c_str(), 0700) != 0) fail("Cannot restrict the credential folder", errno);

  // Written beside the final file with mode 0600 from the start, then renamed over it.
  const auto temporary = folder_ / ("." + std::string(item) + ".new");
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fail("Cannot write the credential", errno);
  std::size_t done = 0;
  bool ok = true;
  while (done < secret.size()) {
    const auto count = ::write(fd, secret.data() + done, secret.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  const int code = errno;
  // Synced before the rename, so that the final name does not come to stand for content that is
  // not yet on disk.
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    fail("Cannot write the credential", ok ? errno : code);
  }
}

}  // namespace tarnivox
