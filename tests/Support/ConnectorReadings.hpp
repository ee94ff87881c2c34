#pragma once
// How often a DRM sysfs tree (DRMSysfsTree) was read, seen from outside the reader, in this
// process or another: the kernel tells (inotify) every closing of one connector's `status` opened
// for reading, and every reading of the tree opens and closes every connector's once (a test
// writing the file is not counted).

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace tarnivox::testing {

class ConnectorReadings {
 public:
  // `connectorFolder`: the folder of a connector that every reading sees.
  explicit ConnectorReadings(const std::filesystem::path& connectorFolder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // An opening comes between two closings, so no two closings are ever merged into one event.
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, connectorFolder.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~ConnectorReadings() {
    if (fd_ >= 0) ::close(fd_);
  }
  ConnectorReadings(const ConnectorReadings&) = delete;
  ConnectorReadings& operator=(const ConnectorReadings&) = delete;

  bool isWatching() const { return fd_ >= 0 && watch_ >= 0; }

  // The readings since the start or the last reset(); -1 when the kernel dropped events.
  int count() {
    drain();
    return overflowed_ ? -1 : count_;
  }
  void reset() {
    drain();
    count_ = 0;
    overflowed_ = false;
  }

 private:
  void drain() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
      const auto got = ::read(fd_, buffer.data(), buffer.size());
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->mask & IN_Q_OVERFLOW) overflowed_ = true;
        if ((event->mask & IN_CLOSE_NOWRITE) && event->len > 0 && std::strcmp(event->name, "status") == 0) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int fd_ = -1;
  int watch_ = -1;
  int count_ = 0;
  bool overflowed_ = false;
};

}  // namespace tarnivox::testing
