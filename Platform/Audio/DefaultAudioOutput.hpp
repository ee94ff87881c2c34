#pragma once
// The system's default sound output, as far as the audio-output matcher asks it: the output's
// name when it goes out over HDMI or DisplayPort. The simulated desk's sound facility answers it
// (DeskAudioOutput); on Linux the sound server's default sink does.

#include <optional>
#include <string>

namespace tarnivox {

class DeskState;

class DefaultAudioOutput {
 public:
  virtual ~DefaultAudioOutput() = default;

  // The default output's name when it plays over HDMI or DisplayPort; nothing for any other
  // output, when there is none, or when it cannot be read. Main thread; never waits.
  virtual std::optional<std::string> displayOutputName() const = 0;
};

// The desk's default output device: its transport and its name, read afresh at every call.
class DeskAudioOutput : public DefaultAudioOutput {
 public:
  explicit DeskAudioOutput(const DeskState& desk) : desk_(desk) {}

  std::optional<std::string> displayOutputName() const override;

 private:
  const DeskState& desk_;
};

}  // namespace tarnivox
