/*
 * Builds the whole set of Mutter display objects from a session bus, or says why it cannot.
 * Opening first asks the bus for its names, then reads Mutter's state, and only then creates the
 * repository and the services that refer to it. It blocks the calling thread while it does so.
 */
#include "Linux/Mutter/MutterDisplays.hpp"

#include <QDBusMessage>
#include <QStringList>

#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/Mutter/MutterScreenCast.hpp"

namespace tarnivox {

namespace {

// The names the bus has now, in one question; nothing when it did not answer in time.
std::optional<QStringList> namesOn(QDBusConnection& bus, int timeoutMs) {
  // ListNames gives the names owned now, not those that could be started, so the question starts
  // no service. An error or a timeout arrives as a message that is not a reply.
  if (!bus.isConnected()) return std::nullopt;
  const auto reply = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                             QStringLiteral("/org/freedesktop/DBus"),
                                                             QStringLiteral("org.freedesktop.DBus"),
                                                             QStringLiteral("ListNames")),
                              QDBus::Block, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments().constFirst().toStringList();
}

}  // namespace

// The caller may pass null for why, hence the check before each reason is written.
std::optional<MutterDisplays> MutterDisplays::open(QDBusConnection bus, MutterDisplayRepository::EDIDs edids,
                                                   Clock& clock, std::string* why) {
  const auto names = namesOn(bus, namesTimeoutMs);
  if (!names) {
    if (why) *why = "the session bus did not say which names it has";
    return std::nullopt;
  }
  if (!names->contains(QLatin1String(MutterDisplayConfig::service))) {
    if (why) *why = "the session bus has no org.gnome.Mutter.DisplayConfig";
    return std::nullopt;
  }
  MutterDisplays world;
  // Only noted: a missing screen cast service does not make opening fail.
  world.screenCastOffered = names->contains(QLatin1String(MutterScreenCast::service));
  world.config = std::make_unique<MutterDisplayConfig>(std::move(bus));
  std::string reason;
  // Read before the repository is made, so a state that cannot be read ends here with no service
  // built.
  if (!world.config->readNow(&reason)) {
    if (why) *why = "Mutter's display state did not read: " + reason;
    return std::nullopt;
  }
  // The repository and services keep references to the objects behind these pointers, not to the
  // pointers, so they stay valid when world is moved out to the caller.
  world.repository = std::make_unique<MutterDisplayRepository>(*world.config, std::move(edids), clock);
  world.arrangement = std::make_unique<MutterArrangementService>(*world.repository);
  world.rotation = std::make_unique<MutterRotationService>(*world.repository);
  world.control = std::make_unique<MutterDisplayControl>(*world.repository);
  return world;
}

// The returned function shares ownership of the snapshot and asks it anew at each call. A null
// snapshot gives an empty map, connectors without an EDID are left out, and the first of two equal
// connector names wins.
MutterDisplayRepository::EDIDs MutterDisplays::edidsOf(std::shared_ptr<DRMConnectorSnapshot> connectors) {
  return [connectors = std::move(connectors)] {
    std::map<std::string, Bytes> edids;
    if (!connectors) return edids;
    for (const auto& connector : *connectors->connectors())
      if (!connector.edid.empty()) edids.emplace(connector.connector, connector.edid);
    return edids;
  };
}

// Monitors that are connected but off count too; without a config or a state the count is 0, told
// as 0 monitors.
std::string MutterDisplays::description() const {
  const auto state = config ? config->state() : nullptr;
  const auto count = state ? state->monitors.size() : 0;
  return "GNOME Wayland, " + std::to_string(count) + (count == 1 ? " monitor" : " monitors");
}

}  // namespace tarnivox
