#pragma once
// One capture stream on GNOME (MutterScreenCapture makes them): a screen cast of Mutter's own
// (MutterScreenCast: CreateSession, RecordMonitor of the display's connector with the pointer
// drawn in or left out as the configuration asks, Start), whose picture comes over PipeWire
// (Linux/PipeWire/) on a connection of the stream's own, with a thread of its own. Each frame
// PipeWire hands over is copied once, the configuration's rectangle of it, into a pool of buffers
// that are the frames' own pixels: a frame still shown keeps its buffer. The newest picture goes
// to the output on the stream's serial queue as soon as the minimum frame interval since the last
// one allows (a newer one replacing it while it waits); a frame PipeWire says did not change is an
// idle frame. Mutter sends frames only when the picture changes, so an unchanged screen costs
// nothing.
//
// Mutter cannot leave a window out of a monitor's picture, nor record some windows alone: a
// stream asking for either is refused. What ends the screen cast by itself (Mutter closing the
// session, as when the monitor goes away, or refusing it; PipeWire failing) ends the stream
// through `onStopWithError`, on the main thread; stopping the stream stops Mutter's session.

#include <QDBusConnection>
#include <QRect>
#include <QSize>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Linux/PipeWire/PipeWireConnection.hpp"
#include "Linux/PipeWire/PipeWireRemote.hpp"
#include "System/Capture/CaptureStream.hpp"

namespace tarnivox {

class BusSignalRelay;
class PipeWireStreamConsumer;

class MutterCaptureStream final : public CaptureStream {
 public:
  // Where the stream looks: the monitor's connector and the display's frame in points.
  struct Aim {
    std::string connector;
    Rect frame;
    friend bool operator==(const Aim&, const Aim&) = default;
  };
  // What the facility says on the main thread: where a filter looks now, or nothing with the
  // reason when its display is gone.
  using Aiming = std::function<std::optional<Aim>(const CaptureContentFilter&, std::string& why)>;

  MutterCaptureStream(QDBusConnection bus, PipeWireRemote pipeWire, PipeWireLibraryAccess library,
                      CaptureContentFilter filter, CaptureConfiguration configuration, Aiming aiming);
  ~MutterCaptureStream() override;

  void addOutput(std::function<void(const CaptureSample&)> output) override;
  // Throws CaptureRefusal when the display is not there, the size is invalid, or windows are to
  // be left out or kept alone.
  void start() override;
  using CaptureStream::stop;
  // Stops Mutter's session without waiting for its answer; `completion` runs on the frames queue.
  void stop(std::function<void()> completion) override;
  // Takes the display's frame as it is now; a change of the pointer's drawing opens the screen
  // cast anew.
  void updateConfiguration(const CaptureConfiguration& configuration) override;
  // Throws CaptureRefusal for windows left out or kept alone; another display opens the screen
  // cast anew.
  void updateContentFilter(const CaptureContentFilter& filter) override;

  bool isRunning() const override { return running_; }
  const CaptureConfiguration& configuration() const override { return configuration_; }
  const CaptureContentFilter& contentFilter() const override { return filter_; }
  SerialQueue& queue() override;

  // Asks the facility again where the stream looks (the displays changed): another monitor opens
  // the screen cast anew, a display that is gone ends the stream through `onStopWithError`.
  void reaim();
  const Aim& aim() const { return aim_; }
  // Mutter's session while one is open: its object path; empty before and after.
  const QString& session() const { return session_; }

  // What the stream did so far: frames copied and delivered, idle frames, frames PipeWire sent
  // while every buffer was held.
  struct Counts {
    std::uint64_t complete = 0;
    std::uint64_t idle = 0;
    std::uint64_t dropped = 0;
  };
  Counts counts() const;

  // The part of a picture of `picture`'s size that a stream shows: all of it, or the
  // configuration's source rectangle (points from the display's top left, the display being
  // `frame` in points) at the picture's scale and of the configuration's size, inside the picture.
  static QRect pictureArea(QSize picture, const Rect& frame, const CaptureConfiguration& configuration);

  // Told when the stream goes (its facility forgets it).
  std::function<void()> onGone;

 private:
  struct Frames;
  void open();
  QCoro::Task<void> openSession(std::weak_ptr<bool> alive, unsigned generation);
  void streamAdded(std::uint32_t node);
  void fail(const std::string& reason);
  void endSession();
  void post();

  QDBusConnection bus_;
  PipeWireRemote remote_;
  PipeWireLibraryAccess library_;
  CaptureContentFilter filter_;
  CaptureConfiguration configuration_;
  Aiming aiming_;
  Aim aim_;
  bool running_ = false;
  unsigned generation_ = 0;  // the screen cast now open; an older one's answers are dropped
  QString session_;
  std::unique_ptr<BusSignalRelay> relay_;
  std::shared_ptr<PipeWireConnection> connection_;
  std::unique_ptr<PipeWireStreamConsumer> consumer_;
  std::shared_ptr<Frames> frames_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger log_{"Capture"};
};

}  // namespace tarnivox
