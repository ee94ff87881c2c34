#include "Linux/Mutter/MutterDisplays.hpp"

#include "Linux/DRM/DRMConnectorSnapshot.hpp"

namespace tarnivox {

std::optional<MutterDisplays> MutterDisplays::open(QDBusConnection bus, MutterDisplayRepository::EDIDs edids,
                                                   Clock& clock, std::string* why) {
  if (!MutterDisplayConfig::isOffered(bus)) {
    if (why) *why = "the session bus has no org.gnome.Mutter.DisplayConfig";
    return std::nullopt;
  }
  MutterDisplays world;
  world.config = std::make_unique<MutterDisplayConfig>(std::move(bus));
  std::string reason;
  if (!world.config->readNow(&reason)) {
    if (why) *why = "Mutter's display state did not read: " + reason;
    return std::nullopt;
  }
  world.repository = std::make_unique<MutterDisplayRepository>(*world.config, std::move(edids), clock);
  world.arrangement = std::make_unique<MutterArrangementService>(*world.repository);
  world.rotation = std::make_unique<MutterRotationService>(*world.repository);
  world.control = std::make_unique<MutterDisplayControl>(*world.repository);
  return world;
}

MutterDisplayRepository::EDIDs MutterDisplays::edidsOf(std::shared_ptr<DRMConnectorSnapshot> connectors) {
  return [connectors = std::move(connectors)] {
    std::map<std::string, Bytes> edids;
    if (!connectors) return edids;
    for (const auto& connector : *connectors->connectors())
      if (!connector.edid.empty()) edids.emplace(connector.connector, connector.edid);
    return edids;
  };
}

std::string MutterDisplays::description() const {
  const auto state = config ? config->state() : nullptr;
  const auto count = state ? state->monitors.size() : 0;
  return "GNOME Wayland, " + std::to_string(count) + (count == 1 ? " monitor" : " monitors");
}

}  // namespace tarnivox
