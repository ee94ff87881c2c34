#include "App/Composition/LinuxFacilities.hpp"

#include "App/Composition/LinuxDisplays.hpp"
#include "App/Composition/LinuxFacilityBuilders.hpp"
#include "App/Composition/UnsupportedFacilities.hpp"
#include "Linux/DDC/I2CDevBus.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Linux/Session/LogindSession.hpp"
#include "Linux/Windowing/CompositingManager.hpp"
#include "Linux/Windowing/X11Screens.hpp"
#include "Linux/Workspace/X11WorkspaceEvents.hpp"
#include "Linux/X11Gamma/X11Gamma.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

// What the Linux world keeps for the services lent to the bundle; it goes after them.
struct LinuxParts : PlatformFacilities::WorldParts {
  // The window server's screens are the X server's while the display list they read lives.
  ~LinuxParts() override {
    if (windows) windows->setScreenSource(nullptr);
  }
  WindowServer* windows = nullptr;
  std::optional<RandRDisplays> x11;  // the X connection, once its services moved to the bundle
  std::optional<MutterDisplays> mutter;  // the compositor's client, once its services moved
  std::optional<X11Gamma> gamma;
  std::shared_ptr<I2CDevBus> i2c;
  std::unique_ptr<LogindSession> session;
  std::unique_ptr<DRMHotplugMonitor> hotplug;
  std::unique_ptr<NoEDIDOverrides> edidOverrides;
};

// Gamma where no X server takes tables: every display is dimmed by the overlay windows.
class NoGammaTables : public GammaTables {
 public:
  bool acceptsTables(DisplayID) const override { return false; }
  std::optional<ChannelTables> tablesInEffect(DisplayID) const override { return std::nullopt; }
  std::int32_t setTables(DisplayID, const ChannelTables&) override { return X11GammaTables::noCrtc; }
  void restoreSystemTables() override {}
};

// The display list and what changes the configuration: RandR's, with the windows on the X
// server's screens, or the connectors' alone.
DisplaySide addDisplayList(PlatformFacilities& made, LinuxWorld& world, LinuxParts& parts,
                           std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock) {
  auto& windows = world.desk.windows;
  DisplaySide side;
  parts.x11 = std::move(world.x11);
  if (parts.x11) {
    // The windows stand on the X server's screens, by the ids of its display list.
    windows.setScreenSource(std::make_shared<X11Screens>(*parts.x11->repository));
    parts.windows = &windows;
    windows.setComposites(CompositingManager::isRunning());
  }
  if (world.mutter) {
    parts.mutter = std::move(world.mutter);
    side = mutterDisplays(*parts.mutter, connectors);
  } else if (parts.x11) {
    side = x11Displays(*parts.x11);
  } else {
    side = drmDisplays(std::move(connectors), clock);
  }
  made.nameDisplays = std::move(side.nameDisplays);
  made.displays = std::move(side.repository);
  return side;
}

// The one connection to the X server, shared by the facilities that talk to it; none without one.
std::shared_ptr<XcbConnection> x11Connection(const LinuxParts& parts) {
  return parts.x11 ? parts.x11->connection->server() : nullptr;
}

// Gamma on the X server's CRTCs, with the ramps a crashed run left put back first, and the
// colour temperature over it; without them no tables and no system colour. Gives the tables.
std::shared_ptr<GammaTables> addX11Gamma(PlatformFacilities& made, const LinuxWorld& world, LinuxParts& parts,
                                         const DisplaySide& side) {
  if (side.outputOf) parts.gamma = X11Gamma::make(x11Connection(parts), world.runtimeFolder, side.outputOf);
  std::shared_ptr<GammaTables> tables = std::make_shared<NoGammaTables>();
  if (parts.gamma) {
    tables = parts.gamma->tables;
    made.systemColor = parts.gamma->colorTemperature;
    made.restoreSystemGamma = [crtcs = parts.gamma->tables] { crtcs->restoreAll(); };
  } else {
    made.systemColor = std::make_shared<NoSystemColor>();
  }
  return tables;
}

// The rules' application triggers follow the X session's frontmost window; a Wayland session
// keeps it to itself.
void addX11Workspace(PlatformFacilities& made, const LinuxParts& parts, Clock& clock) {
  if (parts.x11) {
    auto events = X11WorkspaceEvents::make(clock, x11Connection(parts), RandRDisplays::waylandSession());
    made.knowsFrontmostApplication = events->isSupported();
    made.workspaceEvents = std::move(events);
  } else {
    made.knowsFrontmostApplication = !RandRDisplays::waylandSession();
  }
}

}  // namespace

PlatformFacilities makeLinuxFacilities(LinuxWorld world, Clock& clock, SettingsStore& defaults) {
  auto parts = std::make_unique<LinuxParts>();
  PlatformFacilities made;
  made.windows = &world.desk.windows;
  // The connectors are read once per change for every question about them.
  auto connectors = world.connectors ? world.connectors : std::make_shared<DRMConnectorSnapshot>(world.sysfsRoot);
  auto side = addDisplayList(made, world, *parts, connectors, clock);
  // Gamma first: what a crashed run left on the CRTCs goes back before anything sets a table.
  const auto tables = addX11Gamma(made, world, *parts, side);
  // DDC/CI over the kernel's I2C devices; the panel through logind; gamma for the rest.
  parts->i2c = addI2CDDC(made, world, side.externals, connectors, clock);
  addBacklight(made, world, side.isBuiltIn);
  addBrightness(made, world, defaults, tables);
  // Extra brightness under the session's sleep and lock, low power and heat.
  parts->session = addLogindSession(made, world, clock);
  addExtraBrightness(made, world, *parts->session, clock);
  addLightSensor(made, world, *parts->session, clock);
  parts->edidOverrides = addDisplaySide(made, side);
  addDeskStandIns(made, world.desk);
  const auto keys = keyGrabConnection(x11Connection(*parts));
  addDeskKeys(made, world.desk, keys);
  addSoundOutput(made);
  addUnavailableFacilities(made);
  addOverlayWindows(made, clock);
  addDeskSession(made, world.desk, clock, keys);
  addX11Workspace(made, *parts, clock);
  parts->hotplug = followHotplug(made, connectors, side.announceChange, parts->x11 || parts->mutter);
  made.worldParts = std::move(parts);
  return made;
}

}  // namespace tarnivox
