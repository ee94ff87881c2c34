/*
 * Translates each feedback pattern into the manager's own enum and passes it on; a value outside
 * the three named patterns performs nothing.
 */
#include "Platform/Haptics/HapticFeedbackPerformer.hpp"

namespace tarnivox {

void HapticFeedbackPerformer::perform(Pattern pattern) {
  switch (pattern) {
    case Pattern::generic: manager_.perform(HapticFeedbackPattern::generic); return;
    case Pattern::alignment: manager_.perform(HapticFeedbackPattern::alignment); return;
    case Pattern::levelChange: manager_.perform(HapticFeedbackPattern::levelChange); return;
  }
}

}  // namespace tarnivox
