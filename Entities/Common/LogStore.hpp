#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

// The in-process log: the newest `capacity` records, which the console and the app-log reader
// read and tests inspect. Thread-safe.
class LogStore : public LogSink {
 public:
  explicit LogStore(std::size_t capacity = 10'000) : capacity_(capacity) {}

  void write(const LogRecord& record) override;

  // Records with a sequence number above `after`, oldest first.
  std::vector<LogRecord> records(std::uint64_t after = 0) const;
  void clear();

 private:
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<LogRecord> records_;
};

// Collects what is logged while it lives; for tests.
class ScopedLogCapture {
 public:
  ScopedLogCapture() : store_(std::make_shared<LogStore>()), installed_(store_) {}

  std::vector<LogRecord> records() const { return store_->records(); }
  // Messages of one category, oldest first.
  std::vector<std::string> messages(std::string_view category) const;

 private:
  std::shared_ptr<LogStore> store_;
  ScopedLogSink installed_;
};

}  // namespace tarnivox
