/*
 * Moves two old folder trees into their new places, entry by entry, without replacing a file that
 * is already there. run() passes each pair of folders to moveContents(), which starts a Mover; its
 * folder() and entry() call each other down through the subfolders. A failure does not stop the
 * walk: it becomes a line in the shared Outcome, and the next entry follows. Leftover sockets and
 * the lock are dealt with after the moves, and the counts gathered in the Outcome decide whether a
 * notice is logged.
 */
#include "Platform/Common/FolderMigration.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {

namespace fs = std::filesystem;

// Closes a descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Holds a reference to the caller's Outcome, which must outlive it. Only files and links count as
// moved; a folder that cannot be made or listed adds a single line to `left` for everything below
// it.
class Mover {
 public:
  explicit Mover(FolderMigration::Outcome& outcome) : outcome_(outcome) {}

  // Merges `from` into `to`, which may exist already. An old folder of mode 0550 is made as 0750
  // (less the umask), because entries could not be created in it without the owner's write bit.
  void folder(const fs::path& from, const fs::path& to, mode_t mode) {
    // As the old folder was, but always ours to fill.
    if (::mkdir(to.c_str(), (mode & 07777) | S_IRWXU) != 0 && errno != EEXIST) {
      leave(from, std::strerror(errno));
      return;
    }
    // mkdir() also answers EEXIST for a file or a link of that name. As lstat() does not follow
    // links, a link in the folder's place is refused even when it leads to a folder.
    struct stat target {};
    if (::lstat(to.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
      leave(from, "something that is no folder is in its place");
      return;
    }
    // The names first: moving entries out while reading the folder could skip some.
    std::vector<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
      names.push_back(it->path().filename());
    if (error) {
      leave(from, error.message());
      return;
    }
    for (const auto& name : names) entry(from / name, to / name);
    ::rmdir(from.c_str());  // only when it is empty now
  }

 private:
  void entry(const fs::path& from, const fs::path& to) {
    struct stat source {};
    // An entry that vanished since the listing is skipped without a line in the outcome.
    if (::lstat(from.c_str(), &source) != 0) {
      if (errno != ENOENT) leave(from, std::strerror(errno));
      return;
    }
    // Decided on the entry itself: a link to a folder is moved as a link and not entered.
    if (S_ISDIR(source.st_mode)) {
      folder(from, to, source.st_mode);
    } else if (!S_ISREG(source.st_mode) && !S_ISLNK(source.st_mode)) {
      leave(from, "not a regular file");
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      ++outcome_.moved;
    } else if (errno != EXDEV && errno != EINVAL) {
      // Final errors end here, among them the EEXIST that RENAME_NOREPLACE gives for a taken name.
      // Only EXDEV and EINVAL go on to the copy below.
      failed(from, to, errno);
    } else if (S_ISLNK(source.st_mode) ? copyLink(from, to) : copyFile(from, to, source.st_mode)) {
      // Another file system, or one that cannot rename without replacing: copied, now removed.
      if (::unlink(from.c_str()) == 0) ++outcome_.moved;
      else leave(from, std::string("copied, but the old file could not be removed: ") + std::strerror(errno));
    }
  }

  bool copyLink(const fs::path& from, const fs::path& to) {
    std::error_code error;
    const auto target = fs::read_symlink(from, error);
    if (error) return leave(from, error.message());
    // symlink() fails on an existing name, so this path replaces nothing either. The link's text
    // is carried over as it is, also when it is relative.
    return ::symlink(target.c_str(), to.c_str()) == 0 || failed(from, to, errno);
  }

  // The whole content, written and synced, or no new file at all.
  bool copyFile(const fs::path& from, const fs::path& to, mode_t mode) {
    const Descriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (in.fd < 0) return leave(from, std::strerror(errno));
    // O_EXCL keeps the rule of the rename: a name already taken gives EEXIST, and the file there
    // is left untouched.
    Descriptor out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777)};
    if (out.fd < 0) return failed(from, to, errno);
    const int reason = copyAll(in.fd, out.fd, mode);
    const int closed = ::close(out.fd) == 0 ? 0 : errno;
    // Keeps the destructor from closing the number a second time, when it may already belong to
    // another file.
    out.fd = -1;
    if (reason == 0 && closed == 0) return true;
    ::unlink(to.c_str());
    return leave(from, std::string("copy failed: ") + std::strerror(reason != 0 ? reason : closed));
  }

  // 0 once every byte is written and synced, else the error number.
  static int copyAll(int in, int out, mode_t mode) {
    // The umask was taken off the mode in open(): 0666 under umask 022 became 0644, and this sets
    // 0666 again.
    if (::fchmod(out, mode & 07777) != 0) return errno;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) break;
      for (ssize_t done = 0; done < n;) {
        // A write may take only part: of 65536 bytes it may take 40000, and the next round then
        // offers the remaining 25536.
        const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        done += written;
      }
    }
    // Must succeed before entry() unlinks the old file, which until then is the only copy sure to
    // be on disk.
    return ::fsync(out) == 0 ? 0 : errno;
  }

  bool failed(const fs::path& from, const fs::path& to, int error) {
    if (error == EEXIST) return leave(from, "a file of that name is already in " + to.parent_path().string());
    return leave(from, std::strerror(error));
  }
  // Returns false whatever the reason, so that callers can record a failure and report it in one
  // return.
  bool leave(const fs::path& from, const std::string& why) {
    outcome_.left.push_back(from.string() + " (" + why + ")");
    return false;
  }

  FolderMigration::Outcome& outcome_;
};

// The sockets and the lock of a run that kept them in the data folder, unless a copy runs there.
void removeEarlierRuntimeFiles(const AppPaths& paths) {
  if (paths.runtime == paths.data) return;
  const auto lock = paths.data / "instance.lock";
  const Descriptor held{::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW)};
  // Without a lock file there is no holder to respect, so the sockets still go. Any other open
  // error, or a lock held elsewhere, leaves everything. The lock taken here lasts until `held`
  // closes at the end, after the unlinks.
  if (held.fd < 0 ? errno != ENOENT : ::flock(held.fd, LOCK_EX | LOCK_NB) != 0) return;
  for (const char* name : {"control.sock", "instance.sock"}) {
    const auto socket = paths.data / name;
    struct stat status {};
    if (::lstat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) ::unlink(socket.c_str());
  }
  if (held.fd >= 0) ::unlink(lock.c_str());
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

void FolderMigration::moveContents(const fs::path& from, const fs::path& to, Outcome& outcome) {
  struct stat source {};
  if (::stat(from.c_str(), &source) != 0 || !S_ISDIR(source.st_mode)) return;
  std::error_code error;
  // The error is not looked at: if the parents are missing, the mkdir() in folder() fails and
  // records why.
  fs::create_directories(to.parent_path(), error);
  Mover(outcome).folder(from, to, source.st_mode);
}

FolderMigration::Outcome FolderMigration::run(const AppPaths& paths) {
  const std::string name(AppIdentity::name);
  const fs::path logs = paths.home / "Logs";
  std::error_code error;
  // Asked before the moves, which may remove this folder. An empty "~/Logs" that never held ours
  // is thus left alone.
  const bool hadLogs = fs::is_directory(logs / name, error);
  const std::vector<std::pair<fs::path, fs::path>> moves{{paths.data.parent_path() / name, paths.data},
                                                         {logs / name, paths.state}};
  Outcome outcome;
  std::vector<std::string> sources;
  for (const auto& [from, to] : moves) {
    // Moved and left together show whether this pair had anything to handle; a pair that adds to
    // neither is not named in the notice.
    const auto before = outcome.moved + outcome.left.size();
    moveContents(from, to, outcome);
    if (outcome.moved + outcome.left.size() != before) sources.push_back(from.string() + " → " + to.string());
  }
  if (hadLogs) ::rmdir(logs.c_str());  // only when it is empty now
  removeEarlierRuntimeFiles(paths);

  if (!sources.empty()) {
    const Logger log{"Folders"};
    log.notice("Moved {} file(s) of the earlier folder layout ({}); {} left where they were{}", outcome.moved,
               joined(sources), outcome.left.size(), outcome.left.empty() ? "" : ": " + joined(outcome.left));
  }
  return outcome;
}

}  // namespace tarnivox
