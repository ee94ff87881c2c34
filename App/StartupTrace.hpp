#pragma once
// Times the steps of start-up for the log, at debug level. A step runs from its begin() to the
// next begin() (or end()); when it ends, one line gives its own time and when it ended, counted
// from the process's first trace:
//
//   Start-up: settings 0.4 ms (ended at 12.9 ms)
//
// Real time, because it measures the process itself. Records logged before the log file starts
// stay in the in-memory log; summary() repeats the whole trace in one line for the file.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

class StartupTrace {
 public:
  StartupTrace();

  // Ends the running step, if any, and begins `name`.
  void begin(std::string_view name);
  // Ends the running step.
  void end();
  // Logs every step ended so far in one line, with `what` and when it happened.
  void summary(std::string_view what);

 private:
  using Moment = std::chrono::steady_clock::time_point;
  struct Step {
    std::string name;
    double milliseconds;
  };
  Logger logger_{"App"};
  std::string running_;
  Moment began_;
  std::vector<Step> ended_;
};

}  // namespace tarnivox
