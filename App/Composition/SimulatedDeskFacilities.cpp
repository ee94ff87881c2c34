/*
 * Assembles a world's facilities over one simulated desk state and hands them to the constructor
 * that builds the shared services on top. Most members are separate objects over that same desk,
 * so they meet through its state and not through each other. Objects that several members borrow
 * are kept in a private parts structure, which the bundle takes over at the end and destroys last.
 * Keys and session services come from two helpers that prefer X11 key grabs and fall back to the
 * desk's keyboard. The desk, windows and other world references are captured or passed by
 * reference and must outlive the result.
 */
#include "App/Composition/SimulatedDeskFacilities.hpp"

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Platform/AmbientLight/HIDAmbientLightSensor.hpp"
#include "Platform/Common/DesktopURLOpener.hpp"
#include "Platform/PictureInPicture/PictureInPictureWindows.hpp"
#include "Platform/SystemColor/CoreBrightnessSystemColor.hpp"
#include "Platform/Studio/ScreenCaptureStudioCompositor.hpp"
#include "Platform/Studio/SystemDock.hpp"
#include "Platform/VideoFilter/VideoFilterWindows.hpp"
#include "System/Accessibility/AccessibilityElements.hpp"
#include "System/Capture/DeskScreenCapture.hpp"
#include "System/Dock/DockProcess.hpp"
#include "System/Keyboard/Accessibility.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Audio/DefaultAudioOutput.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/Brightness/DeskGammaTables.hpp"
#include "Platform/Brightness/DisplayServicesBrightness.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Platform/ColorProfile/DisplayProfileObserver.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Platform/Display/MonitorPanel.hpp"
#include "Platform/Display/MonitorPanelReferenceModes.hpp"
#include "Platform/Display/SidecarCoreService.hpp"
#include "Platform/Display/SkyLightDisplayControl.hpp"
#include "Platform/Display/SkyLightSignalFormat.hpp"
#include "Platform/Display/WorkspaceDesktopPictures.hpp"
#include "Platform/Hotkey/CarbonHotkeys.hpp"
#include "Linux/Keyboard/XHotkeys.hpp"
#include "Linux/Keyboard/XKeyGrabs.hpp"
#include "Platform/MediaKeys/MediaKeyTap.hpp"
#include "Linux/Keyboard/XMediaKeyTap.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Linux/Power/LogindSleepPrevention.hpp"
#include "Platform/Power/PowerSourceObserver.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"
#include "Platform/Rotation/MonitorPanelRotationService.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

// Screen capture, and over it the studio's compositor and the Dock it moves, the filter windows
// and picture-in-picture (with a display list of its own).
struct CaptureParts : PlatformFacilities::WorldParts {
  // The trust check is passed as a function, so accessibility can ask the desk again later and
  // need not rely on an answer from construction time.
  CaptureParts(DeskState& desk, WindowServer& windows, Clock& clock, SettingsStore& settings)
      : capture(desk, windows, FrameDelivery::automatic),
        filterWindows(windows, capture, &settings),
        accessibility(desk, [&desk] { return Accessibility::isProcessTrusted(desk); }),
        compositor(windows, capture, filterWindows, accessibility, clock),
        dockProcess(desk),
        dock(desk, capture, dockProcess),
        pictureDisplays(desk),
        pictures(pictureDisplays, filterWindows, {windows, capture, settings, clock, &pictureURLs}) {}

  // The order of these fields is the order of construction, whatever the initializer list says.
  // The compositor needs the capture, filter windows and accessibility, the Dock needs its
  // process, and the pictures need their display list and URL opener, so moving a field above one
  // it uses would pass on an object that is not built yet.
  DeskScreenCapture capture;
  VideoFilterWindows filterWindows;
  AccessibilityElements accessibility;
  ScreenCaptureStudioCompositor compositor;
  DockProcess dockProcess;
  SystemDock dock;
  CGDisplayRepository pictureDisplays;
  DesktopURLOpener pictureURLs;
  PictureInPictureWindows pictures;
};

// What the desk's world keeps for the services lent to the bundle: screen capture and what stands
// on it where the world makes them, the display-panel bridge under rotation and reference modes,
// and the colour-profile notice.
struct DeskParts : PlatformFacilities::WorldParts {
  // Stays null when the world does not ask for capture; the bundle then carries the pointers lent
  // by the world.
  std::unique_ptr<CaptureParts> capture;
  // Borrowed by reference by both rotation services and the reference modes, so it must outlive
  // all three.
  std::unique_ptr<MonitorPanel> monitorPanel;
  std::unique_ptr<DisplayProfileObserver> profileNotices;
};

}  // namespace

// Off X11 the result is null even when a connection was passed in. On X11 a given connection is
// reused, and a new one is opened only when `world` is null.
std::shared_ptr<XcbConnection> keyGrabConnection(std::shared_ptr<XcbConnection> world) {
  if (!XKeyGrabs::isX11Session()) return nullptr;
  return world ? std::move(world) : XcbConnection::open({});
}

void addDeskKeys(WorldFacilities& made, const SimulatedDeskWorld& world, const std::shared_ptr<XcbConnection>& x11) {
  // On an X11 session the real keys, through key grabs; elsewhere (Wayland, offscreen), and when
  // the X display cannot be reached, the desk's.
  if (x11) {
    auto grabs = std::make_unique<XMediaKeyTap>(made.displaysUnderPointer, x11);
    // Grabs that did not connect are dropped at the end of this block, leaving mediaKeys empty so
    // that the fallback below fills it.
    if (grabs->isConnected()) made.mediaKeys = std::move(grabs);
  }
  if (!made.mediaKeys) made.mediaKeys = std::make_unique<MediaKeyTap>(world.keyboard);
}

void addDeskSession(WorldFacilities& made, const SimulatedDeskWorld& world, Clock& clock,
                    const std::shared_ptr<XcbConnection>& x11) {
  made.workspaceEvents = std::make_unique<AppActivationObserver>(world.workspace, clock);
  // Global hotkeys: the X session's key grabs where they can be had, else the desk's keyboard.
  if (x11) {
    auto grabs = std::make_unique<XHotkeys>(x11);
    // Decided separately from the media keys: each kind of grab checks its own connection, and a
    // failure here replaces only the hotkeys.
    if (grabs->isConnected()) made.hotkeys = std::move(grabs);
  }
  if (!made.hotkeys) made.hotkeys = std::make_unique<CarbonHotkeys>(world.keyboard);
  // It connects when it is first asked to hold, and again after the bus went away.
  made.sleepPrevention = std::make_unique<LogindSleepPrevention>(LogindSleepPrevention::connector(world.systemBus));
  made.powerSource = std::make_unique<PowerSourceObserver>(world.power);
}

PlatformFacilities makeSimulatedDeskFacilities(const SimulatedDeskWorld& world, Clock& clock, SettingsStore& defaults) {
  // The world's facilities are a temporary moved into the constructor, so the returned bundle
  // alone owns them. The same clock and settings serve both layers.
  return PlatformFacilities(makeSimulatedDeskWorldFacilities(world, clock, defaults), clock, defaults);
}

WorldFacilities makeSimulatedDeskWorldFacilities(const SimulatedDeskWorld& world, Clock& clock,
                                                 SettingsStore& defaults) {
  auto& desk = world.desk;
  auto& windows = world.windows;
  // Members not assigned below keep their defaults: gammaEndsAtWhite is false, sessionEvents is
  // null, overlayConditions is empty, and uncontrollableReason and restoreSystemGamma are unset.
  WorldFacilities made;
  made.windows = &windows;
  // Kept in a local until the end because members below borrow from it. Moving the unique_ptr
  // later does not move the object, so addresses taken inside it stay valid.
  auto parts = std::make_unique<DeskParts>();
  if (world.capture) {
    parts->capture = std::make_unique<CaptureParts>(desk, windows, clock, defaults);
    made.studioCompositor = &parts->capture->compositor;
    made.dock = &parts->capture->dock;
    made.videoFilters = &parts->capture->filterWindows;
    made.pictureInPicture = &parts->capture->pictures;
  } else {
    // Passed on as lent, without ownership; a null pointer here means the feature is not offered.
    made.studioCompositor = world.studioCompositor;
    made.dock = world.dock;
    made.videoFilters = world.videoFilters;
    made.pictureInPicture = world.pictureInPicture;
  }

  made.overrideFiles = std::make_unique<LibraryDisplayOverrides>(desk);
  auto displays = std::make_unique<CGDisplayRepository>(desk);
  // The raw pointer is taken before `displays` is moved into the bundle and stays good afterwards,
  // for as long as made.displays keeps this repository.
  made.nameDisplays = [repository = displays.get()](auto names) { repository->customName = std::move(names); };
  auto& repository = *displays;
  made.displays = std::move(displays);

  made.ddc = std::make_unique<IOAVServiceDDC>(desk, clock, world.transfers);
  made.gammaTables = std::make_shared<DeskGammaTables>(desk);
  made.systemColor = std::make_unique<CoreBrightnessSystemColor>(desk);
  made.panelBrightness = std::make_unique<DisplayServicesBrightness>(desk);
  made.withoutBrightness = CompositeBrightnessService::deskWithoutBrightness(desk);
  made.overlayBoost = std::make_unique<EDROverlayBoostService>(windows, clock);
  made.colorProfiles = std::make_unique<ColorSyncProfiles>(desk);
  made.ambientLight = std::make_unique<HIDAmbientLightSensor>(desk);
  made.notices = std::make_unique<DistributedNotificationChannel>();

  // Must be set before addDeskKeys, which passes it to the media key grabs.
  made.displaysUnderPointer = [&desk, &windows] { return MediaKeyTap::candidatesUnderCursor(desk, windows); };
  made.mainDisplay = [&desk] { return DisplayServer(desk).mainDisplay(); };
  // Posts a reconfiguration and then blocks until the desk is idle, so the caller does not go on
  // while that notice is still being handled.
  made.endObservation = [&desk] {
    desk.postReconfiguration(0, 0);
    desk.waitUntilIdle();
  };

  // One connection to Qt's X server for both kinds of key grabs.
  const auto x11 = keyGrabConnection(nullptr);
  // `x11` may be null here; both helpers then use the desk's keyboard.
  addDeskKeys(made, world, x11);
  made.desktopPictures = std::make_unique<WorkspaceDesktopPictures>(desk, world.workspace);
  made.soundOutput = std::make_shared<DeskAudioOutput>(desk);
  made.virtualDisplays = std::make_unique<CGVirtualDisplayBridge>(desk);

  made.arrangement = std::make_unique<CGDisplayArrangementService>(desk, repository);
  parts->monitorPanel = std::make_unique<MonitorPanel>(desk);
  // A second rotation service is made further down for ordinary use. They are separate objects but
  // share one panel bridge, which therefore has to exist before either.
  made.protectionRotation = std::make_unique<MonitorPanelRotationService>(desk, *parts->monitorPanel);
  made.protectionProfiles = std::make_unique<ColorSyncProfiles>(desk);
  // Starts as an empty function that the observer below shares through the same pointer. To be
  // notified, assign to *profileChanged; replacing the shared_ptr itself would leave the observer
  // with the old function.
  made.profileChanged = std::make_shared<std::function<void()>>();
  parts->profileNotices = std::make_unique<DisplayProfileObserver>(desk, [hook = made.profileChanged] {
    // Calling an empty std::function throws, so a notice that arrives before a hook is set, or
    // after it is cleared, is ignored.
    if (*hook) (*hook)();
  });
  made.rotation = std::make_unique<MonitorPanelRotationService>(desk, *parts->monitorPanel);
  made.signalFormat = std::make_unique<SkyLightSignalFormat>(desk);
  made.referenceModes = std::make_unique<MonitorPanelReferenceModes>(*parts->monitorPanel);
  made.sidecar = std::make_unique<SidecarCoreService>(desk);
  auto control = std::make_unique<SkyLightDisplayControl>(desk);
  // Taken before the move on the next line, after which `control` is null. Both members then name
  // one object, owned by displayControl, so replacing displayControl would leave hdrModes
  // dangling.
  made.hdrModes = control.get();
  made.displayControl = std::move(control);
  auto info = std::make_unique<IORegistryDisplayInfo>(desk);
  // The same pattern: displayInfo owns the object, and edidOverrides is a second view of it.
  made.edidOverrides = info.get();
  made.displayInfo = std::move(info);

  addDeskSession(made, world, clock, x11);
  // Has to follow every use of `parts`, which is null from here on. As worldParts is the first
  // member declared, it is destroyed after the services that borrow the panel and capture.
  made.worldParts = std::move(parts);
  return made;
}

}  // namespace tarnivox
