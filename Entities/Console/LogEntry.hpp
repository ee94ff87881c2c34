#pragma once
#include <string>

#include "Entities/Common/Date.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Common/LogLevel.hpp"

namespace tarnivox {

// One record of the application's own log, as the console lists it.
struct LogEntry {
  Uuid id;  // drawn afresh for every entry: two entries of one record still differ
  Date date;
  std::string category;
  LogLevel level = LogLevel::notice;
  std::string message;

  LogEntry(Date date, std::string category, LogLevel level, std::string message);

  // "HH:mm:ss.SSS" in the local time zone, 24-hour clock, whatever the user's locale.
  std::string time() const;
  // "<time> <level> [<category>] <message>": how the console copies an entry.
  std::string line() const;

  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

}  // namespace tarnivox
