#pragma once
// Keeps "Tarnivox.log" in the application's state folder (AppPaths): every record of the
// application's own log, one compact line each, appended as it is logged:
//
//   2026-12-16 09:44:33.123 Df Tarnivox[4242:4242] [io.tarnivox.Tarnivox:HTTP] Listening on …
//
// Recording runs in streams of ten minutes. At the start of each stream a file of more than
// 10,000,000 bytes is moved aside to "Tarnivox.1.log" (replacing an older one), and so is the
// file whenever the next line would take it past that size. The file is
// opened in append mode, so two streams (or two processes) never overwrite each other's lines,
// and each line is one write. Recording stops at stop() (quit) or with the recorder.
//
// The file opens late in start-up. What was logged before goes into a store installed as the
// process's first sink (`startLog`, at most `startCapacity` records); the first stream writes
// those records first, then every record from there on.

#include <filesystem>
#include <memory>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class LogFileRecorder {
 public:
  static constexpr std::uintmax_t rotationSize = 10'000'000;
  static constexpr Duration streamLength = std::chrono::minutes(10);
  static constexpr std::size_t startCapacity = 5'000;

  // `startLog`, when given, holds the records logged before the file opened.
  explicit LogFileRecorder(Clock& clock, std::filesystem::path file = defaultFile(),
                           std::shared_ptr<LogStore> startLog = nullptr);
  ~LogFileRecorder();
  LogFileRecorder(const LogFileRecorder&) = delete;
  LogFileRecorder& operator=(const LogFileRecorder&) = delete;

  // <state>/Tarnivox.log (AppPaths).
  static std::filesystem::path defaultFile();
  // The same name with "1.log" in place of the extension "log".
  static std::filesystem::path rotatedFile(const std::filesystem::path& file);
  // The compact line of one record, with its line feed.
  static std::string line(const LogRecord& record);

  // Prepares the file and starts a stream; failures go to the log. Safe to call again.
  void start();
  void stop();
  bool isRecording() const { return sink_ != nullptr; }

 private:
  class FileSink;

  Clock& clock_;
  std::filesystem::path file_;
  std::shared_ptr<LogStore> startLog_;  // until the first stream has taken its records
  std::shared_ptr<FileSink> sink_;
  Timer nextStream_;
  Logger logger_{"Log"};
};

}  // namespace tarnivox
