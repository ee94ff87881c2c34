#pragma once
// The live simulated desk shared by every stand-in facility of System/. Thread-safe: the
// facilities are called on the main thread, while the "system" delivers reconfiguration
// notices and completions on a thread of its own, as the real one does.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "System/Desk/Desk.hpp"
#include "System/Notifications/NotificationCenter.hpp"

namespace tarnivox {

// Status codes the stand-in facilities answer with; 0 is success.
namespace DeskStatus {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t failure = 1000;
inline constexpr std::int32_t illegalArgument = 1001;
inline constexpr std::int32_t invalidOperation = 1010;
}  // namespace DeskStatus

// What a reconfiguration notice says about a display; several may be combined.
namespace ReconfigurationFlag {
inline constexpr std::uint32_t beginConfiguration = 1u << 0;
inline constexpr std::uint32_t moved = 1u << 1;
inline constexpr std::uint32_t setMain = 1u << 2;
inline constexpr std::uint32_t setMode = 1u << 3;
inline constexpr std::uint32_t added = 1u << 4;
inline constexpr std::uint32_t removed = 1u << 5;
inline constexpr std::uint32_t enabled = 1u << 8;
inline constexpr std::uint32_t disabled = 1u << 9;
inline constexpr std::uint32_t mirror = 1u << 10;
inline constexpr std::uint32_t unmirror = 1u << 11;
inline constexpr std::uint32_t changed = 1u << 12;  // anything else (colour mode, rotation, HDR)
}  // namespace ReconfigurationFlag

// A step of a display-configuration transaction, for injecting failures.
enum class ConfigurationStep {
  onlineList,
  begin,
  configureMode,
  configureOrigin,
  configureMirror,
  configureEnabled,
  configureOutputMode,
  complete,
  setHDR,
  setUnderscan,
  setActivePreset,
  createVirtualDisplay,  // not a transaction step: the facility gives no display object
};

class DeskState {
 public:
  using ReconfigurationCallback = void (*)(DisplayID display, std::uint32_t flags, void* userInfo);
  // A staged change of a transaction: edits the desk and adds the notices it causes.
  using StagedChange = std::function<void(Desk& desk, std::map<DisplayID, std::uint32_t>& notices)>;

  explicit DeskState(Desk desk);
  ~DeskState();
  DeskState(const DeskState&) = delete;
  DeskState& operator=(const DeskState&) = delete;

  // A copy of the whole desk.
  Desk snapshot() const;
  // Reads under the lock.
  template <class F>
  auto read(F&& reader) const {
    std::lock_guard lock(mutex_);
    return reader(desk_);
  }
  // Edits under the lock and sends the given notices afterwards (none by default).
  template <class F>
  auto modify(F&& editor) {
    std::map<DisplayID, std::uint32_t> notices;
    if constexpr (std::is_void_v<decltype(editor(desk_, notices))>) {
      {
        std::lock_guard lock(mutex_);
        ++revision_;
        editor(desk_, notices);
      }
      announce(notices);
    } else {
      std::unique_lock lock(mutex_);
      ++revision_;
      auto result = editor(desk_, notices);
      lock.unlock();
      announce(notices);
      return result;
    }
  }

  // What `make` (a function of the desk alone, returning a shared pointer to a T) works out from the
  // desk, kept until the desk next changes: readers of the same view of an unchanged desk share
  // one instead of each working it out again.
  template <class T, class F>
  std::shared_ptr<const T> derived(F&& make) const {
    std::lock_guard lock(mutex_);
    auto& slot = derived_[std::type_index(typeid(T))];
    if (!slot.value || slot.revision != revision_)
      slot = {revision_, std::shared_ptr<const void>(std::shared_ptr<const T>(make(std::as_const(desk_))))};
    return std::static_pointer_cast<const T>(slot.value);
  }

  // The desk file changed: displays it adds or removes are plugged in or out, displays whose
  // description changed take the new one, the rest keep what was done to them while running.
  void followFile(Desk described);

  // Unplugs a display and plugs it in again (notices "removed", then "added"): AV service
  // objects made before go stale and a virtual EDID installed through them is gone. False for an unknown display or one made while running.
  bool hotPlug(DisplayID display);

  // Run-time-resolved facilities.
  bool isMissing(const std::string& name) const;
  void setMissing(const std::string& name, bool missing = true);

  // Failure injection: the step fails with `code` on its (skip + 1)-th call from now, once.
  void failStep(ConfigurationStep step, std::int32_t code, int skip = 0);
  // Called by the facilities at each step; gives the injected code when this call must fail.
  std::optional<std::int32_t> injectedFailure(ConfigurationStep step);
  // Beginning a configuration succeeds without giving one.
  void setBeginGivesNoConfiguration(bool value);
  bool beginGivesNoConfiguration() const;

  // Configuration transactions.
  std::uint64_t openConfiguration();
  bool isOpen(std::uint64_t configuration) const;
  bool stage(std::uint64_t configuration, StagedChange change);
  // Applies every staged change and announces them; false for an unknown configuration.
  bool commit(std::uint64_t configuration, int option);
  bool discard(std::uint64_t configuration);
  std::size_t openConfigurationCount() const;

  // What the facilities did, one line per step ("begin", "configure origin 2 (10, 0)",
  // "complete 2", "cancel", ...), for tests. Only the newest lines are kept, so a long run does
  // not grow it without bound.
  static constexpr std::size_t journalCapacity = 10'000;
  void record(std::string line);
  std::vector<std::string> journal() const;
  void clearJournal();

  // Reconfiguration notices, delivered on the system thread: for every display a notice
  // with the begin flag, then one with what changed.
  void registerReconfiguration(ReconfigurationCallback callback, void* userInfo);
  void removeReconfiguration(ReconfigurationCallback callback, void* userInfo);
  std::size_t reconfigurationRegistrations() const;
  void announce(const std::map<DisplayID, std::uint32_t>& notices);
  // One raw notice, exactly as given (tests).
  void postReconfiguration(DisplayID display, std::uint32_t flags);

  // Runs work on the system thread, after everything queued before it.
  void runOnSystemThread(std::function<void()> work);
  // Blocks until the system thread has run everything queued so far (tests).
  void waitUntilIdle();

  // A fresh display id for a display made while running.
  DisplayID allocateDisplayID();

  // The system's named notifications (System/Notifications). Every reconfiguration also posts
  // the screen-parameters notification; the system states post theirs when the file changes
  // them and through `changeSystemState`.
  NotificationCenter& notifications() { return notifications_; }
  // Edits the system states (colour features, colour profiles, power, session) and posts the
  // notifications their changes send.
  void changeSystemState(const std::function<void(Desk&)>& editor);

 private:
  void deliver(DisplayID display, std::uint32_t flags);
  void systemThreadLoop();

  mutable std::mutex mutex_;
  Desk desk_;
  std::uint64_t revision_ = 0;  // counts the edits of desk_, with mutex_ held
  struct Derived {
    std::uint64_t revision = 0;
    std::shared_ptr<const void> value;
  };
  mutable std::map<std::type_index, Derived> derived_;
  Desk described_;  // the desk as its file last described it
  std::map<ConfigurationStep, std::vector<std::pair<int, std::int32_t>>> failures_;
  bool beginGivesNoConfiguration_ = false;
  std::uint64_t nextConfiguration_ = 1;
  std::map<std::uint64_t, std::vector<StagedChange>> configurations_;
  std::deque<std::string> journal_;
  void appendToJournal(std::string line);  // with mutex_ held
  DisplayID nextDisplayID_ = 0x100;
  std::uint64_t plugs_ = 0;  // plug-ins while running

  mutable std::mutex callbacksMutex_;  // held while a notice is delivered
  std::vector<std::pair<ReconfigurationCallback, void*>> callbacks_;

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread systemThread_;

  NotificationCenter notifications_{*this};
};

}  // namespace tarnivox
