/*
 * Keeps the list of running applications, the one in front and two sleep flags, and turns a change
 * to them into a journal line and an ordered batch of notices. The change is made and its notices
 * gathered under mutex_; post then runs with that lock released, records the line and queues the
 * batch on the system thread, where deliver calls the matching observers. Observers have a mutex
 * of their own, so one being called can still read the workspace's state. Throughout, a sleeping
 * machine implies sleeping screens.
 */
#include "System/Workspace/Workspace.hpp"

#include <algorithm>

namespace tarnivox {

Workspace::Workspace(DeskState& desk) : desk_(desk) {}

Workspace::~Workspace() {
  // Notices still queued for the system thread must not reach a workspace that is gone.
  desk_.waitUntilIdle();
}

// Tokens count up from 1 and are not reused, so a stale token cannot remove a later observer.
std::uint64_t Workspace::addObserver(Notice name, Observer observer) {
  std::lock_guard lock(observersMutex_);
  const auto token = nextToken_++;
  observers_.emplace(token, std::make_pair(name, std::move(observer)));
  return token;
}

// Takes the mutex that deliver holds while calling observers, so it waits for a delivery in
// progress; this keeps the promise of no later calls. An unknown token changes nothing.
void Workspace::removeObserver(std::uint64_t token) {
  std::lock_guard lock(observersMutex_);
  observers_.erase(token);
}

std::size_t Workspace::observerCount() const {
  std::lock_guard lock(observersMutex_);
  return observers_.size();
}

std::vector<Workspace::Application> Workspace::runningApplications() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::optional<Workspace::Application> Workspace::frontmostApplication() const {
  std::lock_guard lock(mutex_);
  // With nothing running, frontmost_ is empty and equals no process id, so the result is none.
  for (const auto& application : running_)
    if (application.processID == frontmost_) return application;
  return std::nullopt;
}

bool Workspace::isAsleep() const {
  std::lock_guard lock(mutex_);
  return asleep_;
}

bool Workspace::screensAsleep() const {
  std::lock_guard lock(mutex_);
  return screensAsleep_;
}

std::optional<std::string> Workspace::desktopImageFile(DisplayID screenDisplay) const {
  return desk_.read([&](const Desk& desk) -> std::optional<std::string> {
    const auto* display = desk.display(screenDisplay);
    if (!display || !display->screenName) return std::nullopt;
    return display->wallpaper;
  });
}

// The iterator holds only until running_ next changes, and only while mutex_ stays locked.
std::vector<Workspace::Application>::iterator Workspace::running(std::int32_t processID) {
  return std::find_if(running_.begin(), running_.end(), [&](const Application& a) { return a.processID == processID; });
}

// Moves the application at `index` to the end of running_ and returns the notices this causes,
// none if it is already in front. The index must be valid. With [A, B, C] and C in front, index 0
// gives [B, C, A] and the notices "C deactivated, A activated".
std::vector<Workspace::Notification> Workspace::activation(std::size_t index) {
  std::vector<Notification> out;
  Application application = running_[index];
  if (frontmost_ == application.processID) return out;
  for (const auto& previous : running_)
    if (previous.processID == frontmost_) out.push_back({Notice::didDeactivateApplication, previous});
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
  running_.push_back(application);
  frontmost_ = application.processID;
  out.push_back({Notice::didActivateApplication, application});
  return out;
}

std::int32_t Workspace::launch(std::optional<std::string> bundleIdentifier, std::string name) {
  std::vector<Notification> notices;
  std::int32_t processID = 0;
  {
    std::lock_guard lock(mutex_);
    processID = nextProcessID_++;
    running_.insert(running_.begin(), Application{processID, std::move(bundleIdentifier), std::move(name)});
    notices.push_back({Notice::didLaunchApplication, running_.front()});
    // The newcomer was inserted at index 0 and activation moves it to the end, so its launch
    // notice is taken from the front beforehand. Observers see launch, deactivation of the
    // previous one, activation.
    auto more = activation(0);
    notices.insert(notices.end(), more.begin(), more.end());
  }
  post("workspace launch " + std::to_string(processID), std::move(notices));
  return processID;
}

bool Workspace::activate(std::int32_t processID) {
  std::vector<Notification> notices;
  {
    std::lock_guard lock(mutex_);
    const auto found = running(processID);
    if (found == running_.end()) return false;
    notices = activation(static_cast<std::size_t>(found - running_.begin()));
  }
  post("workspace activate " + std::to_string(processID), std::move(notices));
  return true;
}

bool Workspace::terminate(std::int32_t processID) {
  std::vector<Notification> notices;
  {
    std::lock_guard lock(mutex_);
    const auto found = running(processID);
    if (found == running_.end()) return false;
    // Copied before the erase, which invalidates `found`.
    notices.push_back({Notice::didTerminateApplication, *found});
    running_.erase(found);
    if (frontmost_ == processID) {
      // Cleared first so that activation finds no previous application and adds no deactivation.
      // The last element is the one active before: quitting C in [A, B, C] posts C's termination,
      // then B's activation.
      frontmost_.reset();
      if (!running_.empty()) {
        auto more = activation(running_.size() - 1);
        notices.insert(notices.end(), more.begin(), more.end());
      }
    }
  }
  post("workspace terminate " + std::to_string(processID), std::move(notices));
  return true;
}

void Workspace::sleep() {
  std::vector<Notification> notices;
  {
    std::lock_guard lock(mutex_);
    if (asleep_) return;
    // Screens already asleep on their own are not announced a second time; only willSleep goes out
    // then.
    if (!screensAsleep_) notices.push_back({Notice::screensDidSleep, std::nullopt});
    screensAsleep_ = true;
    asleep_ = true;
    notices.push_back({Notice::willSleep, std::nullopt});
  }
  post("workspace sleep", std::move(notices));
}

void Workspace::wake() {
  std::vector<Notification> notices;
  {
    std::lock_guard lock(mutex_);
    if (!asleep_) return;
    asleep_ = false;
    screensAsleep_ = false;
    // Both notices are right without a check, because the screens cannot be awake while the
    // machine sleeps.
    notices = {{Notice::didWake, std::nullopt}, {Notice::screensDidWake, std::nullopt}};
  }
  post("workspace wake", std::move(notices));
}

void Workspace::sleepScreens() {
  {
    std::lock_guard lock(mutex_);
    if (screensAsleep_) return;
    screensAsleep_ = true;
  }
  post("workspace screens sleep", {{Notice::screensDidSleep, std::nullopt}});
}

void Workspace::wakeScreens() {
  {
    std::lock_guard lock(mutex_);
    // Refusing while the machine sleeps keeps the rule that asleep_ implies screensAsleep_, on
    // which wake relies.
    if (!screensAsleep_ || asleep_) return;
    screensAsleep_ = false;
  }
  post("workspace screens wake", {{Notice::screensDidWake, std::nullopt}});
}

void Workspace::post(std::string journalLine, std::vector<Notification> notifications) {
  desk_.record(std::move(journalLine));
  // One queued task carries the whole batch, so the notices of one change arrive in order. It
  // captures `this`, which is why the destructor waits for the desk to be idle.
  desk_.runOnSystemThread([this, notifications = std::move(notifications)] {
    for (const auto& notification : notifications) deliver(notification);
  });
}

void Workspace::deliver(const Notification& notification) {
  // Held across the calls, so an observer must not add, remove or count observers from inside its
  // callback: the mutex is not recursive. The map is ordered by token, so observers are called in
  // the order they were added.
  std::lock_guard lock(observersMutex_);
  for (const auto& [token, observer] : observers_)
    if (observer.first == notification.name) observer.second(notification);
}

}  // namespace tarnivox
