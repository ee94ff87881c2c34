#include "App/Composition/LinuxFacilityBuilders.hpp"

#include <QObject>

#include <map>
#include <optional>
#include <vector>

#include "App/Composition/UnsupportedFacilities.hpp"
#include "Entities/HUD/BrightnessKeyPress.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Linux/AmbientLight/SensorProxyLightSensor.hpp"
#include "Linux/Audio/PulseDefaultSink.hpp"
#include "Linux/Backlight/LogindBacklight.hpp"
#include "Linux/DDC/I2CDevBus.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Linux/Power/LinuxPowerConditions.hpp"
#include "Linux/Session/LogindSession.hpp"
#include "Linux/Session/SessionBoostConditions.hpp"
#include "Platform/Audio/DefaultAudioOutput.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Platform/Display/WorkspaceDesktopPictures.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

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

}  // namespace

std::shared_ptr<I2CDevBus> addI2CDDC(WorldFacilities& made, const LinuxWorld& world,
                                     I2CDevBus::DisplaySource externals,
                                     std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock) {
  auto bus = world.i2cDevices ? std::make_shared<I2CDevBus>(world.sysfsRoot, "/dev",
                                                             world.i2cDevices(world.desk.desk, world.sysfsRoot, clock),
                                                             std::move(externals))
                              : makeI2CDevBus(std::move(externals));
  bus->readConnectorsFrom(std::move(connectors));
  made.uncontrollableReason = [bus](DisplayID display) { return bus->unavailableReason(display); };
  made.ddc = std::make_unique<IOAVServiceDDC>(bus, clock, world.desk.transfers);
  return bus;
}

void addBacklight(WorldFacilities& made, const LinuxWorld& world, std::function<bool(DisplayID)> isBuiltIn) {
  made.panelBrightness = LogindBacklight::service(
      world.sysfsRoot, isBuiltIn ? std::move(isBuiltIn) : LogindBacklight::builtInOf(*made.displays), world.systemBus);
}

std::unique_ptr<LogindSession> addLogindSession(WorldFacilities& made, const LinuxWorld& world, Clock& clock) {
  auto session = std::make_unique<LogindSession>(clock, world.systemBus);
  made.sessionEvents = session.get();
  return session;
}

void addExtraBrightness(WorldFacilities& made, const LinuxWorld& world, LogindSession& session, Clock& clock) {
  // No X11 or DRM screen offers extended range: what a display can do above its SDR white comes
  // from the real list (a software-dimmed one may still be lifted through gamma), never from the
  // desk's screens.
  made.overlayBoost = std::make_unique<EDROverlayBoostService>(
      *made.windows, clock, makeLinuxPowerConditions(clock, world.systemBus, world.sysfsRoot),
      [displays = made.displays.get()] { return EDROverlayBoostService::standardRange(displays->displays()); });
  made.overlayConditions = std::make_unique<SessionBoostConditions>(*made.overlayBoost, session);
  // An output's gamma ramps end at the system's white: a lift has room only where gamma dims.
  made.gammaEndsAtWhite = true;
}

void addLightSensor(WorldFacilities& made, const LinuxWorld& world, LogindSession& session, Clock& clock) {
  made.ambientLight =
      makeLinuxAmbientLightSensor(clock, world.systemBus, [&session] { return session.isLidClosed(); });
}

std::unique_ptr<NoEDIDOverrides> addDisplaySide(WorldFacilities& made, DisplaySide& side) {
  made.mainDisplay = side.mainDisplay;
  // Keys and display-less commands act on the screen under the real pointer first, then on the
  // main and the built-in display, each with its mirrors.
  made.displaysUnderPointer = [&windows = *made.windows, arrangement = side.arrangement.get()] {
    return candidatesUnderPointer(windows, *arrangement);
  };
  made.endObservation = side.endObservation;
  made.arrangement = std::move(side.arrangement);
  made.protectionRotation = std::move(side.protectionRotation);
  made.profileChanged = std::make_shared<std::function<void()>>();
  made.rotation = std::move(side.rotation);
  made.referenceModes = std::move(side.referenceModes);
  made.hdrModes = side.hdr;
  made.displayControl = std::move(side.control);
  made.displayInfo = std::make_unique<EDIDDisplayInfo>(side.edid);
  auto edidOverrides = std::make_unique<NoEDIDOverrides>(side.edid);
  made.edidOverrides = edidOverrides.get();
  return edidOverrides;
}

void addDeskStandIns(WorldFacilities& made, const SimulatedDeskWorld& desk) {
  made.overrideFiles = std::make_unique<LibraryDisplayOverrides>(desk.desk);
  made.colorProfiles = std::make_unique<ColorSyncProfiles>(desk.desk);
  made.notices = std::make_unique<DistributedNotificationChannel>();
  made.desktopPictures = std::make_unique<WorkspaceDesktopPictures>(desk.desk, desk.workspace);
  made.withoutBrightness = CompositeBrightnessService::deskWithoutBrightness(desk.desk);
}

void addSoundOutput(WorldFacilities& made) {
  // The sound server is followed (and libpulse loaded) once a monitor the volume keys could reach
  // is known.
  made.soundOutput = std::make_shared<DeferredAudioOutput>([] { return std::make_unique<PulseDefaultSink>(); });
}

void addUnavailableFacilities(WorldFacilities& made) {
  // Screen capture is not real here: the studio, the filter windows and picture-in-picture are
  // not composed, and their pages say why.
  made.screenCaptureUnavailable = "Нужен захват экрана, которого нет в этом сеансе";
  made.virtualDisplays =
      std::make_unique<NoVirtualDisplays>("Нужен виртуальный экран от графической системы, а в этом сеансе его не создать");
  made.signalFormat = std::make_unique<NoSignalFormat>();
  made.sidecar = std::make_unique<NoSidecar>();
}

std::unique_ptr<DRMHotplugMonitor> followHotplug(WorldFacilities& made,
                                                 std::shared_ptr<DRMConnectorSnapshot> connectors,
                                                 std::function<void()> announceChange, bool displayServerLists) {
  // Without a display server the list reads the connectors again itself, once for a burst of
  // notices; with one, the next question about the connectors does.
  auto hotplug = makeDRMHotplugMonitor();
  if (displayServerLists)
    QObject::connect(hotplug.get(), &DRMHotplugMonitor::connectorsChanged, hotplug.get(),
                     [connectors] { connectors->markStale(); });
  invalidateOnHotplug(*hotplug, *made.ddc);
  QObject::connect(hotplug.get(), &DRMHotplugMonitor::connectorsChanged, hotplug.get(), std::move(announceChange));
  return hotplug;
}

}  // namespace tarnivox
