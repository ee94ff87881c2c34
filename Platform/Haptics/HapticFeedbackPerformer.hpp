#pragma once
// The haptic feedback of the desk's feedback manager, performed at once.

#include "Entities/Services/Haptics/HapticFeedback.hpp"
#include "System/Haptics/HapticFeedbackManager.hpp"

namespace tarnivox {

class HapticFeedbackPerformer : public HapticFeedback {
 public:
  explicit HapticFeedbackPerformer(DeskState& desk) : manager_(desk) {}

  void perform(Pattern pattern) override;

 private:
  HapticFeedbackManager manager_;
};

}  // namespace tarnivox
