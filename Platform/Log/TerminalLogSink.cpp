/*
 * Filters log records by level and prints those that pass to a C stream, one line each. The
 * threshold is fixed at construction, and a level's name can be turned into one beforehand.
 */
#include "Platform/Log/TerminalLogSink.hpp"

#include <ctime>
#include <string>
#include <string_view>

namespace tarnivox {

LogLevel TerminalLogSink::minimumNamed(const char* value) {
  if (!value) return defaultMinimum;
  const std::string_view name(value);
  // The match is exact, so a name in other letter case falls through to the default.
  for (const auto level : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault})
    if (logLevelName(level) == name) return level;
  return defaultMinimum;
}

void TerminalLogSink::write(const LogRecord& record) {
  if (record.level < minimum_) return;
  const auto since = record.date.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis < 0 ? millis + 1000 : millis));
  // The copy guarantees the terminating zero that %s needs.
  const std::string level(logLevelName(record.level));
  std::fprintf(out_, "%s %s [%s] %s\n", time, level.c_str(), record.category.c_str(), record.message.c_str());
  // Flushing makes each line appear at once even when the stream is buffered.
  std::fflush(out_);
}

}  // namespace tarnivox
