/*
 * Runs two independent flows: a coroutine that reads new log entries, appends them and sleeps
 * until a timer wakes it, and typed commands whose replies are filled in when they arrive. The
 * polling loop is steered by a cancellation token and a stored resume function. A sleeping loop
 * cannot notice its token, so cancelling has to be followed by a wake. Both histories drop their
 * oldest items beyond a fixed size.
 */
#include "Features/Console/ConsoleModel.hpp"

#include <algorithm>
#include <coroutine>
#include <utility>

#include <QPointer>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

namespace {

// For two spaces, "a b" and a tab, first is 2 and the last kept index is 4, so 3 characters
// remain. Blank text returns early, because substr would throw on npos.
std::string trimmingSpacesAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ConsoleModel::ConsoleModel(AppLogReader& log, CommandServer::Handler handler, Clock& clock, QObject* parent)
    : QObject(parent), log_(log), handler_(std::move(handler)), clock_(clock) {}

void ConsoleModel::setMinimumLevel(LogLevel level) {
  assignIfChanged(minimumLevel_, level, [&] { emit minimumLevelChanged(); });
}

void ConsoleModel::setInput(std::string input) {
  assignIfChanged(input_, std::move(input), [&] { emit inputChanged(); });
}

// Filters on reading and drops nothing, so lowering the level brings held entries back.
std::vector<LogEntry> ConsoleModel::visibleEntries() const {
  std::vector<LogEntry> out;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
               [&](const LogEntry& entry) { return entry.level >= minimumLevel_; });
  return out;
}

std::string ConsoleModel::copyText() const {
  std::string out;
  for (const auto& entry : visibleEntries()) {
    if (!out.empty()) out += "\n";
    out += entry.line();
  }
  return out;
}

// Suspends the loop until the timer fires or someone calls wakeWatcher, whichever comes first;
// both go through the same stored function.
struct ConsoleModel::PollWait {
  ConsoleModel& model;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    model.resumeWatcher_ = [handle] { handle.resume(); };
    model.pollTimer_ = model.clock_.schedule(pollInterval, [&model = model] { model.wakeWatcher(); });
  }
  void await_resume() const noexcept {}
};

ConsoleModel::~ConsoleModel() { stopWatching(); }

void ConsoleModel::wakeWatcher() {
  pollTimer_.reset();
  // The slot is emptied before the call because the resumed loop may store its next wait there
  // before resume() returns. A second wake finds it empty and does nothing.
  if (auto resume = std::exchange(resumeWatcher_, nullptr)) resume();
}

void ConsoleModel::stopWatching() {
  // Cancelling comes first: a loop woken with a live token would read again and go back to sleep.
  watching_.cancel();
  wakeWatcher();
}

QCoro::Task<void> ConsoleModel::watch() {
  const auto token = watching_.replace();
  // A loop that was waiting wakes, finds its token cancelled and ends.
  wakeWatcher();
  while (!token.isCancelled()) {
    co_await readOnce(token);
    // Without this check, a loop cancelled during its read would go to sleep after the wake meant
    // for it had passed.
    if (token.isCancelled()) co_return;
    co_await PollWait{*this};
  }
}

QCoro::Task<void> ConsoleModel::readOnce(CancellationToken token) {
  // Entries that share the newest held entry's time stamp may have been logged after the last
  // read: ask from just before that stamp and skip the ones already held.
  std::optional<Date> after;
  // With held stamps 10, 12, 12 the read asks from 11 and heldAtNewest is 2. If 12, 12, 12, 13
  // come back, the first two are skipped and 12, 13 are appended. This relies on entries arriving
  // in time order.
  std::size_t heldAtNewest = 0;
  if (!entries_.empty()) {
    const auto newest = entries_.back().date;
    after = newest - Date::duration(1);
    for (auto it = entries_.rbegin(); it != entries_.rend() && it->date == newest; ++it) ++heldAtNewest;
  }
  std::vector<LogEntry> fresh;
  try {
    fresh = co_await log_.entries(after);
  } catch (const std::exception&) {
    // The destructor cancels the token too, so it is checked after the wait before any member is
    // touched.
    if (token.isCancelled()) co_return;
    assignIfChanged(readFailed_, true, [&] { emit readFailedChanged(); });
    co_return;
  }
  if (token.isCancelled()) co_return;
  assignIfChanged(readFailed_, false, [&] { emit readFailedChanged(); });

  auto first = fresh.begin();
  if (after) {
    const auto newest = *after + Date::duration(1);
    while (first != fresh.end() && heldAtNewest > 0 && first->date == newest) {
      ++first;
      --heldAtNewest;
    }
  }
  if (first == fresh.end()) co_return;
  entries_.insert(entries_.end(), std::make_move_iterator(first), std::make_move_iterator(fresh.end()));
  // 995 held and 10 fresh entries make 1005, so the oldest 5 go.
  if (entries_.size() > maxEntries) entries_.erase(entries_.begin(), entries_.end() - maxEntries);
  emit entriesChanged();
}

QCoro::Task<void> ConsoleModel::submit() {
  const QPointer<ConsoleModel> self(this);
  const auto line = trimmingSpacesAndTabs(input_);
  if (line.empty()) co_return;
  setInput({});
  recalled_.reset();
  // The run is found again by id, as its position shifts when older runs are dropped.
  const auto id = Uuid::random();
  runs_.push_back(Run{id, line, std::nullopt});
  while (runs_.size() > maxRuns) runs_.pop_front();
  emit runsChanged();

  // A local copy keeps the handler alive if the model is destroyed while the command runs.
  const auto handler = handler_;
  const auto reply = co_await handler(ControlProtocol::arguments(line));
  if (!self) co_return;
  const auto run = std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.id == id; });
  if (run == runs_.end()) co_return;  // pushed out by newer runs meanwhile
  run->reply = reply;
  emit runsChanged();
}

// With three runs, stepping older gives 2, 1, 0 and then stays at 0; stepping newer past 2 clears
// the field. The stored index cannot go stale, because submit resets it before it drops a run.
void ConsoleModel::recall(bool older) {
  if (runs_.empty()) return;
  std::size_t index;
  if (older) {
    const auto from = recalled_.value_or(runs_.size());
    index = from == 0 ? 0 : from - 1;
  } else {
    if (!recalled_) return;
    index = *recalled_ + 1;
  }
  if (index < runs_.size()) {
    recalled_ = index;
    setInput(runs_[index].line);
  } else {
    recalled_.reset();
    setInput({});
  }
}

}  // namespace tarnivox
