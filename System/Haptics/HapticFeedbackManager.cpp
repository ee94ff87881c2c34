/*
 * Journals the pattern by name before taking the mutex, so the desk is called without that lock
 * held, then appends it to the guarded list; readers get a copy made under the same lock.
 */
#include "System/Haptics/HapticFeedbackManager.hpp"

#include <string>

namespace tarnivox {

std::string_view hapticFeedbackPatternName(HapticFeedbackPattern pattern) {
  switch (pattern) {
    case HapticFeedbackPattern::generic: return "generic";
    case HapticFeedbackPattern::alignment: return "alignment";
    case HapticFeedbackPattern::levelChange: return "levelChange";
  }
  return "unknown";
}

void HapticFeedbackManager::perform(HapticFeedbackPattern pattern) {
  desk_.record("haptic feedback " + std::string(hapticFeedbackPatternName(pattern)));
  const std::lock_guard lock(mutex_);
  performed_.push_back(pattern);
}

std::vector<HapticFeedbackPattern> HapticFeedbackManager::performed() const {
  const std::lock_guard lock(mutex_);
  return performed_;
}

}  // namespace tarnivox
