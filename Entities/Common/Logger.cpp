#include "Entities/Common/Logger.hpp"

#include <algorithm>
#include <chrono>

#include "Entities/Common/ControlCharacters.hpp"
#include "Entities/Common/LogStore.hpp"

namespace tarnivox {

LogRouter& LogRouter::shared() {
  static LogRouter router;
  return router;
}

void LogRouter::addSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

void LogRouter::removeSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void LogRouter::replaceSink(const std::shared_ptr<LogStore>& held, std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  for (const auto& record : held->records()) sink->write(record);
  held->clear();
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), held), sinks_.end());
  sinks_.push_back(std::move(sink));
}

// A record is one line whatever its values hold: control characters and line separators in the
// category and message are written as escapes, so no value can end a line of the log (the log
// file, the terminal, the console) or begin a forged one.
void LogRouter::write(LogLevel level, std::string_view category, std::string message) {
  std::string oneLineCategory = escapingControlCharacters(std::string(category));
  std::string oneLineMessage = escapingControlCharacters(std::move(message));
  std::lock_guard lock(mutex_);
  LogRecord record{nextSequence_++, std::chrono::system_clock::now(), std::move(oneLineCategory), level,
                   std::move(oneLineMessage)};
  for (const auto& sink : sinks_) sink->write(record);
}

void LogStore::write(const LogRecord& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
  while (records_.size() > capacity_) records_.pop_front();
}

std::vector<LogRecord> LogStore::records(std::uint64_t after) const {
  std::lock_guard lock(mutex_);
  std::vector<LogRecord> out;
  for (const auto& record : records_)
    if (record.sequence > after) out.push_back(record);
  return out;
}

void LogStore::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

std::vector<std::string> ScopedLogCapture::messages(std::string_view category) const {
  std::vector<std::string> out;
  for (const auto& record : store_->records())
    if (record.category == category) out.push_back(record.message);
  return out;
}

}  // namespace tarnivox
