/*
 * Builds log records and renders them as text; line() puts the output of time() in front of the
 * other fields.
 */
#include "Entities/Console/LogEntry.hpp"

#include <cstdio>
#include <ctime>

namespace tarnivox {

LogEntry::LogEntry(Date date_, std::string category_, LogLevel level_, std::string message_)
    : id(Uuid::random()), date(date_), category(std::move(category_)), level(level_), message(std::move(message_)) {}

std::string LogEntry::time() const {
  using namespace std::chrono;
  const auto sinceEpoch = date.time_since_epoch();
  auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
  auto millis = duration_cast<milliseconds>(sinceEpoch - seconds).count();
  // duration_cast truncates toward zero, so -250 ms splits into 0 s and -250 ms, which becomes -1
  // s and 750 ms.
  if (millis < 0) {  // before 1970: borrow a second so the fraction stays positive
    seconds -= std::chrono::seconds(1);
    millis += 1000;
  }
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  // localtime_r fills the caller's own struct, so threads formatting entries at once don't
  // overwrite each other's result.
  localtime_r(&t, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string LogEntry::line() const {
  return time() + " " + std::string(logLevelName(level)) + " [" + category + "] " + message;
}

}  // namespace tarnivox
