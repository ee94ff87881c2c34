/*
 * Copies the store's records, in the store's order, into console entries, leaving out those not
 * later than the date.
 */
#include "Platform/Log/OSLogStoreReader.hpp"

namespace tarnivox {

QCoro::Task<std::vector<LogEntry>> OSLogStoreReader::entries(std::optional<Date> after) {
  std::vector<LogEntry> out;
  for (const auto& record : store_->records())
    if (!after || record.date > *after) out.emplace_back(record.date, record.category, record.level, record.message);
  co_return out;
}

}  // namespace tarnivox
