/*
 * Decides which displays the application works on, a simulated desk or the machine's own, and
 * builds the facilities for them. WorldRequest::current gathers the command line and environment,
 * chooseWorld probes the machine and records what it found as plain facts, and decideWorld picks
 * from those facts alone. The connections opened while probing are then handed on to the Linux
 * facilities, so they are not opened a second time.
 */
#include "App/Composition/ChooseWorld.hpp"

#include <cstdlib>

#include "App/Composition/EndToEndI2C.hpp"
#include "Entities/Common/Logger.hpp"
#include "Linux/Backlight/BacklightDevice.hpp"
#include "Linux/Capture/WlrScreenCapture.hpp"
#include "Linux/Common/KernelFiles.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMConnectors.hpp"
#include "Linux/KWin/KWinDisplays.hpp"
#include "Linux/RandR/RandRDisplays.hpp"
#include "Linux/Wayland/WaylandConnection.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {

namespace {

const Logger& log() {
  static const Logger logger{"App"};
  return logger;
}

// An unset variable and an empty one both come back as "", so callers need only test for empty.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The simulated desk's monitors as their EDIDs name them.
void logDeskNames(DeskState& desk) {
  const IORegistryDisplayInfo registry(desk);
  for (const auto& display : CGDisplayRepository(desk).displays()) {
    const auto facts = registry.info(display.id());
    if (facts && facts->edid && facts->edid->name)
      log().notice("Display {} EDID name: {}", display.id(), *facts->edid->name);
  }
}

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// The order is the rule: a named desk beats all hardware, and KWin and GNOME come before X11
// because a Wayland session may have an X server too (XWayland). Bare DRM is taken only when there
// are connectors to drive.
WorldChoice decideWorld(const WorldFacts& facts) {
  if (facts.namedDesk) return {WorldChoice::Kind::simulatedDesk, *facts.namedDesk};
  if (facts.kwin) return {WorldChoice::Kind::kwin, {}};
  if (facts.gnomeWayland) return {WorldChoice::Kind::gnomeWayland, {}};
  if (facts.x11) return {WorldChoice::Kind::x11, {}, facts.wlrScreenCopy};
  // The reason ends up in the log: without a refusal text and with no connectors it reads "no X
  // server and no DRM connectors".
  const std::string noServer = facts.x11Refused.empty() ? "no X server" : facts.x11Refused;
  if (facts.drmConnectors == 0) return {WorldChoice::Kind::simulatedDesk, noServer + " and no DRM connectors"};
  return {WorldChoice::Kind::drm, {}, facts.wlrScreenCopy};
}

// The command line goes before the environment variable, and "--desk builtin" before a file. With
// none of them namedDesk stays unset, which is what lets chooseWorld probe the machine.
WorldRequest WorldRequest::current(bool builtInDesk, const QString& deskFile, const std::filesystem::path& runtimeFolder) {
  WorldRequest request;
  const auto named = environment(DeskFile::environmentVariable.data());
  if (builtInDesk)
    request.namedDesk = "--desk builtin";
  else if (!deskFile.isEmpty())
    request.namedDesk = "desk file " + deskFile.toStdString();
  else if (!named.empty())
    request.namedDesk = std::string(DeskFile::environmentVariable) + "=" + named;
  // Also true when nothing names a desk, since a machine without displays then falls back to the
  // built-in one. With a file or the variable given, and no "--desk builtin", it is false.
  request.builtInDesk = builtInDesk || (deskFile.isEmpty() && named.empty());
  request.display = environment("DISPLAY");
  request.waylandSession = RandRDisplays::waylandSession() || environment("XDG_SESSION_TYPE") == "wayland";
  request.waylandDisplay = environment("WAYLAND_DISPLAY");
  // Left unset outside Wayland, and chooseWorld then does not try GNOME's displays.
  if (request.waylandSession) request.sessionBus = QDBusConnection::sessionBus();
  request.sysfsRoot = tarnivox::sysfsRoot();
  request.runtimeFolder = runtimeFolder;
  request.systemBus = QString::fromStdString(environment("DBUS_SYSTEM_BUS_ADDRESS"));
  // The kernel's I2C devices, unless the end-to-end tests' switch asks for the desk's.
  request.i2cDevices = endToEndI2CDevices();
  return request;
}

// Each probe is skipped when a desk is named, so such a run opens no display connection here. The
// probes that succeed stay in local optionals until the choice is made.
PlatformFacilities chooseWorld(const WorldRequest& request, const SimulatedDeskWorld& desk, Clock& clock,
                               SettingsStore& defaults) {
  WorldFacts facts;
  facts.namedDesk = request.namedDesk;
  std::optional<KWinDisplays> kwin;
  if (!facts.namedDesk && request.waylandSession) {
    // KWin's outputs over a Wayland connection of the application's own.
    kwin = KWinDisplays::open(request.waylandDisplay, clock);
    if (kwin) facts.kwin = kwin->description();
  }
  std::optional<RandRDisplays> x11;
  if (!facts.namedDesk && !request.display.empty()) {
    // The application's one connection to the X server; the facilities that talk to it share it.
    // In a Wayland session it is XWayland's, which carries the application's windows.
    x11 = RandRDisplays::open(XcbConnection::open(request.display), request.waylandSession, clock, &facts.x11Refused);
    if (x11) facts.x11 = x11->description();
  }
  // Read once here, and kept for the display list and DDC/CI.
  auto snapshot = std::make_shared<DRMConnectorSnapshot>(request.sysfsRoot);
  // A named desk gets an empty list in place of the snapshot's connectors.
  const auto connectors = facts.namedDesk ? std::make_shared<const std::vector<DRMConnector>>() : snapshot->connectors();
  facts.drmConnectors = connectors->size();
  std::optional<MutterDisplays> mutter;
  // This is tried even when KWin has answered; decideWorld settles which of them counts.
  if (!facts.namedDesk && request.waylandSession && request.sessionBus) {
    std::string why;
    mutter = MutterDisplays::open(*request.sessionBus, MutterDisplays::edidsOf(snapshot), clock, &why);
    if (mutter)
      facts.gnomeWayland = mutter->description();
    else
      log().info("Not on GNOME's displays: {}", why);
  }
  if (!facts.namedDesk && request.waylandSession && !kwin && !mutter) {
    // Another compositor: screen capture through wlroots' screen copy where it offers it.
    const auto compositor = WaylandConnection::open(request.waylandDisplay);
    facts.wlrScreenCopy = compositor->isUsable() && WlrScreenCapture::offeredBy(*compositor);
  }

  const auto choice = decideWorld(facts);
  if (choice.kind == WorldChoice::Kind::simulatedDesk) {
    log().notice("Platform: simulated desk ({})", choice.reason);
    if (request.builtInDesk) log().notice("Using the built-in desk");
    logDeskNames(desk.desk);
    return makeSimulatedDeskFacilities(desk, clock, defaults);
  }
  std::string line = "Platform: Linux (";
  // Keep this order the same as in decideWorld, or the log would name another platform than the
  // one chosen. The line must be complete before the moves below empty these optionals.
  line += kwin ? kwin->description() : mutter ? mutter->description() : x11 ? x11->description() : std::string("DRM");
  line += ", " + plural(connectors->size(), "DRM connector", "DRM connectors");
  if (choice.wlrCapture) line += ", wlroots screen copy";
  if (const auto backlight = BacklightDevice::builtIn(request.sysfsRoot)) line += ", backlight " + backlight->name;
  // The format adds the parenthesis opened in "Platform: Linux (".
  log().notice("{})", line);
  // x11 goes along even when KWin or GNOME was chosen, because the application's windows may be on
  // that connection.
  LinuxWorld world{desk,
                   request.display,
                   request.sysfsRoot,
                   request.runtimeFolder,
                   request.systemBus,
                   request.i2cDevices,
                   std::move(x11),
                   std::move(mutter),
                   std::move(snapshot),
                   std::move(kwin),
                   request.waylandDisplay,
                   choice.wlrCapture};
  return makeLinuxFacilities(std::move(world), clock, defaults);
}

// The short form for callers that already want the simulated desk: it reads no environment, probes
// nothing and logs no platform line.
PlatformFacilities chooseWorld(const SimulatedDeskWorld& desk, Clock& clock, SettingsStore& defaults) {
  return makeSimulatedDeskFacilities(desk, clock, defaults);
}

}  // namespace tarnivox
