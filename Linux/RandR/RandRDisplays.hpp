#pragma once
// The X11 display world in one piece: RandR over the connection to the X server `DISPLAY` names, and
// the display services over it (display list, arrangement and mirroring, rotation, switching off
// and on with HDR unsupported, no reference modes). On XWayland (a Wayland session, or a server
// that says it is XWayland) the list is read but the configuration never changes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Linux/RandR/RandRArrangementService.hpp"
#include "Linux/RandR/RandRConnection.hpp"
#include "Linux/RandR/RandRDisplayControl.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"
#include "Linux/RandR/RandRReferenceModes.hpp"
#include "Linux/RandR/RandRRotationService.hpp"

namespace tarnivox {

struct RandRDisplays {
  // Declared in the order they depend on one another: each lives as long as what it uses.
  std::unique_ptr<Clock> ownClock;  // without a clock of the caller's
  std::unique_ptr<RandRConnection> connection;
  std::unique_ptr<RandRDisplayRepository> repository;
  std::unique_ptr<RandRArrangementService> arrangement;
  std::unique_ptr<RandRRotationService> rotation;
  std::unique_ptr<RandRDisplayControl> control;
  std::unique_ptr<RandRReferenceModes> referenceModes;
  bool isXWayland = false;

  // The X server `display` names ("" for $DISPLAY) with RandR 1.5 or later; nothing, with the
  // reason in `why`, otherwise. `waylandSession`: WAYLAND_DISPLAY is set (see waylandSession()).
  // The clock times the settling of the server's notices; the world keeps a real-time one of its
  // own without it.
  static std::optional<RandRDisplays> open(const std::string& display, bool waylandSession, Clock& clock,
                                           std::string* why = nullptr);
  // The same over the application's connection to the server (XcbConnection::open).
  static std::optional<RandRDisplays> open(std::shared_ptr<XcbConnection> server, bool waylandSession, Clock& clock,
                                           std::string* why = nullptr);
  static std::optional<RandRDisplays> open(const std::string& display, bool waylandSession, std::string* why = nullptr);
  // Whether the process runs in a Wayland session: WAYLAND_DISPLAY is set and not empty.
  static bool waylandSession();
  // XWayland: a Wayland session, a vendor or output name saying so, or the XWAYLAND extension.
  static bool isXWaylandServer(bool waylandSession, const std::string& vendor,
                               const std::vector<std::string>& outputNames, bool hasXWaylandExtension);

  // The platform line's part: "X11, 2 outputs" (the connected outputs), or "XWayland".
  std::string description() const;
};

}  // namespace tarnivox
