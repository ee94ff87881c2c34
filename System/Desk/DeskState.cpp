/*
 * Holds the one live desk behind a mutex and carries the effects of each edit to listeners. Edits
 * run under mutex_ and raise revision_, so cached derived views are worked out again, and they
 * gather notices by display. Those notices leave only after mutex_ is released, through a queue
 * that a single system thread drains in order. Transactions collect closures and run them together
 * on commit. The locks split the work: mutex_ for the desk and its bookkeeping, callbacksMutex_
 * for registrations, queueMutex_ for queued work.
 */
#include "System/Desk/DeskState.hpp"

#include <algorithm>

#include "System/Notifications/NotificationNames.hpp"
#include "System/Notifications/StateNotices.hpp"

namespace tarnivox {

// desk_ is declared before described_, so it copies the argument before described_ moves from it.
// Both start equal, which gives the first followFile a description to compare with.
DeskState::DeskState(Desk desk) : desk_(desk), described_(std::move(desk)) {
  // Keeps run-time ids above the described ones: displays 1 and 2 leave the next id at 0x100,
  // while a display 0x200 raises it to 0x201.
  for (const auto& display : desk_.displays) nextDisplayID_ = std::max(nextDisplayID_, display.id + 1);
  // Started in the body, once every member exists, including notifications_, which is declared
  // after systemThread_.
  systemThread_ = std::thread([this] { systemThreadLoop(); });
}

// Work still queued runs before the thread ends, since its loop returns only on an empty queue, so
// callbacks can still arrive during the join. The system thread must not destroy the desk itself,
// as a thread cannot join itself.
DeskState::~DeskState() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueChanged_.notify_all();
  systemThread_.join();
}

Desk DeskState::snapshot() const {
  std::lock_guard lock(mutex_);
  return desk_;
}

// A three-way merge: described_ is what the file said last, `described` what it says now, and
// desk_ what has been done meanwhile. If the file's origin for a display is unchanged but a
// transaction moved the display, the live one stays; if the file's entry for it changed, the file
// wins.
void DeskState::followFile(Desk described) {
  std::map<DisplayID, std::uint32_t> notices;
  Desk stateBefore, stateAfter;
  {
    std::lock_guard lock(mutex_);
    Desk next = desk_;
    next.displays.clear();
    // Keep the live order: first what stays, then what is new.
    for (const auto& live : desk_.displays) {
      const auto* before = described_.display(live.id);
      const auto* after = described.display(live.id);
      // A display made at run time stays whatever the file says, because the file never described
      // it.
      if (live.madeAtRunTime || (before && after && *before == *after)) {
        next.displays.push_back(live);
      } else if (after) {
        auto redescribed = *after;
        redescribed.registry.plugCount = live.registry.plugCount;  // the same plug-in
        next.displays.push_back(redescribed);
        // No notice when the live display already matches its new description, for example after a
        // transaction made the same change.
        if (!(redescribed == live)) notices[live.id] |= ReconfigurationFlag::changed;
      } else {
        notices[live.id] |= ReconfigurationFlag::removed;
      }
    }
    for (const auto& added : described.displays) {
      // An id already taken is skipped, so a run-time display keeps its id even if the file now
      // describes another display with it.
      if (next.display(added.id)) continue;
      next.displays.push_back(added);
      next.displays.back().registry.plugCount = ++plugs_;
      notices[added.id] |= ReconfigurationFlag::added;
      nextDisplayID_ = std::max(nextDisplayID_, added.id + 1);
    }
    if (!(described.sidecarDevices == described_.sidecarDevices)) next.sidecarDevices = described.sidecarDevices;
    // From here several settings follow the file without comparison, so a run-time change to them,
    // such as one by setMissing, lasts until the next reload.
    next.missing = described.missing;
    next.administrator = described.administrator;
    next.refusesVirtualDisplays = described.refusesVirtualDisplays;
    next.refusesVirtualDisplaySettings = described.refusesVirtualDisplaySettings;
    next.overridesRoot = described.overridesRoot;
    next.systemOverridesRoot = described.systemOverridesRoot;
    next.verbatimPlacement = described.verbatimPlacement;
    next.menuBar = described.menuBar;
    if (!(described.keyboard == described_.keyboard)) next.keyboard = described.keyboard;
    followDescribedStates(next, described_, described);
    stateBefore = std::move(desk_);
    if (!(described.lightSensors == described_.lightSensors)) next.lightSensors = described.lightSensors;
    next.lidClosed = described.lidClosed;
    if (!(described.capture == described_.capture)) next.capture = described.capture;
    desk_ = std::move(next);
    ++revision_;
    stateAfter = desk_;
    // Replaced last, because the comparisons above need the previous description.
    described_ = std::move(described);
  }
  // Both calls run with mutex_ released: it is not recursive, so a listener reading the desk on
  // this thread would otherwise block.
  announce(notices);
  postStateNotices(notifications_, stateBefore, stateAfter);
}

// The editor runs with mutex_ held and must work on the Desk it is given, not call back into
// DeskState. The copies before and after let postStateNotices compare the two.
void DeskState::changeSystemState(const std::function<void(Desk&)>& editor) {
  Desk before, after;
  {
    std::lock_guard lock(mutex_);
    before = desk_;
    ++revision_;
    editor(desk_);
    after = desk_;
  }
  postStateNotices(notifications_, before, after);
}

bool DeskState::hotPlug(DisplayID display) {
  const bool found = modify([&](Desk& desk, auto&) {
    auto* plugged = desk.display(display);
    if (!plugged || plugged->madeAtRunTime) return false;
    plugged->registry.plugCount = ++plugs_;
    // A virtual EDID lasts until the display is unplugged.
    plugged->registry.virtualEDID.reset();
    return true;
  });
  if (!found) return false;
  // Two calls, because one map would merge both flags into a single notice. Callbacks see begin,
  // removed, begin, added.
  announce({{display, ReconfigurationFlag::removed}});
  announce({{display, ReconfigurationFlag::added}});
  return true;
}

bool DeskState::isMissing(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return desk_.missing.contains(name);
}

void DeskState::setMissing(const std::string& name, bool missing) {
  std::lock_guard lock(mutex_);
  ++revision_;
  if (missing)
    desk_.missing.insert(name);
  else
    desk_.missing.erase(name);
}

void DeskState::failStep(ConfigurationStep step, std::int32_t code, int skip) {
  std::lock_guard lock(mutex_);
  failures_[step].push_back({skip, code});
}

// Each call counts down the pending entries of its step and takes out at most one that has reached
// 0. With {0, 1000} and {1, 1001} pending, the first call gives 1000 and the second 1001; with {2,
// 1000} alone, two calls pass and the third fails.
std::optional<std::int32_t> DeskState::injectedFailure(ConfigurationStep step) {
  std::lock_guard lock(mutex_);
  auto& pending = failures_[step];
  std::optional<std::int32_t> result;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->first == 0 && !result) {
      result = it->second;
      it = pending.erase(it);
    } else {
      if (it->first > 0) --it->first;
      ++it;
    }
  }
  return result;
}

void DeskState::setBeginGivesNoConfiguration(bool value) {
  std::lock_guard lock(mutex_);
  beginGivesNoConfiguration_ = value;
}

bool DeskState::beginGivesNoConfiguration() const {
  std::lock_guard lock(mutex_);
  return beginGivesNoConfiguration_;
}

std::uint64_t DeskState::openConfiguration() {
  std::lock_guard lock(mutex_);
  const auto configuration = nextConfiguration_++;
  // Indexing creates the empty list, so a transaction counts as open before anything is staged.
  configurations_[configuration];
  return configuration;
}

bool DeskState::isOpen(std::uint64_t configuration) const {
  std::lock_guard lock(mutex_);
  return configurations_.contains(configuration);
}

// The change is only stored. It runs at commit with mutex_ held, so it must not call DeskState and
// should look displays up again by id.
bool DeskState::stage(std::uint64_t configuration, StagedChange change) {
  std::lock_guard lock(mutex_);
  const auto it = configurations_.find(configuration);
  if (it == configurations_.end()) return false;
  it->second.push_back(std::move(change));
  return true;
}

bool DeskState::commit(std::uint64_t configuration, int option) {
  std::map<DisplayID, std::uint32_t> notices;
  {
    std::lock_guard lock(mutex_);
    const auto it = configurations_.find(configuration);
    if (it == configurations_.end()) return false;
    ++revision_;
    // Changes run in staging order under one hold of the lock, so readers see none or all of them.
    for (auto& change : it->second) change(desk_, notices);
    configurations_.erase(it);
    // Not record(), which would lock mutex_ a second time.
    appendToJournal("complete " + std::to_string(option));
  }
  announce(notices);
  return true;
}

bool DeskState::discard(std::uint64_t configuration) {
  std::lock_guard lock(mutex_);
  return configurations_.erase(configuration) > 0;
}

std::size_t DeskState::openConfigurationCount() const {
  std::lock_guard lock(mutex_);
  return configurations_.size();
}

void DeskState::record(std::string line) {
  std::lock_guard lock(mutex_);
  appendToJournal(std::move(line));
}

void DeskState::appendToJournal(std::string line) {
  journal_.push_back(std::move(line));
  if (journal_.size() > journalCapacity) journal_.pop_front();
}

std::vector<std::string> DeskState::journal() const {
  std::lock_guard lock(mutex_);
  return {journal_.begin(), journal_.end()};
}

void DeskState::clearJournal() {
  std::lock_guard lock(mutex_);
  journal_.clear();
}

void DeskState::registerReconfiguration(ReconfigurationCallback callback, void* userInfo) {
  std::lock_guard lock(callbacksMutex_);
  callbacks_.push_back({callback, userInfo});
}

void DeskState::removeReconfiguration(ReconfigurationCallback callback, void* userInfo) {
  // Waits for a notice being delivered, so that userInfo is not used after this returns.
  std::lock_guard lock(callbacksMutex_);
  // Removes one match only: a pair registered twice is still called once per notice after one
  // removal.
  const auto it = std::find(callbacks_.begin(), callbacks_.end(), std::pair{callback, userInfo});
  if (it != callbacks_.end()) callbacks_.erase(it);
}

std::size_t DeskState::reconfigurationRegistrations() const {
  std::lock_guard lock(callbacksMutex_);
  return callbacks_.size();
}

// Every display gets its begin notice before any gets its flags: for displays 2 and 5 the order is
// begin 2, begin 5, flags 2, flags 5. The map is captured by value because the work runs later,
// and the post below does not wait for it.
void DeskState::announce(const std::map<DisplayID, std::uint32_t>& notices) {
  if (notices.empty()) return;
  runOnSystemThread([this, notices] {
    for (const auto& [display, flags] : notices) deliver(display, ReconfigurationFlag::beginConfiguration);
    for (const auto& [display, flags] : notices) deliver(display, flags);
  });
  notifications_.post(NotificationCentre::process, std::string(notification::screenParametersChanged));
}

void DeskState::postReconfiguration(DisplayID display, std::uint32_t flags) {
  runOnSystemThread([this, display, flags] { deliver(display, flags); });
}

// The lock stays held while callbacks run, which is what makes removal wait. A callback may
// therefore read the desk but must not add or remove registrations.
void DeskState::deliver(DisplayID display, std::uint32_t flags) {
  std::lock_guard lock(callbacksMutex_);
  const auto callbacks = callbacks_;
  for (const auto& [callback, userInfo] : callbacks) callback(display, flags, userInfo);
}

void DeskState::runOnSystemThread(std::function<void()> work) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(work));
  }
  queueChanged_.notify_all();
}

void DeskState::waitUntilIdle() {
  std::unique_lock lock(queueMutex_);
  // An empty queue is not enough: busy_ covers work already taken off but still running. Called
  // from such work, this would wait on itself.
  queueChanged_.wait(lock, [&] { return (queue_.empty() && !busy_) || stopping_; });
}

DisplayID DeskState::allocateDisplayID() {
  std::lock_guard lock(mutex_);
  return nextDisplayID_++;
}

void DeskState::systemThreadLoop() {
  std::unique_lock lock(queueMutex_);
  while (true) {
    queueChanged_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    // Woken with nothing queued means stopping_ is set; queued work is finished first.
    if (queue_.empty()) return;
    auto work = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Released while the work runs, so that it can queue more work itself.
    lock.unlock();
    work();
    lock.lock();
    busy_ = false;
    queueChanged_.notify_all();
  }
}

}  // namespace tarnivox
