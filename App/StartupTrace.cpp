/*
 * Measures consecutive steps on the steady clock: begin() closes the running step before it opens
 * the next, and end() logs the step and keeps it for summary(). An empty running_ means that no
 * step is open.
 */
#include "App/StartupTrace.hpp"

#include <cstdio>

namespace tarnivox {

namespace {

// When the process's first trace began.
std::chrono::steady_clock::time_point origin() {
  // Set on the first call and kept, so every trace in the process counts from the same moment.
  static const auto first = std::chrono::steady_clock::now();
  return first;
}

double milliseconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

std::string text(double milliseconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f ms", milliseconds);
  return buffer;
}

}  // namespace

StartupTrace::StartupTrace() : began_(origin()) {}

void StartupTrace::begin(std::string_view name) {
  end();
  running_ = name;
  began_ = std::chrono::steady_clock::now();
}

void StartupTrace::end() {
  if (running_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  const auto own = milliseconds(now - began_);
  logger_.debug("Start-up: {} {} (ended at {})", running_, text(own), text(milliseconds(now - origin())));
  ended_.push_back({std::move(running_), own});
  // A moved-from string has no specified value, so it is cleared to mean "no step" again.
  running_.clear();
}

void StartupTrace::summary(std::string_view what) {
  std::string steps;
  // A step still running is left out.
  for (const auto& step : ended_) {
    if (!steps.empty()) steps += ", ";
    steps += step.name + " " + text(step.milliseconds);
  }
  logger_.debug("Start-up: {} at {}; steps: {}", what, text(milliseconds(std::chrono::steady_clock::now() - origin())),
                steps);
}

}  // namespace tarnivox
