#pragma once
#include <string>

namespace tarnivox {

// Runs a rule's shell command line; returns at once and reports nothing back.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual void run(const std::string& commandLine) = 0;
};

}  // namespace tarnivox
