/*
 * Runs a list of programs in order once the desk's administrator answer allows it, and reports one
 * outcome. run() queues the whole job on the system thread, where a missing prompt or a refusal
 * ends it before any step starts. Otherwise runStep() spawns each program, drains its standard
 * error and waits for it, so steps never overlap. Each of these paths calls the completion once.
 */
#include "System/Overrides/AdministratorPrompt.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace tarnivox {

namespace {

// A sealed anonymous file holding `bytes`, positioned at its start; -1 when it cannot be made.
int sealedInput(const std::vector<std::uint8_t>& bytes) {
  const int fd = memfd_create("privileged-input", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t written = 0;
  // write() may take only part of the bytes, so the loop goes on from where it stopped.
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  // Sealing comes after the writing, because the write seal forbids further writes. The rewind is
  // needed as the child shares this file offset and would otherwise start reading at the end.
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Runs one argument vector with standard output on the null device and standard input on the
// step's bytes (or the null device), collecting its standard error.
PrivilegedOutcome runStep(const PrivilegedStep& step) {
  const auto& arguments = step.arguments;
  PrivilegedOutcome outcome;
  if (arguments.empty()) return {false, "empty step", -1, {}};
  int input = -1;
  if (step.standardInput) {
    input = sealedInput(*step.standardInput);
    if (input < 0) return {false, std::strerror(errno), -1, {}};
  }
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    // Saved first, since close() may overwrite errno.
    const int error = errno;
    if (input >= 0) close(input);
    return {false, std::strerror(error), -1, {}};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn() does not search PATH, and it returns the error number instead of setting errno.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or the loop below would never see the
  // end of the pipe.
  close(errorPipe[1]);
  if (input >= 0) close(input);
  if (spawned != 0) {
    close(errorPipe[0]);
    return {false, std::strerror(spawned), -1, {}};
  }
  char buffer[4096];
  // Drained before waitpid(), so a child that fills the pipe cannot block forever. The size is
  // tested before appending, so the text can reach 65535 + 4096 = 69631 bytes.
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
  // An exit with 3 gives 3; death by signal 9 gives 128 + 9 = 137.
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return outcome;
}

}  // namespace

void AdministratorPrompt::run(std::string prompt, std::vector<PrivilegedStep> steps,
                              std::function<void(PrivilegedOutcome)> completion) {
  // The queued job captures the desk rather than `this`, so the prompt object may be gone when it
  // runs; the desk must still exist.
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
      if (step.standardInput) line += " < " + std::to_string(step.standardInput->size()) + " bytes";
      desk.record(line);
      auto outcome = runStep(step);
      // Also passes over a step that could not be launched. If no step decides, the default result
      // reports success with no error text, as it does for an empty list.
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
