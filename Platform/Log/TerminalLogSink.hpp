#pragma once
#include <cstdio>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

// Writes records at or above `minimum` to standard error, one line each:
// "HH:MM:SS.mmm level [Category] message" in local time.
class TerminalLogSink : public LogSink {
 public:
  // The terminal is for what the user can act on: errors. The log file and the console keep
  // every record.
  static constexpr LogLevel defaultMinimum = LogLevel::error;
  static constexpr const char* levelVariable = "TARNIVOX_LOG_LEVEL";

  // The minimum that the environment variable's value names ("debug", "info", "notice",
  // "error", "fault"); the default when it is absent or names none of them.
  static LogLevel minimumNamed(const char* value);

  explicit TerminalLogSink(LogLevel minimum = defaultMinimum, std::FILE* out = stderr) : minimum_(minimum), out_(out) {}
  void write(const LogRecord& record) override;

 private:
  LogLevel minimum_;
  std::FILE* out_;
};

}  // namespace tarnivox
