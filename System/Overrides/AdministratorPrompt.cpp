#include "System/Overrides/AdministratorPrompt.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tarnivox {

namespace {

// Runs one argument vector with standard input and output on the null device, collecting its
// standard error.
PrivilegedOutcome runStep(const std::vector<std::string>& arguments) {
  PrivilegedOutcome outcome;
  if (arguments.empty()) return {false, "empty step", -1, {}};
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return {false, std::strerror(errno), -1, {}};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(errorPipe[1]);
  if (spawned != 0) {
    close(errorPipe[0]);
    return {false, std::strerror(spawned), -1, {}};
  }
  char buffer[4096];
  for (ssize_t n; (n = read(errorPipe[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Keep the start of a chatty tool's output only.
    if (outcome.standardError.size() < 65536) outcome.standardError.append(buffer, static_cast<std::size_t>(n));
  }
  close(errorPipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return outcome;
}

}  // namespace

void AdministratorPrompt::run(std::string prompt, std::vector<PrivilegedStep> steps,
                              std::function<void(PrivilegedOutcome)> completion) {
  DeskState& desk = desk_;
  desk.runOnSystemThread([&desk, prompt = std::move(prompt), steps = std::move(steps),
                          completion = std::move(completion)] {
    if (desk.isMissing(std::string(facilityName))) {
      completion({false, "The administrator prompt is not available", -1, {}});
      return;
    }
    desk.record("administrator prompt: " + prompt);
    if (desk.read([](const Desk& d) { return d.administrator; }) == Desk::AdministratorAnswer::refuse) {
      completion({true, {}, cancelledStatus, std::string(cancelledText)});
      return;
    }
    PrivilegedOutcome result;
    for (const auto& step : steps) {
      std::string line = "run";
      for (const auto& argument : step.arguments) line += " " + argument;
      desk.record(line);
      auto outcome = runStep(step.arguments);
      if (step.ignoreFailure) continue;
      if (!outcome.launched || outcome.exitStatus != 0) {
        result = std::move(outcome);
        break;
      }
    }
    completion(std::move(result));
  });
}

}  // namespace tarnivox
