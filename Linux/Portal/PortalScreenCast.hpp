#pragma once
// The desktop portal's screen casts (org.freedesktop.portal.ScreenCast): a session made with
// CreateSession, the user's displays chosen with SelectSources (monitors, several at once, the
// pointer drawn in or left out, kept by the portal until revoked: persist mode 2), started with
// Start, which asks the user unless the restore token of an earlier grant is given and still
// holds. The grant names each stream's PipeWire node with the monitor's place and size in the
// compositor's layout, and a new restore token for the next start (a token serves once).
// OpenPipeWireRemote then hands over a socket to the PipeWire daemon on which those nodes can be
// reached, and only them. Main thread only.

#include <QCoroTask>
#include <QDBusConnection>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "Linux/PipeWire/PipeWireRemote.hpp"
#include "Linux/Portal/DesktopPortal.hpp"

namespace tarnivox::PortalScreenCast {

inline constexpr char interface[] = "org.freedesktop.portal.ScreenCast";

// One stream of a grant: its node, and where its monitor stands in the compositor's layout.
struct Stream {
  std::uint32_t node = 0;
  std::optional<QPoint> position;
  std::optional<QSize> size;
};

struct Grant {
  // The session, to be closed when no longer needed; empty when none was made.
  QString session;
  std::vector<Stream> streams;
  // The token that starts the same choice again without asking; empty when the portal gave none.
  QString restoreToken;
  // Why there is no grant: the user refused (`refused`), or what failed, in English for the log.
  bool refused = false;
  QString failure;

  bool isGranted() const { return !refused && failure.isEmpty(); }
};

struct Options {
  bool showsCursor = true;
  QString restoreToken;  // empty: ask the user
};

// Creates a session and starts it; a session made before a refusal or failure is closed, as is
// one whose start `pending` (may be null) ended.
QCoro::Task<Grant> start(QDBusConnection bus, Options options, std::shared_ptr<DesktopPortal::PendingRequest> pending);

// The socket to the PipeWire daemon that carries the session's streams, or why there is none.
QCoro::Task<std::variant<OwnedDescriptor, std::string>> openPipeWireRemote(QDBusConnection bus, QString session);

}  // namespace tarnivox::PortalScreenCast
