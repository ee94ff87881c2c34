#pragma once
// One logger per component: `Logger log{"Brightness"};` then `log.notice("Set {} to {}", name, level);`.
// Each "{}" takes the next argument. Values wrapped in `privately(...)` are written as
// "<private>" wherever the record goes: the log store, the terminal and the log file.
// Records go to the process's LogRouter, whose sinks the application (and a test) installs.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/Date.hpp"
#include "Entities/Common/LogLevel.hpp"

namespace tarnivox {

struct LogRecord {
  std::uint64_t sequence = 0;  // increases by one per record in this process
  Date date;
  std::string category;
  LogLevel level = LogLevel::notice;
  std::string message;  // private values already redacted
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

class LogStore;

// Where every logger of the process writes. Thread-safe.
class LogRouter {
 public:
  static LogRouter& shared();

  void addSink(std::shared_ptr<LogSink> sink);
  void removeSink(const std::shared_ptr<LogSink>& sink);
  // Installs `sink` in the place of `held`, a store that kept what was logged before `sink`
  // could be installed: `sink` gets the held records first, oldest first, then every record from
  // here on, none twice and none lost whatever other threads log meanwhile. `held` is emptied.
  void replaceSink(const std::shared_ptr<LogStore>& held, std::shared_ptr<LogSink> sink);
  void write(LogLevel level, std::string_view category, std::string message);

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
  std::uint64_t nextSequence_ = 1;
};

// Installs a sink for as long as it lives.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) { LogRouter::shared().addSink(sink_); }
  ~ScopedLogSink() { LogRouter::shared().removeSink(sink_); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  std::shared_ptr<LogSink> sink_;
};

template <class T>
struct PrivateLogValue {
  const T& value;
};
// Marks a value that must not be written out (a command line a user typed, a token).
template <class T>
PrivateLogValue<T> privately(const T& value) {
  return {value};
}

namespace logging {

inline void append(std::string& out, std::string_view text) { out += text; }
inline void append(std::string& out, const std::string& text) { out += text; }
inline void append(std::string& out, const char* text) { out += text ? text : "(null)"; }
inline void append(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void append(std::string& out, char value) { out += value; }

template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
void append(std::string& out, T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <class T>
  requires std::is_enum_v<T>
void append(std::string& out, T value) {
  append(out, static_cast<std::underlying_type_t<T>>(value));
}

template <class T>
void append(std::string& out, const PrivateLogValue<T>&) {
  out += "<private>";
}

template <class T>
concept Streamable = requires(std::ostream& os, const T& value) { os << value; };

template <class T>
  requires(Streamable<T> && !std::is_arithmetic_v<T> && !std::is_enum_v<T> &&
           !std::is_convertible_v<const T&, std::string_view>)
void append(std::string& out, const T& value) {
  std::ostringstream stream;
  stream << value;
  out += stream.str();
}

inline void format(std::string& out, std::string_view pattern) { out += pattern; }

template <class First, class... Rest>
void format(std::string& out, std::string_view pattern, const First& first, const Rest&... rest) {
  const auto hole = pattern.find("{}");
  if (hole == std::string_view::npos) {
    out += pattern;
    return;
  }
  out += pattern.substr(0, hole);
  append(out, first);
  format(out, pattern.substr(hole + 2), rest...);
}

}  // namespace logging

class Logger {
 public:
  static constexpr std::string_view subsystem = AppIdentity::identifier;

  explicit Logger(std::string category) : category_(std::move(category)) {}

  const std::string& category() const { return category_; }

  template <class... Args>
  void log(LogLevel level, std::string_view pattern, const Args&... args) const {
    std::string message;
    logging::format(message, pattern, args...);
    LogRouter::shared().write(level, category_, std::move(message));
  }

  template <class... Args>
  void debug(std::string_view pattern, const Args&... args) const { log(LogLevel::debug, pattern, args...); }
  template <class... Args>
  void info(std::string_view pattern, const Args&... args) const { log(LogLevel::info, pattern, args...); }
  template <class... Args>
  void notice(std::string_view pattern, const Args&... args) const { log(LogLevel::notice, pattern, args...); }
  template <class... Args>
  void error(std::string_view pattern, const Args&... args) const { log(LogLevel::error, pattern, args...); }
  template <class... Args>
  void fault(std::string_view pattern, const Args&... args) const { log(LogLevel::fault, pattern, args...); }

 private:
  std::string category_;
};

}  // namespace tarnivox
