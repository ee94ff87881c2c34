#pragma once
// Behind the console page: the application's own log as it grows (the newest 1000 entries,
// polled every 2 s while the page watches), and commands typed in the same words `tvx` takes,
// each with its reply (the newest 20 runs), with a history to step through.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Console/LogEntry.hpp"
#include "Entities/Services/Command/CommandServer.hpp"
#include "Entities/Services/Console/AppLogReader.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/Time/TaskSlot.hpp"

namespace tarnivox {

class ConsoleModel : public QObject {
  Q_OBJECT

 public:
  struct Run {
    Uuid id;
    std::string line;
    std::optional<ControlProtocol::Reply> reply;  // nothing while the command runs
    friend bool operator==(const Run&, const Run&) = default;
  };

  static constexpr std::size_t maxEntries = 1000;
  static constexpr std::size_t maxRuns = 20;
  static constexpr Duration pollInterval = std::chrono::seconds(2);

  ConsoleModel(AppLogReader& log, CommandServer::Handler handler, Clock& clock, QObject* parent = nullptr);
  ~ConsoleModel() override;

  const std::vector<LogEntry>& entries() const { return entries_; }
  LogLevel minimumLevel() const { return minimumLevel_; }
  void setMinimumLevel(LogLevel level);
  bool readFailed() const { return readFailed_; }
  const std::deque<Run>& runs() const { return runs_; }
  const std::string& input() const { return input_; }
  void setInput(std::string input);

  std::vector<LogEntry> visibleEntries() const;
  // The visible entries' lines, joined with line feeds.
  std::string copyText() const;

  // Polls the log until stopWatching() (or a later watch(), or the model's end).
  QCoro::Task<void> watch();
  // Ends the polling at once: no loop is left waiting for its next read (nor, at quit, for ever).
  void stopWatching();
  // Runs the command in the input field.
  QCoro::Task<void> submit();
  // Steps through the typed lines: older (true) or newer (false).
  void recall(bool older);

 signals:
  void entriesChanged();
  void minimumLevelChanged();
  void readFailedChanged();
  void runsChanged();
  void inputChanged();

 private:
  QCoro::Task<void> readOnce(CancellationToken token);
  // The watch loop's wait between two reads, which stopWatching() and a later watch() cut short.
  struct PollWait;
  void wakeWatcher();

  std::vector<LogEntry> entries_;
  LogLevel minimumLevel_ = LogLevel::debug;
  bool readFailed_ = false;
  std::deque<Run> runs_;
  std::string input_;
  AppLogReader& log_;
  CommandServer::Handler handler_;
  Clock& clock_;
  std::optional<std::size_t> recalled_;
  TaskSlot watching_;
  std::function<void()> resumeWatcher_;  // the waiting loop's resumption
  Timer pollTimer_;
};

}  // namespace tarnivox
