#pragma once
// On GNOME's Wayland session (Mutter), the user's virtual screens (PipeWireVirtualScreens): each a
// virtual monitor of Mutter's screen casts (MutterScreenCast) of the screen's size and refresh
// rate, kept alive by a PipeWire consumer of its stream: the monitor takes the size and the rate
// the consumer asks for, and lives while the consumer and the session do. Every bus call is
// awaited without holding the main thread. The session's end is a failure too. Mutter names,
// scales and places the monitor itself: no further mode sizes, no HiDPI flag, no name.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QString>
#include <qcorotask.h>

#include "Linux/PipeWire/PipeWireVirtualScreens.hpp"

namespace tarnivox {

class MutterVirtualScreens : public PipeWireVirtualScreens {
 public:
  static constexpr std::string_view noScreenCast = "GNOME не предлагает здесь виртуальных мониторов";

  // `screenCastOffered`: whether Mutter's screen casts are on `bus`, which the caller found out.
  // `library` is asked for libpipewire when the first screen is made.
  MutterVirtualScreens(QDBusConnection bus, PipeWireRemote pipeWire, bool screenCastOffered,
                       PipeWireLibraryAccess library = pipeWireLibrary);
  // Ends every session (without waiting for Mutter's answers), then the PipeWire connection.
  ~MutterVirtualScreens() override;

  bool isSupported() const override { return screenCastOffered_; }
  std::string unavailableReason() const override;

  // The product name Mutter gives the virtual monitors of screen casts.
  static constexpr std::string_view virtualMonitorProduct = "Virtual remote monitor";
  // The display id of Mutter's monitor on `connector`, for the display list, when the monitor is
  // one of these screens': a virtual monitor of a screen cast whose size and rate are a live,
  // shown screen's. The first such screen not yet matched takes a new connector, and keeps it
  // while it lives; screens of one size and rate may so swap places, never ids.
  std::optional<DisplayID> displayOfMonitor(const std::string& connector, std::string_view product,
                                            std::uint32_t width, std::uint32_t height, double rate);

  // The display id a screen of this configuration has: the same in every run.
  static DisplayID displayIDOf(const Uuid& configID);

 private:
  struct MutterScreen;
  std::shared_ptr<Screen> makeScreen(const VirtualScreenConfig& config, DisplayID display) override;
  void open(const std::shared_ptr<Screen>& screen) override;
  void close(Screen& screen) override;
  void forget(const Uuid& configID) override;
  QCoro::Task<void> opening(std::weak_ptr<MutterScreen> screen);

  QDBusConnection bus_;
  bool screenCastOffered_;
  std::map<std::string, Uuid> connectors_;  // Mutter's monitors matched to screens
};

// The virtual screens of a GNOME session whose bus is `bus`, over the session's PipeWire daemon.
std::unique_ptr<MutterVirtualScreens> makeMutterVirtualScreens(QDBusConnection bus, bool screenCastOffered);

}  // namespace tarnivox
