#pragma once
// On Linux: the application's own in-process log store (no system journal is read).
// Reads the application's own log back for the console, from the in-process log store that
// every logger of the application writes to.

#include <memory>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Console/AppLogReader.hpp"

namespace tarnivox {

class OSLogStoreReader : public AppLogReader {
 public:
  explicit OSLogStoreReader(std::shared_ptr<const LogStore> store) : store_(std::move(store)) {}

  // Oldest first; with a date, only the entries strictly later than it. Each call makes new
  // entry ids.
  QCoro::Task<std::vector<LogEntry>> entries(std::optional<Date> after) override;

 private:
  std::shared_ptr<const LogStore> store_;
};

}  // namespace tarnivox
