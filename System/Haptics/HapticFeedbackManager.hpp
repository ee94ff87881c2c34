#pragma once
// The haptic feedback manager of the desk: it has no trackpad to drive, so it keeps every
// pattern asked of it, in order, and journals it.

#include <mutex>
#include <string_view>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

enum class HapticFeedbackPattern { generic, alignment, levelChange };

std::string_view hapticFeedbackPatternName(HapticFeedbackPattern pattern);

class HapticFeedbackManager {
 public:
  explicit HapticFeedbackManager(DeskState& desk) : desk_(desk) {}
  HapticFeedbackManager(const HapticFeedbackManager&) = delete;
  HapticFeedbackManager& operator=(const HapticFeedbackManager&) = delete;

  // Journals "haptic feedback <pattern>" and keeps the pattern.
  void perform(HapticFeedbackPattern pattern);
  // Every pattern performed so far, oldest first.
  std::vector<HapticFeedbackPattern> performed() const;

 private:
  DeskState& desk_;
  mutable std::mutex mutex_;
  std::vector<HapticFeedbackPattern> performed_;
};

}  // namespace tarnivox
