#pragma once
#include <compare>
#include <optional>
#include <string_view>

namespace tarnivox {

// Severity of a log record, ordered: debug < info < notice < error < fault.
enum class LogLevel : int { debug = 0, info = 1, notice = 2, error = 3, fault = 4 };

// Accepts 0…4; nothing for any other number.
constexpr std::optional<LogLevel> logLevelFromRawValue(int raw) {
  if (raw < 0 || raw > 4) return std::nullopt;
  return static_cast<LogLevel>(raw);
}

constexpr std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
  }
  return "notice";
}

}  // namespace tarnivox
