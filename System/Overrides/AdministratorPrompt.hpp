#pragma once
// The administrator prompt of the simulated desk: shows its sentence, and when the desk
// approves runs the given steps, each an argument vector (never a command line put together
// from text), one after another on the system thread; the first failing step that is not
// marked ignorable decides. A step's bytes reach it on its standard input through a sealed
// anonymous file, never through a path anyone could change. The desk's "administrator" answer
// (approve or refuse) stands for the user at the prompt.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

struct PrivilegedStep {
  std::vector<std::string> arguments;  // the program by absolute path, then its arguments
  bool ignoreFailure = false;
  std::optional<std::vector<std::uint8_t>> standardInput;  // the null device when none
};

struct PrivilegedOutcome {
  bool launched = true;      // false: the prompt could not be started
  std::string launchError;
  int exitStatus = 0;
  std::string standardError;
};

class AdministratorPrompt {
 public:
  // The name under which a desk lacks the prompt.
  static constexpr std::string_view facilityName = "AdministratorPrompt";
  // The exit status and the code in the error text when the user cancels.
  static constexpr int cancelledStatus = 1;
  static constexpr std::string_view cancelledText = "The user cancelled the administrator prompt. (-128)";

  explicit AdministratorPrompt(DeskState& desk) : desk_(desk) {}
  // `completion` runs on the system thread.
  void run(std::string prompt, std::vector<PrivilegedStep> steps, std::function<void(PrivilegedOutcome)> completion);

 private:
  DeskState& desk_;
};

}  // namespace tarnivox
