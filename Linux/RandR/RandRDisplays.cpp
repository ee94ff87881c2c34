/*
 * Builds the set of X11 display services and decides whether they may change anything. The open()
 * overloads narrow down to the one taking a server connection, which checks that RandR is usable,
 * makes a trial reading, looks for signs of XWayland and then creates the repository before the
 * services that refer to it. A failure on the way returns nothing and fills `why` when the caller
 * passed one.
 */
#include "Linux/RandR/RandRDisplays.hpp"

#include <algorithm>
#include <cstdlib>

#include "Entities/Services/Time/SystemClock.hpp"

namespace tarnivox {

namespace {

bool containsXWayland(const std::string& text) {
  std::string upper = text;
  // Server and output names are ASCII.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c); });
  return upper.find("XWAYLAND") != std::string::npos;
}

}  // namespace

bool RandRDisplays::waylandSession() {
  const char* value = std::getenv("WAYLAND_DISPLAY");
  return value && *value;
}

// One sign is enough. Names are compared without regard to case, so an output called "XWAYLAND0"
// or "xwayland0" matches.
bool RandRDisplays::isXWaylandServer(bool waylandSession, const std::string& vendor,
                                     const std::vector<std::string>& outputNames, bool hasXWaylandExtension) {
  return waylandSession || hasXWaylandExtension || containsXWayland(vendor) ||
         std::any_of(outputNames.begin(), outputNames.end(),
                     [](const std::string& name) { return containsXWayland(name); });
}

std::optional<RandRDisplays> RandRDisplays::open(const std::string& display, bool waylandSession, std::string* why) {
  auto clock = std::make_unique<SystemClock>();
  auto world = open(display, waylandSession, *clock, why);
  // The repository holds a reference to this clock. Moving the unique_ptr leaves the clock at its
  // heap address, so the reference stays valid; on failure the clock is simply destroyed.
  if (world) world->ownClock = std::move(clock);
  return world;
}

std::optional<RandRDisplays> RandRDisplays::open(const std::string& display, bool waylandSession, Clock& clock,
                                                 std::string* why) {
  return open(XcbConnection::open(display), waylandSession, clock, why);
}

std::optional<RandRDisplays> RandRDisplays::open(std::shared_ptr<XcbConnection> server, bool waylandSession,
                                                 Clock& clock, std::string* why) {
  auto connection = std::make_unique<RandRConnection>(std::move(server));
  if (!connection->isUsable()) {
    if (why) *why = connection->whyUnusable();
    return std::nullopt;
  }
  // This reading supplies the output names for the XWayland test, which must be settled before the
  // repository is made; the repository does its own readings later.
  const auto state = RandRState::read(*connection);
  if (!state) {
    if (why) *why = "the X server gave no screen resources";
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const auto& output : state->outputs) names.push_back(output.name);
  RandRDisplays world;
  world.isXWayland =
      isXWaylandServer(waylandSession, connection->vendor(), names, connection->hasExtension("XWAYLAND"));
  world.connection = std::move(connection);
  // The repository and the services refer to objects on the heap, so returning or moving the world
  // does not break those references.
  world.repository = std::make_unique<RandRDisplayRepository>(*world.connection, !world.isXWayland, clock);
  world.arrangement = std::make_unique<RandRArrangementService>(*world.repository);
  world.rotation = std::make_unique<RandRRotationService>(*world.repository);
  world.control = std::make_unique<RandRDisplayControl>(*world.repository);
  world.referenceModes = std::make_unique<RandRReferenceModes>();
  return world;
}

std::string RandRDisplays::description() const {
  if (isXWayland) return "XWayland";
  const auto screen = repository ? repository->snapshot() : nullptr;
  // Connected outputs that are off count too. Without a reading the text is "X11, 0 outputs".
  const auto count = screen ? screen->ids.size() : 0;
  return "X11, " + std::to_string(count) + (count == 1 ? " output" : " outputs");
}

}  // namespace tarnivox
