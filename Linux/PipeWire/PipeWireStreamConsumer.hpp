#pragma once
// A consumer of one PipeWire video node: it connects to the node on a PipeWireConnection (over
// the session's daemon, a socket of its own, or one the screen-cast portal handed over), offers
// raw video in BGRx or BGRA, of one size and refresh rate (a producer that takes its size from its
// consumer, as a compositor's virtual monitor does, then has that size) or of the producer's own
// size at most at a rate (a recorded monitor), takes buffers in shared memory and hands each
// frame on, in place: the only copy is the one the frame's receiver makes. What happens is
// reported through callbacks, all of them on the connection's PipeWire thread; none is called
// once the consumer is dropped, except one already under way there, so what a callback reaches
// must not depend on the consumer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Linux/PipeWire/PipeWireConnection.hpp"

struct spa_pod;
struct spa_pod_builder;

namespace tarnivox {

enum class PipeWirePixelFormat { bgrx, bgra };

// What the consumer asks of the node: a size in pixels and frames per second. With
// `producerSize` the producer's size is taken, whatever it is, and frames come at most at the
// rate (or at the producer's own highest rate below it).
struct PipeWireVideoOffer {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double rate = 60;
  bool producerSize = false;
};

// What the producer and the consumer agreed on.
struct PipeWireVideoFormat {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double maxRate = 0;  // frames per second at most; 0 when the producer names none
  PipeWirePixelFormat pixels = PipeWirePixelFormat::bgrx;
};

// One frame, valid only during the callback: `size` bytes at `data`, rows `stride` bytes apart
// (0 where the producer left it unsaid). An unchanged frame carries no picture: the producer says
// nothing in it changed (a buffer without data, as one sent only for the pointer's metadata).
struct PipeWireVideoFrame {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::int32_t stride = 0;
  PipeWireVideoFormat format;
  bool unchanged = false;
};

enum class PipeWireStreamState { connecting, paused, streaming, unconnected, failed };

class PipeWireStreamConsumer {
 public:
  struct Callbacks {
    // Every change of state; `error` says why for `failed` (a node that is not there, a format
    // the producer cannot give, the connection lost) and is empty otherwise.
    std::function<void(PipeWireStreamState state, const std::string& error)> stateChanged;
    std::function<void(const PipeWireVideoFormat&)> formatChanged;
    // Each frame the producer sends, while the stream streams, unchanged ones too; empty takes the
    // buffers back at once.
    std::function<void(const PipeWireVideoFrame&)> frame;
  };

  // Connects to `node` on the PipeWire thread; `name` names the stream for the daemon's tools.
  PipeWireStreamConsumer(std::shared_ptr<PipeWireConnection> connection, std::uint32_t node,
                         PipeWireVideoOffer offer, std::string name, Callbacks callbacks);
  // Disconnects and destroys the stream on the PipeWire thread; does not wait for it.
  ~PipeWireStreamConsumer();
  PipeWireStreamConsumer(const PipeWireStreamConsumer&) = delete;
  PipeWireStreamConsumer& operator=(const PipeWireStreamConsumer&) = delete;

  // The frame rate as the fraction PipeWire carries: whole rates over 1, others over 1000.
  static std::pair<std::uint32_t, std::uint32_t> rateFraction(double rate);
  // The format the consumer offers for `offer` (an EnumFormat object), built into `buffer`.
  static const ::spa_pod* enumFormat(::spa_pod_builder& builder, const PipeWireVideoOffer& offer);

  // The PipeWire side, which lives on the PipeWire thread until it is destroyed there.
  struct Stream;

 private:
  std::shared_ptr<PipeWireConnection> connection_;
  std::shared_ptr<Stream> stream_;
};

}  // namespace tarnivox
