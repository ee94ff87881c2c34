#pragma once
// Runs a rule's shell command line in the background: "/bin/sh -c <command>", standard input and
// output on /dev/null, the start of standard error kept for the log. The caller never waits and
// gets no result; the outcome goes to the log only (category "Commands").
//
// Each command runs in a process group of its own. A command whose processes are still there
// after the time limit gets SIGTERM sent to its whole group, and SIGKILL a few seconds later, so
// neither the command nor anything it started in the background outlives the limit. The command
// text and its error line are private in the log.
//
// The time limit runs on the injected clock (main thread); a thread per command reads its error
// output and notices its end. The thread starts before the command: a command whose
// thread cannot start is not run at all (and logged as failing to start).

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Services/Preset/CommandRunner.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ShellCommandRunner : public CommandRunner {
 public:
  static constexpr Duration kTimeLimit = std::chrono::seconds(30);
  static constexpr Duration kKillDelay = std::chrono::seconds(5);
  static constexpr std::size_t kErrorBytes = 300;
  static constexpr const char* kPathPrefix = "/opt/homebrew/bin:/usr/local/bin:";
  static constexpr const char* kDefaultPath = "/usr/bin:/bin:/usr/sbin:/sbin";

  explicit ShellCommandRunner(Clock& clock, std::string shell = "/bin/sh");
  ~ShellCommandRunner() override;

  // Starts the command and returns at once. Call on the main thread.
  void run(const std::string& commandLine) override;

  // Starts the thread that watches one command (reads its error output, notices its end). When
  // it throws, the command is not started: nobody could reap it. Tests replace it.
  std::function<void(std::function<void()>)> startThread;

  // The process groups of the commands not yet over (tests).
  std::vector<int> runningGroups() const;

  // The first non-empty line of captured error output; invalid UTF-8 (also a character cut at
  // the byte limit) becomes U+FFFD.
  static std::string firstLine(std::string_view captured);
  // PATH for the command: the prefix, then the given PATH or the default.
  static std::string commandPath(const char* path);

 private:
  struct Job;
  struct Link;
  static void watch(const std::shared_ptr<Job>& job, int errorFD, const std::shared_ptr<Link>& link);
  void timeLimitReached(const std::shared_ptr<Job>& job);
  void killDelayPassed(const std::shared_ptr<Job>& job);
  void finished(const Job* job);

  Clock& clock_;
  std::string shell_;
  std::vector<std::shared_ptr<Job>> jobs_;  // main thread only
  std::shared_ptr<Link> link_;
  std::unique_ptr<QObject> mainThread_;     // the threads' reports hop to the main thread through it
};

}  // namespace tarnivox
