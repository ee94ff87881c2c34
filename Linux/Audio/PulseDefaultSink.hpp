#pragma once
// The sound server's default sink on Linux, through libpulse (PulseAudio, or PipeWire's pulse
// server), opened with the first sink: its properties, its active port and that port's
// properties on its card, kept up to date on libpulse's own thread (a threaded main loop that
// follows the server's sink, card and default-sink changes) and read from the main thread
// without waiting. A server that is not there, or goes, leaves no default sink; it is asked for
// again every two seconds.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Entities/Common/Logger.hpp"
#include "Linux/Audio/SinkDescription.hpp"
#include "Platform/Audio/DefaultAudioOutput.hpp"

namespace tarnivox {

class PulseDefaultSink : public DefaultAudioOutput {
 public:
  // The user's sound server, or the one at `server` ("unix:/run/user/1000/pulse/native") when
  // given. Starts no server.
  explicit PulseDefaultSink(const std::string& server = {});
  ~PulseDefaultSink() override;
  PulseDefaultSink(const PulseDefaultSink&) = delete;
  PulseDefaultSink& operator=(const PulseDefaultSink&) = delete;

  std::optional<std::string> displayOutputName() const override;
  // The default sink as last read; nothing before the first reading or without a default sink.
  std::optional<SinkDescription> defaultSink() const;
  // How many times the default sink has been read (tests wait on it).
  std::size_t readings() const;

 private:
  struct Loop;

  mutable std::mutex mutex_;
  std::optional<SinkDescription> sink_;
  std::size_t readings_ = 0;
  std::unique_ptr<Loop> loop_;
  Logger log_{"Audio"};
};

}  // namespace tarnivox
