#pragma once
// On GNOME's Wayland session (Mutter), the user's virtual screens: each a virtual monitor of
// Mutter's screen casts (MutterScreenCast) of the screen's size and refresh rate, kept alive by a
// PipeWire consumer of its stream (Linux/PipeWire/): the monitor takes the size and the rate the
// consumer asks for, and lives while the consumer and the session do. Every bus call is awaited
// without holding the main thread, and every PipeWire call runs on the connection's own thread.
//
// `create` answers at once with the display id the screen keeps for the run (Mutter's monitor
// shows up a moment later); what fails after that answer (Mutter refusing, PipeWire failing, the
// session ending) reaches `onDisplayFailed`. Mutter gives a virtual monitor one mode and names,
// scales and places it itself: no further mode sizes, no HiDPI flag, no name, no mirroring; and
// it makes only the user's virtual screens, not HiDPI backings or studio tiles.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Linux/PipeWire/PipeWireConnection.hpp"
#include "Linux/PipeWire/PipeWireRemote.hpp"

namespace tarnivox {

class MutterVirtualScreens : public VirtualDisplayService {
 public:
  static constexpr std::string_view noScreenCast = "GNOME не предлагает здесь виртуальных мониторов";
  // Mutter may take this long to agree on a monitor's picture before the screen counts as failed.
  static constexpr int appearTimeoutMs = 15000;

  // `screenCastOffered`: whether Mutter's screen casts are on `bus`, which the caller found out.
  // `library` is asked for libpipewire when the first screen is made.
  MutterVirtualScreens(QDBusConnection bus, PipeWireRemote pipeWire, bool screenCastOffered,
                       PipeWireLibraryAccess library = pipeWireLibrary);
  // Ends every session (without waiting for Mutter's answers), then the PipeWire connection.
  ~MutterVirtualScreens() override;
  MutterVirtualScreens(const MutterVirtualScreens&) = delete;
  MutterVirtualScreens& operator=(const MutterVirtualScreens&) = delete;

  bool isSupported() const override { return screenCastOffered_; }
  // Mutter's virtual monitors have one mode and cannot be mirrored: no HiDPI backings.
  bool makesBackings() const override { return false; }
  std::string unavailableReason() const override;
  DisplayID create(const VirtualScreenConfig& config) override;
  void destroy(const Uuid& configID) override;
  void updateModes(const VirtualScreenConfig& config) override;
  bool isVirtual(DisplayID display) const override;
  MirrorState mirrorState(DisplayID) const override { return {}; }
  void mirror(DisplayID display, std::optional<DisplayID> master) override;

  // The size and rate Mutter and the consumer agreed on for a live screen, once they did.
  struct Shown {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double rate = 0;
  };
  std::optional<Shown> shown(const Uuid& configID) const;
  // The product name Mutter gives the virtual monitors of screen casts.
  static constexpr std::string_view virtualMonitorProduct = "Virtual remote monitor";
  // The display id of Mutter's monitor on `connector`, for the display list, when the monitor is
  // one of these screens': a virtual monitor of a screen cast whose size and rate are a live,
  // shown screen's. The first such screen not yet matched takes a new connector, and keeps it
  // while it lives; screens of one size and rate may so swap places, never ids.
  std::optional<DisplayID> displayOfMonitor(const std::string& connector, std::string_view product,
                                            std::uint32_t width, std::uint32_t height, double rate);
  // Why the last screen failed, in English; empty before any failure.
  const std::string& lastFailure() const { return lastFailure_; }

  // The display id a screen of this configuration has: the same in every run.
  static DisplayID displayIDOf(const Uuid& configID);

 private:
  struct Screen;
  void begin(const std::shared_ptr<Screen>& screen);
  QCoro::Task<void> open(std::weak_ptr<Screen> screen);
  void streamAdded(const std::shared_ptr<Screen>& screen, std::uint32_t node);
  void fail(const std::shared_ptr<Screen>& screen, const std::string& reason);
  void end(Screen& screen);
  std::shared_ptr<PipeWireConnection> pipeWire(std::string& whyNot);

  QDBusConnection bus_;
  PipeWireRemote remote_;
  bool screenCastOffered_;
  PipeWireLibraryAccess library_;
  std::shared_ptr<PipeWireConnection> connection_;
  std::shared_ptr<bool> connectionLost_ = std::make_shared<bool>(false);
  std::map<Uuid, std::shared_ptr<Screen>> live_;
  std::map<std::string, Uuid> connectors_;  // Mutter's monitors matched to screens
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string lastFailure_;
  Logger log_{"VirtualDisplay"};
};

// The virtual screens of a GNOME session whose bus is `bus`, over the session's PipeWire daemon.
std::unique_ptr<MutterVirtualScreens> makeMutterVirtualScreens(QDBusConnection bus, bool screenCastOffered);

}  // namespace tarnivox
