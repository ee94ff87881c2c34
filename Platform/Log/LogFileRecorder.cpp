#include "Platform/Log/LogFileRecorder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <utility>

#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/AppPaths.hpp"

namespace tarnivox {

namespace {

std::string_view levelCode(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "Db";
    case LogLevel::info: return "I ";
    case LogLevel::notice: return "Df";
    case LogLevel::error: return "E ";
    case LogLevel::fault: return "F ";
  }
  return "Df";
}

}  // namespace

// Appends each record as one write to a descriptor opened with O_APPEND. A line that would take
// the file past rotationSize first moves it aside and starts a new one, so the file keeps within
// the limit however fast lines come.
class LogFileRecorder::FileSink : public LogSink {
 public:
  FileSink(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  ~FileSink() override { ::close(fd_); }
  void write(const LogRecord& record) override {
    const auto text = LogFileRecorder::line(record);
    std::lock_guard lock(mutex_);
    rotateBefore(text.size());
    std::size_t done = 0;
    while (done < text.size()) {
      const auto count = ::write(fd_, text.data() + done, text.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return;  // a full disk loses the line, never the application
      done += static_cast<std::size_t>(count);
    }
  }

 private:
  // The path is moved aside only while it still names this sink's file: another stream may
  // have moved it already, and then only the new file at the path is opened. When the move or
  // the new file fails, lines go on to the old file.
  void rotateBefore(std::size_t size) {
    struct stat ours {};
    if (::fstat(fd_, &ours) != 0) return;
    const auto held = static_cast<std::uintmax_t>(ours.st_size);
    if (held == 0 || held + size <= rotationSize) return;
    struct stat atPath {};
    if (::stat(file_.c_str(), &atPath) == 0 && atPath.st_dev == ours.st_dev && atPath.st_ino == ours.st_ino &&
        ::rename(file_.c_str(), rotatedFile(file_).c_str()) != 0)
      return;
    const int fresh = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fresh < 0) return;
    ::close(fd_);
    fd_ = fresh;
  }

  std::mutex mutex_;
  int fd_;
  std::filesystem::path file_;
};

LogFileRecorder::LogFileRecorder(Clock& clock, std::filesystem::path file, std::shared_ptr<LogStore> startLog)
    : clock_(clock), file_(std::move(file)), startLog_(std::move(startLog)) {}

LogFileRecorder::~LogFileRecorder() { stop(); }

std::filesystem::path LogFileRecorder::defaultFile() {
  return AppPaths::current().state / (std::string(AppIdentity::name) + ".log");
}

std::filesystem::path LogFileRecorder::rotatedFile(const std::filesystem::path& file) {
  auto rotated = file;
  rotated.replace_extension();
  rotated += ".1.log";
  return rotated;
}

std::string LogFileRecorder::line(const LogRecord& record) {
  using namespace std::chrono;
  const auto since = record.date.time_since_epoch();
  auto seconds = duration_cast<std::chrono::seconds>(since);
  auto millis = duration_cast<milliseconds>(since - seconds).count();
  if (millis < 0) {
    seconds -= std::chrono::seconds(1);
    millis += 1000;
  }
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
  static const std::string process =
      std::string(AppIdentity::name) + "[" + std::to_string(::getpid()) + ":";
  std::string out = stamp;
  out += " ";
  out += levelCode(record.level);
  out += " " + process + std::to_string(static_cast<long>(::syscall(SYS_gettid))) + "] [";
  out += Logger::subsystem;
  out += ":" + record.category + "] " + record.message + "\n";
  return out;
}

void LogFileRecorder::start() {
  stop();
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (error) {
    logger_.error("Log file recording failed: {}", error.message());
    return;
  }
  // Rotation: a file past the limit moves aside, replacing an older copy.
  const auto size = std::filesystem::file_size(file_, error);
  if (!error && size > rotationSize) {
    const auto rotated = rotatedFile(file_);
    std::filesystem::remove(rotated, error);
    std::filesystem::rename(file_, rotated, error);
    if (error) {
      logger_.error("Log file recording failed: {}", error.message());
      return;
    }
  }
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    logger_.error("Log file recording failed: {}", std::strerror(errno));
    return;
  }
  sink_ = std::make_shared<FileSink>(fd, file_);
  if (startLog_)
    LogRouter::shared().replaceSink(std::exchange(startLog_, nullptr), sink_);
  else
    LogRouter::shared().addSink(sink_);
  nextStream_ = clock_.schedule(streamLength, [this] { start(); });
}

void LogFileRecorder::stop() {
  nextStream_.reset();
  if (!sink_) return;
  LogRouter::shared().removeSink(sink_);
  sink_.reset();
}

}  // namespace tarnivox
