#pragma once
// For tests of what a server does when the process has no descriptor left.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/EventLoop.hpp"

namespace tarnivox::testing {

// Fills this process's descriptor table: lowers the soft limit on open files to just above the
// highest descriptor in use and opens /dev/null in every free slot below it, so that the next
// socket, accept or open fails with EMFILE. release() (or the destructor) closes them and
// restores the limit.
//
// In a build with the undefined-behaviour sanitizer, the first check of an object's dynamic type
// for a given type probes memory through a pipe, which cannot be opened while the table is full,
// and is then reported as undefined behaviour. Whatever runs while the table is full must
// therefore have run once before (a clock's schedule, a counter's count()).
class FullDescriptorTable {
 public:
  FullDescriptorTable() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
    int highest = 0;
    if (DIR* open = ::opendir("/proc/self/fd")) {
      while (const dirent* entry = ::readdir(open))
        if (entry->d_name[0] != '.') highest = std::max(highest, std::atoi(entry->d_name));
      ::closedir(open);
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 1;
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) throw std::runtime_error("setrlimit failed");
    filling_.reserve(static_cast<std::size_t>(highest) + 1);
    while (true) {
      const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      filling_.push_back(fd);
    }
    if (errno != EMFILE) {
      release();
      throw std::runtime_error("could not fill the descriptor table");
    }
  }
  ~FullDescriptorTable() { release(); }
  FullDescriptorTable(const FullDescriptorTable&) = delete;
  FullDescriptorTable& operator=(const FullDescriptorTable&) = delete;

  void release() {
    for (const int fd : filling_) ::close(fd);
    filling_.clear();
    if (!released_) ::setrlimit(RLIMIT_NOFILE, &saved_);
    released_ = true;
  }

 private:
  rlimit saved_{};
  std::vector<int> filling_;
  bool released_ = false;
};

// Counts the events that the event loop delivers to socket notifiers of the main thread (its
// reports of ready sockets) while it lives: a listener that retries a failing accept at every
// report shows here. Create it, and read it once, before filling the table; the filter itself
// makes no check of a dynamic type.
class SocketReportCounter : public QObject {
 public:
  SocketReportCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~SocketReportCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count() const { return count_; }

 protected:
  __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* receiver, QEvent*) override {
    if (dynamic_cast<QSocketNotifier*>(receiver)) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// Fills the table, has `connect` make a connection that waits in a listener's backlog (it
// answers whether it could), and checks that the listener, unable to accept it, waits on `clock`
// (one action pending) while the event loop reports nothing to any socket notifier. Nothing is
// asserted before the table is released again: a failure's message needs descriptors too.
inline void expectAcceptingToWaitOnTheClock(VirtualClock& clock, const std::function<bool()>& connect) {
  // What runs while the table is full runs once before (see FullDescriptorTable).
  SocketReportCounter reports;
  ASSERT_EQ(reports.count(), 0);
  { const auto unused = clock.schedule(std::chrono::seconds(1), [] {}); }
  ASSERT_EQ(clock.pendingCount(), 0u);

  FullDescriptorTable full;
  const bool connected = connect();
  const bool waiting = connected && pumpUntil([&] { return clock.pendingCount() == 1; });
  const auto before = reports.count();
  if (waiting) pumpFor(100);
  const auto whileWaiting = reports.count() - before;
  full.release();
  ASSERT_TRUE(connected);
  ASSERT_TRUE(waiting) << "the listener does not wait on the clock";
  EXPECT_EQ(whileWaiting, 0);
}

}  // namespace tarnivox::testing
