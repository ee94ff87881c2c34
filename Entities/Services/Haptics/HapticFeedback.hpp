#pragma once
// The trackpad's feedback: a short tap the user feels, such as when a slider reaches a mark.

namespace tarnivox {

class HapticFeedback {
 public:
  enum class Pattern { generic, alignment, levelChange };

  virtual ~HapticFeedback() = default;
  // Performed now.
  virtual void perform(Pattern pattern) = 0;
};

}  // namespace tarnivox
