#pragma once
// The GNOME Wayland display world in one piece: the client of GNOME's compositor's display
// configuration on the session bus and the display services over it (display list with the
// modes at every scale Mutter offers, arrangement and mirroring, rotation, switching off and on
// with HDR unsupported). XWayland's RandR plays no part in it.

#include <QDBusConnection>

#include <memory>
#include <optional>
#include <string>

#include "Linux/Mutter/MutterDisplayConfig.hpp"
#include "Linux/Mutter/MutterDisplayRepository.hpp"
#include "Linux/Mutter/MutterDisplayServices.hpp"

namespace tarnivox {

class DRMConnectorSnapshot;

struct MutterDisplays {
  // Declared in the order they depend on one another: each lives as long as what it uses.
  std::unique_ptr<MutterDisplayConfig> config;
  std::unique_ptr<MutterDisplayRepository> repository;
  std::unique_ptr<MutterArrangementService> arrangement;
  std::unique_ptr<MutterRotationService> rotation;
  std::unique_ptr<MutterDisplayControl> control;
  // Whether the bus also had GNOME's compositor's screen casts (org.gnome.Mutter.ScreenCast) when
  // it was opened: the same one question to the bus answers both.
  bool screenCastOffered = false;

  // How long the bus may take to say which names it has.
  static constexpr int namesTimeoutMs = 2000;

  // GNOME's compositor on `bus`, once its state has been read; nothing, with the reason in `why`,
  // when the bus has no org.gnome.Mutter.DisplayConfig (or does not say within namesTimeoutMs
  // which names it has) or its state does not read.
  static std::optional<MutterDisplays> open(QDBusConnection bus, MutterDisplayRepository::EDIDs edids, Clock& clock,
                                            std::string* why = nullptr);
  // The EDIDs of the connectors the snapshot reads, by connector name.
  static MutterDisplayRepository::EDIDs edidsOf(std::shared_ptr<DRMConnectorSnapshot> connectors);

  // The platform line's part: "GNOME Wayland, 3 monitors" (the connected monitors).
  std::string description() const;
};

}  // namespace tarnivox
