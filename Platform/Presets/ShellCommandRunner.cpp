#include "Platform/Presets/ShellCommandRunner.hpp"

#include <QMetaObject>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/UnicodeText.hpp"

extern char** environ;

namespace tarnivox {

namespace {

const Logger& log() {
  static const Logger logger("Commands");
  return logger;
}

// Whether a process other than `leader` that is not a zombie is in the process group.
bool groupHasOthers(pid_t group, pid_t leader) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == leader) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    long processGroup = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent, &processGroup) != 3) continue;
    if (processGroup == group && state != 'Z') {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

int openProcessFD(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

// One started command. The thread and the main thread share it under the mutex.
struct ShellCommandRunner::Job {
  pid_t pid = 0;  // also the process group; -1 when the command did not start
  std::mutex mutex;
  std::condition_variable launched;  // the pid is set
  bool leaderExited = false;
  bool reaped = false;
  bool killed = false;  // SIGKILL sent to the group
  Timer timeLimit;      // main thread only
  Timer killDelay;      // main thread only

  // The thread waits for the launch before it watches anything.
  void setLaunched(pid_t launchedPid) {
    {
      std::lock_guard lock(mutex);
      pid = launchedPid;
    }
    launched.notify_one();
  }
  bool awaitLaunch() {
    std::unique_lock lock(mutex);
    launched.wait(lock, [&] { return pid != 0; });
    return pid > 0;
  }

  // With the mutex held: reaps the leader, which until then keeps the group's id reserved.
  void reap() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
  }
};

// How a command's thread reaches the runner: only while the runner lives.
struct ShellCommandRunner::Link {
  std::mutex mutex;
  ShellCommandRunner* runner = nullptr;

  // Has the runner forget the job, on the main thread.
  void post(const Job* job) {
    std::lock_guard lock(mutex);
    if (!runner) return;
    QMetaObject::invokeMethod(
        runner->mainThread_.get(), [target = runner, job] { target->finished(job); }, Qt::QueuedConnection);
  }
};

ShellCommandRunner::ShellCommandRunner(Clock& clock, std::string shell)
    : startThread([](std::function<void()> body) { std::thread(std::move(body)).detach(); }),
      clock_(clock),
      shell_(std::move(shell)),
      link_(std::make_shared<Link>()),
      mainThread_(std::make_unique<QObject>()) {
  link_->runner = this;
}

// Commands still running go on; only their time limits end here.
ShellCommandRunner::~ShellCommandRunner() {
  {
    std::lock_guard lock(link_->mutex);
    link_->runner = nullptr;
  }
  for (const auto& job : jobs_) {
    job->timeLimit.reset();
    job->killDelay.reset();
  }
}

std::string ShellCommandRunner::commandPath(const char* path) {
  return std::string(kPathPrefix) + (path ? path : kDefaultPath);
}

std::string ShellCommandRunner::firstLine(std::string_view captured) {
  const std::string text = unicode::repairedUTF8(captured);
  static constexpr std::array<std::string_view, 7> kBreaks{"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8",
                                                           "\xE2\x80\xA9"};
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    std::size_t length = 0;
    for (const auto separator : kBreaks) {
      const auto at = text.find(separator, start);
      if (at < end) {
        end = at;
        length = separator.size();
      }
    }
    if (end > start) return text.substr(start, end - start);
    start = end + length;
  }
  return {};
}

std::vector<int> ShellCommandRunner::runningGroups() const {
  std::vector<int> out;
  for (const auto& job : jobs_) out.push_back(job->pid);
  return out;
}

void ShellCommandRunner::run(const std::string& commandLine) {
  log().notice("Running rule command: {}", privately(commandLine));

  std::vector<std::string> environment;
  for (char** variable = environ; variable && *variable; ++variable)
    if (std::strncmp(*variable, "PATH=", 5) != 0) environment.emplace_back(*variable);
  environment.push_back("PATH=" + commandPath(std::getenv("PATH")));
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  std::string dashC = "-c";
  std::string command = commandLine;
  std::array<char*, 4> argv{shell_.data(), dashC.data(), command.data(), nullptr};

  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    log().error("Rule command failed to start: {}", std::strerror(errno));
    return;
  }
  // The thread that reads the error output and notices the end starts first: a command that
  // nobody watched would never be reaped, so without its thread the command does not start.
  auto job = std::make_shared<Job>();
  try {
    startThread([job, errorFD = errorPipe[0], link = link_] { watch(job, errorFD, link); });
  } catch (const std::exception& error) {
    ::close(errorPipe[0]);
    ::close(errorPipe[1]);
    log().error("Rule command failed to start: {}", error.what());
    return;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, every signal unblocked and at its default action, whatever the
  // application does with them.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int failure = ::posix_spawn(&pid, shell_.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(errorPipe[1]);
  if (failure != 0) {
    job->setLaunched(-1);  // the thread closes its end of the pipe and ends
    log().error("Rule command failed to start: {}", std::strerror(failure));
    return;
  }

  job->setLaunched(pid);
  jobs_.push_back(job);
  job->timeLimit = clock_.schedule(kTimeLimit, [this, weak = std::weak_ptr<Job>(job)] {
    if (const auto held = weak.lock()) timeLimitReached(held);
  });
}

// Reads the error output until the command's shell ends, then reports how it ended.
void ShellCommandRunner::watch(const std::shared_ptr<Job>& job, int errorFD, const std::shared_ptr<Link>& link) {
  if (!job->awaitLaunch()) {
    ::close(errorFD);
    return;
  }
  std::string captured;
  const auto take = [&](const char* bytes, std::size_t count) {
    if (captured.size() < kErrorBytes) captured.append(bytes, std::min(count, kErrorBytes - captured.size()));
  };
  const int processFD = openProcessFD(job->pid);
  bool pipeOpen = true;
  siginfo_t info{};
  for (;;) {
    std::array<pollfd, 2> watched{pollfd{pipeOpen ? errorFD : -1, POLLIN, 0}, pollfd{processFD, POLLIN, 0}};
    // Without a process descriptor the end is checked every 100 ms.
    const int ready = ::poll(watched.data(), watched.size(), processFD >= 0 ? -1 : 100);
    if (ready < 0 && errno != EINTR) break;
    if (pipeOpen && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[4096];
      const ssize_t count = ::read(errorFD, buffer, sizeof buffer);
      if (count > 0) take(buffer, static_cast<std::size_t>(count));
      else if (count == 0 || errno != EINTR) pipeOpen = false;  // the rest is dropped unread
    }
    info = {};
    if (::waitid(P_PID, static_cast<id_t>(job->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
      break;
  }
  if (processFD >= 0) ::close(processFD);
  // What is already written still counts; later output goes nowhere.
  for (char buffer[4096]; pipeOpen;) {
    const int flags = ::fcntl(errorFD, F_GETFL);
    ::fcntl(errorFD, F_SETFL, flags | O_NONBLOCK);
    const ssize_t count = ::read(errorFD, buffer, sizeof buffer);
    if (count <= 0) break;
    take(buffer, static_cast<std::size_t>(count));
  }
  ::close(errorFD);

  const std::string line = firstLine(captured);
  if (info.si_code == CLD_EXITED && info.si_status == 0) {
    log().notice("Rule command finished");
  } else if (info.si_code == CLD_EXITED) {
    log().error("Rule command exited with status {}: {}", info.si_status, privately(line));
  } else {
    log().error("Rule command killed by signal {}: {}", info.si_status, privately(line));
  }

  bool over = false;
  {
    std::lock_guard lock(job->mutex);
    job->leaderExited = true;
    if (job->killed || !groupHasOthers(job->pid, job->pid)) job->reap();
    over = job->reaped;
  }
  if (over) link->post(job.get());
}

void ShellCommandRunner::timeLimitReached(const std::shared_ptr<Job>& job) {
  std::lock_guard lock(job->mutex);
  if (job->reaped) return;
  if (job->leaderExited && !groupHasOthers(job->pid, job->pid)) {
    job->reap();
  } else {
    log().error("Rule command still running after {} s, terminating it",
                std::chrono::duration_cast<std::chrono::seconds>(kTimeLimit).count());
    ::kill(-job->pid, SIGTERM);
    job->killDelay = clock_.schedule(kKillDelay, [this, weak = std::weak_ptr<Job>(job)] {
      if (const auto held = weak.lock()) killDelayPassed(held);
    });
    return;
  }
  link_->post(job.get());
}

void ShellCommandRunner::killDelayPassed(const std::shared_ptr<Job>& job) {
  {
    std::lock_guard lock(job->mutex);
    if (job->reaped) return;
    ::kill(-job->pid, SIGKILL);
    job->killed = true;
    if (!job->leaderExited) return;  // its thread reaps it once it has ended
    job->reap();
  }
  link_->post(job.get());
}

void ShellCommandRunner::finished(const Job* job) {
  std::erase_if(jobs_, [&](const auto& held) {
    if (held.get() != job) return false;
    held->timeLimit.reset();  // timers end on the main thread, whoever lets go of the job last
    held->killDelay.reset();
    return true;
  });
}

}  // namespace tarnivox
