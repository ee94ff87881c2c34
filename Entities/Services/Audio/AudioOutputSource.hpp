#pragma once
#include <optional>
#include <vector>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Finds the display through which the system's audio currently plays.
class AudioOutputSource {
 public:
  virtual ~AudioOutputSource() = default;

  // The display among `displays` that the current audio output belongs to, or nothing.
  virtual std::optional<DisplayID> outputDisplay(const std::vector<Display>& displays) const = 0;
  // Told once a display that could play the sound is known, ahead of the first question: a source
  // that follows a sound server of its own begins here, so that its first answer is ready by the
  // first key. A source that reads afresh at every question has nothing to do.
  virtual void follow() const {}
};

}  // namespace tarnivox
