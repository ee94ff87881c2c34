#pragma once
// The user's virtual screens where a Wayland compositor makes a virtual monitor and hands its
// picture over as a PipeWire stream (GNOME's Mutter, KDE's KWin): each screen is one such monitor,
// kept alive by a PipeWire consumer of its stream (PipeWireStreamConsumer) that asks the screen's
// size and highest rate, and ended when the screen goes. A compositor's own part (how a monitor is
// asked for, how it is ended, how the stream's node is told) is a subclass's; this part holds the
// screens, the PipeWire connection and the consumers. Every PipeWire call runs on the
// connection's own thread; its news comes back to the main thread.
//
// `create` answers at once with the display id the screen keeps for the run (the compositor's
// monitor shows up a moment later); what fails after that answer (the compositor refusing,
// PipeWire failing, no picture agreed within `appearTimeoutMs`) reaches `onDisplayFailed`. Such a
// monitor has one mode and cannot be mirrored; only the user's virtual screens are made, not HiDPI
// backings or studio tiles.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QTimer>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Linux/PipeWire/PipeWireConnection.hpp"
#include "Linux/PipeWire/PipeWireRemote.hpp"

namespace tarnivox {

class PipeWireStreamConsumer;

class PipeWireVirtualScreens : public VirtualDisplayService {
 public:
  // The compositor may take this long to agree on a monitor's picture before the screen counts
  // as failed.
  static constexpr int appearTimeoutMs = 15000;

  // `compositor` names the compositor in the log ("Mutter", "KWin"); `idPrefix` keeps its
  // screens' display ids apart from another world's. `library` is asked for libpipewire when the
  // first screen is made.
  PipeWireVirtualScreens(PipeWireRemote pipeWire, PipeWireLibraryAccess library, std::string compositor,
                         std::string idPrefix);
  // A subclass ends its screens (`endAll`) in its own destructor, while its part still answers.
  ~PipeWireVirtualScreens() override;
  PipeWireVirtualScreens(const PipeWireVirtualScreens&) = delete;
  PipeWireVirtualScreens& operator=(const PipeWireVirtualScreens&) = delete;

  // One mode per monitor and no mirroring: no HiDPI backings.
  bool makesBackings() const override { return false; }
  DisplayID create(const VirtualScreenConfig& config) override;
  void destroy(const Uuid& configID) override;
  void updateModes(const VirtualScreenConfig& config) override;
  bool isVirtual(DisplayID display) const override;
  MirrorState mirrorState(DisplayID) const override { return {}; }
  void mirror(DisplayID display, std::optional<DisplayID> master) override;

  // The size and rate the compositor and the consumer agreed on for a live screen, once they did.
  struct Shown {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double rate = 0;
  };
  std::optional<Shown> shown(const Uuid& configID) const;
  // Why the last screen failed, in English; empty before any failure.
  const std::string& lastFailure() const { return lastFailure_; }
  // The display id a screen of this configuration has: the same in every run.
  DisplayID screenDisplayID(const Uuid& configID) const;

 protected:
  // One screen; a subclass's screens carry its part of the monitor beside this.
  struct Screen {
    Screen(VirtualScreenConfig made, DisplayID id);
    virtual ~Screen();
    VirtualScreenConfig config;
    DisplayID display;
    bool ended = false;
    std::optional<Shown> shown;
    std::unique_ptr<QTimer> watchdog;
    std::unique_ptr<PipeWireStreamConsumer> consumer;
  };

  // The subclass's part: a new screen of its own kind; asking the compositor for its monitor
  // (the node then reaches `streamAdded`, a refusal `fail`); ending the monitor (called once,
  // from `end`, never while `ended` was already true).
  virtual std::shared_ptr<Screen> makeScreen(const VirtualScreenConfig& config, DisplayID display) = 0;
  virtual void open(const std::shared_ptr<Screen>& screen) = 0;
  virtual void close(Screen& screen) = 0;
  // Whether a new configuration keeps the screen's monitor (else a new one takes its place).
  virtual bool keepsMonitor(const VirtualScreenConfig& before, const VirtualScreenConfig& after) const;
  // Called when a screen ends or is replaced: the subclass forgets what it matched to it.
  virtual void forget(const Uuid&) {}

  // The compositor's stream of `screen` is PipeWire node `node`: a consumer takes it.
  void streamAdded(const std::shared_ptr<Screen>& screen, std::uint32_t node);
  // Ends the screen and tells `onDisplayFailed` why.
  void fail(const std::shared_ptr<Screen>& screen, const std::string& reason);
  // Ends every screen; for the subclass's destructor.
  void endAll();
  // A relay or timer may be the one whose signal runs the failure that ends it.
  template <class T>
  static void dispose(std::unique_ptr<T>& object) {
    if (!object) return;
    object->blockSignals(true);
    object.release()->deleteLater();
  }

  const std::map<Uuid, std::shared_ptr<Screen>>& live() const { return live_; }
  const std::shared_ptr<bool>& alive() const { return alive_; }
  const Logger& log() const { return log_; }
  const std::string& compositor() const { return compositor_; }

 private:
  void begin(const std::shared_ptr<Screen>& screen);
  void end(Screen& screen);
  std::shared_ptr<PipeWireConnection> pipeWire(std::string& whyNot);

  PipeWireRemote remote_;
  PipeWireLibraryAccess library_;
  std::string compositor_;
  std::string idPrefix_;
  std::shared_ptr<PipeWireConnection> connection_;
  std::shared_ptr<bool> connectionLost_ = std::make_shared<bool>(false);
  std::map<Uuid, std::shared_ptr<Screen>> live_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string lastFailure_;
  Logger log_{"VirtualDisplay"};
};

}  // namespace tarnivox
