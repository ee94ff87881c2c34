#include "App/Composition/LinuxFacilities.hpp"

#include <QDBusConnection>

#include "App/Composition/LinuxDisplays.hpp"
#include "Entities/Common/Logger.hpp"
#include "App/Composition/LinuxFacilityBuilders.hpp"
#include "App/Composition/UnsupportedFacilities.hpp"
#include "Linux/Capture/WlrScreenCapture.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Linux/Capture/X11ScreenCapture.hpp"
#include "Linux/DDC/I2CDevBus.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMDisplayRepository.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Linux/Gnome/GnomeNightLight.hpp"
#include "Linux/KWin/KWinDisplays.hpp"
#include "Linux/KWin/KWinNightColor.hpp"
#include "Linux/KWin/KWinVirtualScreens.hpp"
#include "Linux/Mutter/MutterGammaTables.hpp"
#include "Linux/Mutter/MutterScreenCapture.hpp"
#include "Linux/Mutter/MutterScreenCast.hpp"
#include "Linux/Mutter/MutterVirtualScreens.hpp"
#include "Linux/Mutter/MutterWorkspaceEvents.hpp"
#include "Linux/Portal/DesktopPortal.hpp"
#include "Linux/Portal/PortalGlobalShortcuts.hpp"
#include "Linux/Portal/PortalScreenCapture.hpp"
#include "Linux/Portal/PortalScreenCast.hpp"
#include "Linux/Session/LogindSession.hpp"
#include "Linux/Windowing/CompositingManager.hpp"
#include "Linux/Windowing/WorldScreens.hpp"
#include "Linux/Windowing/X11Screens.hpp"
#include "Linux/Workspace/X11WorkspaceEvents.hpp"
#include "Linux/X11Gamma/X11Gamma.hpp"
#include "Platform/Common/DesktopURLOpener.hpp"
#include "Platform/PictureInPicture/PictureInPictureWindows.hpp"
#include "Platform/VideoFilter/VideoFilterWindows.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

// Screen capture (the X server's, GNOME's screen casts, a wlroots compositor's screen copy or the
// desktop portal's), and over it the filter windows and
// picture-in-picture.
template <class Capture>
struct LinuxCaptureParts {
  template <class... Arguments>
  LinuxCaptureParts(DisplayRepository& displays, WindowServer& windows, Clock& clock, SettingsStore& settings,
               Arguments&&... arguments)
      : capture(std::forward<Arguments>(arguments)...),
        filterWindows(windows, capture, &settings),
        pictures(displays, filterWindows, {windows, capture, settings, clock, &pictureURLs}) {}

  Capture capture;
  VideoFilterWindows filterWindows;
  DesktopURLOpener pictureURLs;
  PictureInPictureWindows pictures;
};
using X11CaptureParts = LinuxCaptureParts<X11ScreenCapture>;
using GnomeCaptureParts = LinuxCaptureParts<MutterScreenCapture>;
// On a wlroots compositor the filter windows stand on the capture for picture-in-picture's passes
// only; through the portal they say why they cannot run. Neither can leave our windows out.
using WlrCaptureParts = LinuxCaptureParts<WlrScreenCapture>;
using PortalCaptureParts = LinuxCaptureParts<PortalScreenCapture>;

// What the Linux world keeps for the services lent to the bundle; it goes after them.
struct LinuxParts : PlatformFacilities::WorldParts {
  // The window server's screens are the X server's while the display list they read lives.
  ~LinuxParts() override {
    if (windows) windows->setScreenSource(nullptr);
  }
  WindowServer* windows = nullptr;
  std::optional<RandRDisplays> x11;  // the X connection, once its services moved to the bundle
  std::optional<KWinDisplays> kwin;  // the Wayland connection and KWin's outputs, likewise
  std::optional<MutterDisplays> mutter;  // the compositor's client, once its services moved
  std::optional<X11Gamma> gamma;
  std::shared_ptr<MutterGammaTables> gnomeGamma;  // GNOME's CRTC ramps, kept with the world
  std::shared_ptr<I2CDevBus> i2c;
  std::unique_ptr<LogindSession> session;
  std::unique_ptr<DRMHotplugMonitor> hotplug;
  std::unique_ptr<NoEDIDOverrides> edidOverrides;
  std::unique_ptr<X11CaptureParts> capture;  // before the display list it reads goes
  std::unique_ptr<WlrCaptureParts> wlrCapture;  // likewise
  std::unique_ptr<PortalCaptureParts> portalCapture;  // likewise
  std::unique_ptr<GnomeCaptureParts> gnomeCapture;  // likewise
};

// Gamma where no X server takes tables: every display is dimmed by the overlay windows.
class NoGammaTables : public GammaTables {
 public:
  bool acceptsTables(DisplayID) const override { return false; }
  std::optional<ChannelTables> tablesInEffect(DisplayID) const override { return std::nullopt; }
  std::int32_t setTables(DisplayID, const ChannelTables&) override { return X11GammaTables::noCrtc; }
  void restoreSystemTables() override {}
};

// The display list and what changes the configuration: KWin's, GNOME's compositor's, RandR's, or
// the connectors' alone; the windows on the X server's screens wherever there is one.
DisplaySide addDisplayList(WorldFacilities& made, LinuxWorld& world, LinuxParts& parts,
                           std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock) {
  auto& windows = world.desk.windows;
  DisplaySide side;
  parts.x11 = std::move(world.x11);
  parts.kwin = std::move(world.kwin);
  parts.mutter = std::move(world.mutter);
  // The X server's display list, which x11Displays lends to the bundle.
  const RandRDisplayRepository* randr = parts.x11 ? parts.x11->repository.get() : nullptr;
  if (parts.kwin)
    side = kwinDisplays(*parts.kwin);
  else if (parts.mutter)
    side = mutterDisplays(*parts.mutter, connectors);
  else if (parts.x11)
    side = x11Displays(*parts.x11);
  else
    side = drmDisplays(std::move(connectors), clock);
  if (parts.x11) {
    // The windows stand on the X server's screens. In a Wayland session the X server is
    // XWayland, whose root is the compositor's layout: the screens are then the world's displays,
    // by the ids of the world's list; elsewhere the X server's outputs, by the ids of its list.
    if (side.screens)
      windows.setScreenSource(std::make_shared<WorldScreens>(side.screens));
    else
      windows.setScreenSource(std::make_shared<X11Screens>(*randr));
    parts.windows = &windows;
    windows.setComposites(CompositingManager::isRunning());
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
// colour temperature over it; on KWin its own colour temperature and no tables; on GNOME Mutter's
// CRTCs and GNOME's own Night Light; elsewhere no tables and no system colour. Gives the tables.
std::shared_ptr<GammaTables> addX11Gamma(WorldFacilities& made, const LinuxWorld& world, LinuxParts& parts,
                                         const DisplaySide& side, Clock& clock) {
  if (side.outputOf) parts.gamma = X11Gamma::make(x11Connection(parts), world.runtimeFolder, side.outputOf);
  std::shared_ptr<GammaTables> tables = std::make_shared<NoGammaTables>();
  if (parts.kwin) {
    // KWin's own colour temperature; gamma dimming falls back to the overlay windows.
    Logger("App").notice("KWin lends no gamma tables to its clients: software dimming uses overlay windows");
    auto night = std::make_shared<KWinNightColor>(QString(), world.runtimeFolder);
    made.systemColor = night;
    made.restoreSystemGamma = [night] { night->restore(); };
  } else if (auto* mutter = dynamic_cast<MutterDisplayRepository*>(made.displays.get()); mutter && parts.mutter) {
    // Mutter's CRTC ramps, by the connector of each display; a change of which displays take
    // tables is a change of the display list, after which the dimming service writes them again.
    auto gamma = MutterGammaTables::make(parts.mutter->config->bus(), world.waylandDisplay, world.runtimeFolder,
                                         [mutter](DisplayID display) -> std::optional<std::string> {
                                           const auto screen = mutter->snapshot();
                                           return screen ? screen->connectorOf(display) : std::nullopt;
                                         });
    gamma->onTablesChanged = side.announceChange;
    tables = gamma;
    parts.gnomeGamma = gamma;
    // Night Shift is GNOME's Night Light, which owns the ramps while it is on (the tables then
    // fall back to overlays); no colour temperature of ours fights it.
    made.systemColor = std::make_shared<GnomeNightLight>(parts.mutter->config->bus(), clock);
    made.restoreSystemGamma = [gamma] { gamma->restoreAll(); };
  } else if (parts.gamma) {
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
void addX11Workspace(WorldFacilities& made, const LinuxParts& parts, Clock& clock) {
  if (parts.mutter) {
    // The screens' sleep from Mutter's PowerSaveMode; GNOME tells no one the frontmost program.
    made.workspaceEvents = std::make_unique<MutterWorkspaceEvents>(clock, parts.mutter->config->bus());
    made.knowsFrontmostApplication = MutterWorkspaceEvents::isSupported();
  } else if (parts.x11) {
    auto events = X11WorkspaceEvents::make(clock, x11Connection(parts), RandRDisplays::waylandSession());
    made.knowsFrontmostApplication = events->isSupported();
    made.workspaceEvents = std::move(events);
  } else {
    made.knowsFrontmostApplication = !RandRDisplays::waylandSession();
  }
}

// On GNOME the user's virtual screens are Mutter's virtual monitors, listed under the screens'
// own ids; HiDPI backings are not made there.
void addGnomeVirtualScreens(WorldFacilities& made, LinuxParts& parts) {
  auto* mutter = dynamic_cast<MutterDisplayRepository*>(made.displays.get());
  if (!parts.mutter || mutter == nullptr) return;
  auto& bus = parts.mutter->config->bus();
  // Whether the bus has Mutter's screen casts was asked with its display configuration.
  auto screens = makeMutterVirtualScreens(bus, parts.mutter->screenCastOffered);
  // The virtual screens go before the display list that asks them (the bundle's order).
  mutter->virtualScreenOf = [screens = screens.get()](const std::string& connector, std::string_view product,
                                                      std::uint32_t width, std::uint32_t height, double rate) {
    return screens->displayOfMonitor(connector, product, width, height, rate);
  };
  made.virtualDisplays = std::move(screens);
}

// On KDE the user's virtual screens are KWin's virtual outputs, where KWin trusts the application
// with its screen casts, listed under the screens' own ids.
void addKdeVirtualScreens(WorldFacilities& made, LinuxParts& parts) {
  auto* kwin = dynamic_cast<KWinDisplayRepository*>(made.displays.get());
  if (!parts.kwin || kwin == nullptr) return;
  auto screens = std::make_unique<KWinVirtualScreens>(parts.kwin->connection, PipeWireRemote::sessionDaemon());
  // The virtual screens go before the display list that asks them (the bundle's order).
  kwin->virtualScreenOf = [screens = screens.get()](std::string_view output) { return screens->displayOfOutput(output); };
  made.virtualDisplays = std::move(screens);
}

// Screen capture where an X server (not XWayland, whose root holds only the X clients' windows)
// shows the displays: the filter windows and picture-in-picture over it.
void addX11Capture(WorldFacilities& made, const LinuxWorld& world, LinuxParts& parts, Clock& clock,
                   SettingsStore& settings) {
  // The display list the bundle holds now (it goes before the world's parts, which do not use it
  // as they go).
  auto* displays = dynamic_cast<RandRDisplayRepository*>(made.displays.get());
  if (!parts.x11 || parts.x11->isXWayland || displays == nullptr) return;
  parts.capture = std::make_unique<X11CaptureParts>(*displays, world.desk.windows, clock, settings,
                                                    x11Connection(parts), *displays, &world.desk.windows);
  made.videoFilters = &parts.capture->filterWindows;
  made.pictureInPicture = &parts.capture->pictures;
  // The studio's tiles are virtual displays, which X cannot make.
  made.screenCaptureUnavailable = made.virtualDisplays->unavailableReason();
}

// Why the video filters are missing where the capture takes every window on the screen.
constexpr std::string_view videoFiltersNeedExclusion =
    "Захват экрана в этом сеансе снимает и окна Tarnivox, а фильтрам нужен экран без них";

// Screen capture through a wlroots compositor's screen copy, under the X11 or DRM world its
// session makes: each display of the list is the compositor's output of its X output's or
// connector's name (XWayland names its outputs after the compositor's), else the one at its place.
void addWlrCapture(WorldFacilities& made, const LinuxWorld& world, LinuxParts& parts, const DisplaySide& side,
                   Clock& clock, SettingsStore& settings) {
  if (!world.wlrScreenCopy || made.displays == nullptr) return;
  std::function<std::optional<std::string>(DisplayID)> outputOf = side.outputOf;
  if (auto* drm = dynamic_cast<DRMDisplayRepository*>(made.displays.get()); drm && !outputOf)
    outputOf = [drm](DisplayID display) -> std::optional<std::string> {
      const auto connector = drm->connectorOf(display);
      return connector ? std::optional(connector->connector) : std::nullopt;
    };
  auto displays = [repository = made.displays.get(), windows = made.windows, outputOf] {
    std::vector<WlrScreenCapture::Display> found;
    for (const auto& display : repository->displays()) {
      const auto& mode = display.currentMode();
      if (!mode) continue;
      WlrScreenCapture::Display shown{display.id(), Rect(0, 0, static_cast<double>(mode->width), static_cast<double>(mode->height)),
                                      mode->pixelWidth, mode->pixelHeight, {}};
      if (const auto screen = windows->screen(display.id())) shown.frame = screen->frame;
      if (outputOf)
        if (auto name = outputOf(display.id())) shown.output = std::move(*name);
      found.push_back(std::move(shown));
    }
    return found;
  };
  parts.wlrCapture = std::make_unique<WlrCaptureParts>(*made.displays, world.desk.windows, clock, settings,
                                                       world.waylandDisplay, std::move(displays));
  made.pictureInPicture = &parts.wlrCapture->pictures;
  // The studio's tiles are virtual displays, which this world cannot make.
  made.screenCaptureUnavailable = made.virtualDisplays->unavailableReason();
  made.videoFiltersUnavailable = std::string(videoFiltersNeedExclusion);
}

// A Wayland session whose compositor lends us no capture of its own captures through the desktop
// portal, where the session offers its screen casts.
void addPortalCapture(WorldFacilities& made, const LinuxWorld& world, LinuxParts& parts, Clock& clock,
                      SettingsStore& settings) {
  if (made.pictureInPicture != nullptr || world.waylandDisplay.empty() || !made.arrangement) return;
  if (!DesktopPortal::interfaceVersion(QDBusConnection::sessionBus(), QLatin1String(PortalScreenCast::interface), 2000))
    return;
  const DisplayArrangementService& arrangement = *made.arrangement;
  auto laidOut = [&arrangement] {
    std::vector<PortalScreenCapture::Display> laid;
    for (const auto& placement : arrangement.placements())
      if (!placement.mirrorOf) laid.push_back({placement.id, placement.frame, std::nullopt});
    return laid;
  };
  parts.portalCapture = std::make_unique<PortalCaptureParts>(*made.displays, world.desk.windows, clock, settings,
                                                             QDBusConnection::sessionBus(), settings, laidOut,
                                                             &world.desk.windows);
  made.videoFilters = &parts.portalCapture->filterWindows;
  made.pictureInPicture = &parts.portalCapture->pictures;
  made.screenCaptureUnavailable = made.virtualDisplays->unavailableReason();
  made.videoFiltersUnavailable = std::string(videoFiltersNeedExclusion);
}

// In a Wayland session the hotkeys and the brightness and volume keys go through the desktop
// portal's global shortcuts where the session offers them.
void addPortalKeys(WorldFacilities& made, const LinuxWorld& world) {
  if (world.waylandDisplay.empty()) return;
  auto bus = QDBusConnection::sessionBus();
  if (!DesktopPortal::interfaceVersion(bus, PortalGlobalShortcuts::interface, 2000)) return;
  auto shortcuts = std::make_shared<PortalGlobalShortcuts>(bus);
  made.hotkeys = std::make_unique<PortalHotkeys>(shortcuts);
  made.mediaKeys = std::make_unique<PortalMediaKeys>(shortcuts, made.displaysUnderPointer);
}

// Screen capture in the GNOME world: Mutter's screen casts, which ask the user nothing, with
// picture-in-picture over them. Mutter records a monitor whole, our windows included, so no filter
// window stands over the display it filters (it would see itself); the studio is not composed.
void addGnomeCapture(WorldFacilities& made, const LinuxWorld& world, LinuxParts& parts, Clock& clock,
                     SettingsStore& settings) {
  auto* displays = dynamic_cast<MutterDisplayRepository*>(made.displays.get());
  if (!parts.mutter || displays == nullptr) return;
  // Mutter's virtual screens say whether its screen casts are on the bus (asked once).
  if (!made.virtualDisplays || !made.virtualDisplays->isSupported()) return;
  auto& bus = parts.mutter->config->bus();
  parts.gnomeCapture = std::make_unique<GnomeCaptureParts>(*displays, world.desk.windows, clock, settings, bus,
                                                           *displays, &world.desk.windows,
                                                           PipeWireRemote::sessionDaemon());
  made.pictureInPicture = &parts.gnomeCapture->pictures;
  made.screenCaptureUnavailable = "«Студия» пока не работает в сеансе GNOME";
  made.videoFiltersUnavailable =
      "GNOME не умеет убирать окна из захвата экрана, а фильтр поверх экрана показывал бы сам себя";
}

}  // namespace

PlatformFacilities makeLinuxFacilities(LinuxWorld world, Clock& clock, SettingsStore& defaults) {
  auto parts = std::make_unique<LinuxParts>();
  WorldFacilities made;
  made.windows = &world.desk.windows;
  // The connectors are read once per change for every question about them.
  auto connectors = world.connectors ? world.connectors : std::make_shared<DRMConnectorSnapshot>(world.sysfsRoot);
  auto side = addDisplayList(made, world, *parts, connectors, clock);
  // Gamma first: what a crashed run left on the CRTCs goes back before anything sets a table.
  made.gammaTables = addX11Gamma(made, world, *parts, side, clock);
  // DDC/CI over the kernel's I2C devices; the panel through logind; gamma for the rest.
  parts->i2c = addI2CDDC(made, world, side.externals, connectors, clock);
  addBacklight(made, world, side.isBuiltIn);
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
  addGnomeVirtualScreens(made, *parts);
  addKdeVirtualScreens(made, *parts);
  if (side.signalFormat) made.signalFormat = std::move(side.signalFormat);
  addX11Capture(made, world, *parts, clock, defaults);
  addWlrCapture(made, world, *parts, side, clock, defaults);
  addGnomeCapture(made, world, *parts, clock, defaults);
  // Last: only where no capture of the session's own was found.
  addPortalCapture(made, world, *parts, clock, defaults);
  addDeskSession(made, world.desk, clock, keys);
  addPortalKeys(made, world);
  addX11Workspace(made, *parts, clock);
  parts->hotplug = followHotplug(made, connectors, side.announceChange, parts->x11 || parts->kwin || parts->mutter);
  made.worldParts = std::move(parts);
  return PlatformFacilities(std::move(made), clock, defaults);
}

}  // namespace tarnivox
