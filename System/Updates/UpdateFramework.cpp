/*
 * Scripts an updater's life for tests: once started, it reports changes in whether it may check,
 * counts user checks and passes found updates through the user driver. An update found is
 * remembered so that later user attention can be reported with it.
 */
#include "System/Updates/UpdateFramework.hpp"

namespace tarnivox {

void UpdateFramework::startUpdater() {
  if (started_) return;
  // Set before the observer runs, so a nested start returns early and the observer sees the new
  // state.
  started_ = true;
  if (onCanCheckChange) onCanCheckChange(canCheckForUpdates());
}

void UpdateFramework::checkForUpdates() {
  if (canCheckForUpdates()) ++userChecks_;
}

void UpdateFramework::setCanCheck(bool canCheck) {
  const bool before = canCheckForUpdates();
  canCheck_ = canCheck;
  // Compares the combined state, so repeating a value reports nothing; before the start the value
  // is merely stored.
  if (started_ && canCheckForUpdates() != before && onCanCheckChange) onCanCheckChange(canCheckForUpdates());
}

void UpdateFramework::findInBackground(const Update& update) {
  if (!started_) return;
  current_ = update;
  // The driver is asked only if it supports gentle reminders; otherwise the framework shows the
  // update itself.
  const bool handleShowing = !driver_ || !driver_->supportsGentleScheduledUpdateReminders() ||
                             driver_->shouldHandleShowingScheduledUpdate(update, update.immediateFocus);
  if (handleShowing) windowsShown_.push_back(update.displayVersion);
  if (driver_) driver_->willHandleShowingUpdate(handleShowing, update);
}

void UpdateFramework::attend() {
  if (started_ && driver_) driver_->didReceiveUserAttention(current_);
}

void UpdateFramework::finish() {
  if (started_ && driver_) driver_->willFinishUpdateSession();
}

}  // namespace tarnivox
