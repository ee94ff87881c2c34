#include "Platform/Display/LibraryDisplayOverrides.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <cerrno>

#include "Entities/Display/DisplayOverrideWriteError.hpp"
#include "Entities/Display/PropertyListLimits.hpp"
#include "Entities/Services/Common/MainThreadCompletion.hpp"

namespace tarnivox {

namespace {

// A prefix followed by one or more lower-case hexadecimal digits; gives what follows them.
std::optional<std::string_view> hexComponent(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  text.remove_prefix(prefix.size());
  std::size_t digits = 0;
  while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || (text[digits] >= 'a' && text[digits] <= 'f')))
    ++digits;
  if (digits == 0) return std::nullopt;
  return text.substr(digits);
}

}  // namespace

bool LibraryDisplayOverrides::isAcceptablePath(std::string_view path) {
  const auto afterVendor = hexComponent(path, "DisplayVendorID-");
  if (!afterVendor || !afterVendor->starts_with('/')) return false;
  const auto afterProduct = hexComponent(afterVendor->substr(1), "DisplayProductID-");
  return afterProduct && afterProduct->empty();
}

std::optional<Bytes> LibraryDisplayOverrides::read(const std::string& relativePath, bool system) const {
  // The same check as for writing: a path of any other form could reach outside the folders.
  if (!isAcceptablePath(relativePath)) {
    logger_.error("Display override read refused: unexpected path {}", relativePath);
    return std::nullopt;
  }
  // Only a regular file no larger than any real override is read: a device, a pipe or a huge
  // file stands there as unreadable, in bounded time and memory.
  const std::string path = (system ? folders_.systemRoot() : folders_.root()) + "/" + relativePath;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<Bytes> result;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) <= PropertyListLimits::maxBytes) {
    // One byte more than its size tells a file that grew since: unreadable too.
    Bytes bytes(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {
        bytes.resize(filled);
        result = std::move(bytes);
        break;
      }
      filled += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return result;
}

QCoro::Task<void> LibraryDisplayOverrides::write(std::optional<Bytes> data, std::string relativePath) {
  if (!isAcceptablePath(relativePath)) {
    logger_.error("Display override write refused: unexpected path {}", relativePath);
    throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::fileWriteInvalidFileName);
  }
  const std::string root = folders_.root();
  const std::string fullPath = root + "/" + relativePath;
  const std::string folder = fullPath.substr(0, fullPath.rfind('/'));
  const bool removes = !data.has_value();

  std::vector<PrivilegedStep> steps;
  if (data) {
    // The bytes reach the privileged step on its standard input, never through a file the
    // user could swap; paths and owner are its positional parameters, never part of the script.
    steps = {{{"/bin/mkdir", "-p", "--", folder}},
             {{"/bin/sh", "-c", std::string(installScript), "sh", folder, fullPath, OverrideFolders::fileOwner()},
              false,
              std::move(data)}};
  } else {
    // The vendor folder and the overrides folder go when emptied; nothing above the root.
    steps = {{{"/bin/rm", "-f", "--", fullPath}},
             {{"/bin/rmdir", "--", folder}, true},
             {{"/bin/rmdir", "--", root}, true}};
  }

  logger_.notice("Writing display override {}, remove: {}", relativePath, removes);
  auto runPrompt = [&](auto complete) {
    prompt_.run(std::string(promptText), steps, complete);
  };
  const PrivilegedOutcome outcome = co_await MainThreadCompletion<PrivilegedOutcome>(runPrompt);
  if (!outcome.launched) throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::launchFailed);
  if (outcome.exitStatus == 0) co_return;
  const std::string text = QString::fromUtf8(outcome.standardError.data(),
                                             static_cast<qsizetype>(outcome.standardError.size()))
                               .toStdString();
  logger_.error("Display override write failed: {}", text);
  if (text.find("-128") != std::string::npos) throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::cancelled);
  throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::fileWriteNoPermission);
}

}  // namespace tarnivox
