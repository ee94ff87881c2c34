#include "App/Composition/LinuxFacilities.hpp"

#include <QObject>

#include <cstdio>
#include <fstream>
#include <mutex>

#include "App/Composition/LinuxDisplays.hpp"
#include "App/Composition/UnsupportedFacilities.hpp"
#include "Entities/HUD/BrightnessKeyPress.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Linux/Audio/PulseDefaultSink.hpp"
#include "Linux/AmbientLight/SensorProxyLightSensor.hpp"
#include "Linux/Backlight/LogindBacklight.hpp"
#include "Linux/DDC/DeskI2CDevices.hpp"
#include "Linux/DDC/I2CDevBus.hpp"
#include "Linux/DDC/I2CDevice.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Linux/Power/LinuxPowerConditions.hpp"
#include "Linux/Session/LogindSession.hpp"
#include "Linux/Session/SessionBoostConditions.hpp"
#include "Linux/Windowing/X11Screens.hpp"
#include "Linux/Workspace/X11WorkspaceEvents.hpp"
#include "Linux/X11Gamma/X11Gamma.hpp"
#include "Platform/Audio/AudioOutputMatcher.hpp"
#include "Platform/Blackout/BlackoutWindows.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Platform/Display/WorkspaceDesktopPictures.hpp"
#include "Platform/Notch/NotchCoverWindows.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Linux/Windowing/CompositingManager.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "Platform/XDR/BoostService.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"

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

// Adds each frame written to the desk's devices to `file` as it crosses the wire, so a test
// outside the process sees the bytes: "<device> <address> <byte> <byte> …", hex.
void journalWrites(DeskI2CDevices& devices, const std::filesystem::path& file) {
  auto journal = std::make_shared<std::pair<std::mutex, std::ofstream>>();
  journal->second.open(file, std::ios::app);
  devices.onTransfer([journal](const DeskI2CDevices::WireTransfer& transfer) {
    if (transfer.read) return;
    std::string line = transfer.device;
    const auto add = [&line](unsigned value) {
      char pair[4];
      std::snprintf(pair, sizeof pair, " %02x", value & 0xffu);
      line += pair;
    };
    add(transfer.address);
    for (const auto byte : transfer.bytes) add(byte);
    std::lock_guard lock(journal->first);
    journal->second << line << '\n' << std::flush;
  });
}

// The displays a brightness key or a display-less command acts on, most important first: the
// screen holding the pointer, the main display, the built-in one, each followed by its mirrors.
std::vector<DisplayID> candidatesUnderPointer(const WindowServer& windows,
                                              const DisplayArrangementService& arrangement) {
  // Without an X server the windows stand on no real screen, and there is no pointer to follow.
  std::optional<DisplayID> under;
  const auto pointer = windows.mouseLocation();
  if (windows.hasScreenSource())
    for (const auto& screen : windows.screens())
      if (screen.displayID && screen.frame.contains(pointer)) {
        under = screen.displayID;
        break;
      }
  DisplayID main = 0;
  std::optional<DisplayID> builtIn;
  std::map<DisplayID, DisplayID> mirrorOf;
  for (const auto& placement : arrangement.placements()) {
    if (placement.isMain) main = placement.id;
    if (placement.isBuiltIn && !builtIn) builtIn = placement.id;
    if (placement.mirrorOf) mirrorOf[placement.id] = *placement.mirrorOf;
  }
  return BrightnessKeyPress::candidatesFor(under, main, builtIn, mirrorOf);
}

std::shared_ptr<I2CDevBus> makeBus(const LinuxWorld& world, I2CDevBus::DisplaySource externals, Clock& clock) {
  if (!world.deskI2C) return makeI2CDevBus(std::move(externals));
  // The test hook: the connectors' adapters are the desk's monitors with the same EDID.
  auto devices = std::make_shared<DeskI2CDevices>(world.desk.desk, clock);
  devices->attachByEDID(world.sysfsRoot, "/dev");
  if (!world.deskI2CWire.empty()) journalWrites(*devices, world.deskI2CWire);
  return std::make_shared<I2CDevBus>(world.sysfsRoot, "/dev", std::move(devices), std::move(externals));
}

}  // namespace

PlatformFacilities makeLinuxFacilities(LinuxWorld world, Clock& clock, SettingsStore& defaults) {
  auto& desk = world.desk.desk;
  auto& windows = world.desk.windows;
  auto parts = std::make_unique<LinuxParts>();
  PlatformFacilities made;
  made.windows = &windows;
  // Screen capture is not real here: the studio, the filter windows and picture-in-picture are
  // not composed, and their pages say why.
  made.screenCaptureUnavailable = "Нужен захват экрана, которого нет в этом сеансе";

  // The display list and what changes the configuration: RandR's, or the connectors' alone. The
  // connectors are read once per change for every question about them.
  auto connectors = world.connectors ? world.connectors : std::make_shared<DRMConnectorSnapshot>(world.sysfsRoot);
  DisplaySide side;
  parts->x11 = std::move(world.x11);
  if (parts->x11) {
    // The windows stand on the X server's screens, by the ids of its display list.
    windows.setScreenSource(std::make_shared<X11Screens>(*parts->x11->repository));
    parts->windows = &windows;
    windows.setComposites(CompositingManager::isRunning());
    side = x11Displays(*parts->x11);
  } else {
#if TARNIVOX_DRM_DISPLAY_LIST
    side = drmDisplays(connectors, clock);
#endif
  }
  made.nameDisplays = std::move(side.nameDisplays);
  made.displays = std::move(side.repository);
  // The one connection to the X server, shared by the facilities that talk to it.
  const auto x11 = parts->x11 ? parts->x11->connection->server() : nullptr;

  // Gamma first: what a crashed run left on the CRTCs goes back before anything sets a table.
  if (side.outputOf) parts->gamma = X11Gamma::make(x11, world.runtimeFolder, side.outputOf);
  std::shared_ptr<GammaTables> tables = std::make_shared<NoGammaTables>();
  if (parts->gamma) {
    tables = parts->gamma->tables;
    made.systemColor = parts->gamma->nightShift;
    made.restoreSystemGamma = [crtcs = parts->gamma->tables] { crtcs->restoreAll(); };
  } else {
    made.systemColor = std::make_shared<NoSystemColor>();
  }
  made.overrideFiles = std::make_unique<LibraryDisplayOverrides>(desk);

  // DDC/CI over the kernel's I2C devices; the panel through logind; gamma for the rest.
  parts->i2c = makeBus(world, side.externals, clock);
  parts->i2c->readConnectorsFrom(connectors);
  made.uncontrollableReason = [bus = parts->i2c](DisplayID display) { return bus->unavailableReason(display); };
  made.ddc = std::make_unique<IOAVServiceDDC>(parts->i2c, clock, world.desk.transfers);
  made.ddcBrightness = std::make_unique<DDCBrightnessService>(*made.ddc);
  made.gamma = std::make_unique<GammaDimmingService>(*made.displays, defaults, tables, windows);
  made.panelBrightness = LogindBacklight::service(
      world.sysfsRoot, side.isBuiltIn ? side.isBuiltIn : LogindBacklight::builtInOf(*made.displays), world.systemBus);
  made.brightness = std::make_unique<CompositeBrightnessService>(*made.panelBrightness, *made.ddcBrightness,
                                                                 *made.gamma, *made.displays, desk);

  // Extra brightness under the session's sleep and lock, low power and heat.
  parts->session = std::make_unique<LogindSession>(clock, world.systemBus);
  auto* session = parts->session.get();
  made.sessionEvents = session;
  // No X11 or DRM screen offers extended range: what a display can do above its SDR white comes
  // from the real list (a software-dimmed one may still be lifted through gamma), never from the
  // desk's screens.
  made.overlayBoost = std::make_unique<EDROverlayBoostService>(
      windows, clock, makeLinuxPowerConditions(clock, world.systemBus, world.sysfsRoot),
      [displays = made.displays.get()] { return EDROverlayBoostService::standardRange(displays->displays()); });
  made.overlayConditions = std::make_unique<SessionBoostConditions>(*made.overlayBoost, *session);
  // An output's gamma ramps end at the system's white: a lift has room only where gamma dims.
  made.boost = std::make_unique<BoostService>(
      *made.overlayConditions, *made.gamma,
      [composite = made.brightness.get(), gamma = made.gamma.get()](DisplayID display) {
        if (composite->backend(display) != BrightnessBackend::software) return false;
        const auto level = gamma->brightness(display);
        return level && level->value() < 1;
      });
  made.colorProfiles = std::make_unique<ColorSyncProfiles>(desk);
  made.ambientLight =
      makeLinuxAmbientLightSensor(clock, world.systemBus, [session] { return session->isLidClosed(); });
  made.notices = std::make_unique<DistributedNotificationChannel>();

  made.mainDisplay = side.mainDisplay;
  // Keys and display-less commands act on the screen under the real pointer first, then on the
  // main and the built-in display, each with its mirrors.
  made.displaysUnderPointer = [&windows, arrangement = side.arrangement.get()] {
    return candidatesUnderPointer(windows, *arrangement);
  };
  made.endObservation = side.endObservation;

  const auto keys = keyGrabConnection(x11);
  addDeskKeys(made, world.desk, keys);
  made.desktopPictures = std::make_unique<WorkspaceDesktopPictures>(desk, world.desk.workspace);
  // The sound server is followed (and libpulse loaded) once a monitor the volume keys could reach
  // is known.
  made.audioOutput = std::make_unique<AudioOutputMatcher>(
      std::make_shared<DeferredAudioOutput>([] { return std::make_unique<PulseDefaultSink>(); }));
  made.virtualDisplays =
      std::make_unique<NoVirtualDisplays>("Нужен виртуальный экран от графической системы, а в этом сеансе его не создать");

  made.arrangement = std::move(side.arrangement);
  made.protectionRotation = std::move(side.protectionRotation);
  made.profileChanged = std::make_shared<std::function<void()>>();
  made.rotation = std::move(side.rotation);
  made.signalFormat = std::make_unique<NoSignalFormat>();
  made.referenceModes = std::move(side.referenceModes);
  made.sidecar = std::make_unique<NoSidecar>();
  made.hdrModes = side.hdr;
  made.displayControl = std::move(side.control);
  made.displayInfo = std::make_unique<EDIDDisplayInfo>(side.edid);
  parts->edidOverrides = std::make_unique<NoEDIDOverrides>(side.edid);
  made.edidOverrides = parts->edidOverrides.get();
  made.blackoutWindows = std::make_unique<BlackoutWindows>(windows, clock, made.gamma.get());
  made.notchCovers = std::make_unique<NotchCoverWindows>(windows);
  addDeskSession(made, world.desk, clock, keys);
  // The rules' application triggers follow the X session's frontmost window; a Wayland session
  // keeps it to itself.
  if (parts->x11) {
    auto events = X11WorkspaceEvents::make(clock, x11, RandRDisplays::waylandSession());
    made.knowsFrontmostApplication = events->isSupported();
    made.workspaceEvents = std::move(events);
  } else {
    made.knowsFrontmostApplication = !RandRDisplays::waylandSession();
  }

  // Connectors plugged and unplugged: the display list reads the server again, DDC/CI matches anew.
  // Without a display server the list reads the connectors again itself, once for a burst of
  // notices; with one, the next question about the connectors does.
  parts->hotplug = makeDRMHotplugMonitor();
  if (parts->x11)
    QObject::connect(parts->hotplug.get(), &DRMHotplugMonitor::connectorsChanged, parts->hotplug.get(),
                     [connectors] { connectors->markStale(); });
  invalidateOnHotplug(*parts->hotplug, *made.ddc);
  QObject::connect(parts->hotplug.get(), &DRMHotplugMonitor::connectorsChanged, parts->hotplug.get(),
                   side.announceChange);
  made.worldParts = std::move(parts);
  return made;
}

}  // namespace tarnivox
