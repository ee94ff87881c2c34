#pragma once
// The system's default sound output, as far as the audio-output matcher asks it: the output's
// name when it goes out over HDMI or DisplayPort. The simulated desk's sound facility answers it
// (DeskAudioOutput); on Linux the sound server's default sink does.

#include <functional>
#include <memory>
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
  // Begins following the output ahead of the first question (AudioOutputSource::follow).
  virtual void follow() const {}
};

// The desk's default output device: its transport and its name, read afresh at every call.
class DeskAudioOutput : public DefaultAudioOutput {
 public:
  explicit DeskAudioOutput(const DeskState& desk) : desk_(desk) {}

  std::optional<std::string> displayOutputName() const override;

 private:
  const DeskState& desk_;
};

// An output made when it is first followed or asked, not before: one that follows a sound server
// through a library of its own (libpulse and the codecs it brings) loads it only once a feature
// needs the sound's output. Main thread only.
class DeferredAudioOutput : public DefaultAudioOutput {
 public:
  using Make = std::function<std::unique_ptr<DefaultAudioOutput>()>;
  explicit DeferredAudioOutput(Make make) : make_(std::move(make)) {}

  // Makes the output (once) and tells it to follow.
  void follow() const override;
  // Made here when not yet followed; the first answer is then whatever the new output knows.
  std::optional<std::string> displayOutputName() const override;
  bool isMade() const { return output_ != nullptr; }

 private:
  const DefaultAudioOutput& made() const;

  Make make_;
  mutable std::unique_ptr<DefaultAudioOutput> output_;
};

}  // namespace tarnivox
