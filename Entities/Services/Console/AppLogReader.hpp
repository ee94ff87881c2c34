#pragma once
#include <optional>
#include <vector>

#include <QCoroTask>

#include "Entities/Common/Date.hpp"
#include "Entities/Console/LogEntry.hpp"

namespace tarnivox {

// The application's own log entries, oldest first; only those later than `after` when given.
// Throws std::runtime_error when the log cannot be read.
class AppLogReader {
 public:
  virtual ~AppLogReader() = default;
  virtual QCoro::Task<std::vector<LogEntry>> entries(std::optional<Date> after) = 0;
};

}  // namespace tarnivox
