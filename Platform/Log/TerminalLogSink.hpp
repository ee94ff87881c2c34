#pragma once
#include <cstdio>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

// Writes records at or above `minimum` to standard error, one line each:
// "HH:MM:SS.mmm level [Category] message" in local time.
class TerminalLogSink : public LogSink {
 public:
  explicit TerminalLogSink(LogLevel minimum = LogLevel::info, std::FILE* out = stderr) : minimum_(minimum), out_(out) {}
  void write(const LogRecord& record) override;

 private:
  LogLevel minimum_;
  std::FILE* out_;
};

}  // namespace tarnivox
