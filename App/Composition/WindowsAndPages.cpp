/*
 * Finishes wiring the application and builds the widget trees of its two roots, the control panel
 * and the main window. buildWindowsAndPages queues the event feeds, creates the status item, HUD
 * panel and floating panel, then installs callbacks that lead from the models and the router back
 * into this object. Each root is made on request: its factory passes a few models straight to the
 * screen's constructor and the rest through a ViewEnvironment filled with raw pointers. The
 * composition keeps ownership of what those pointers refer to, so it has to outlive both screens.
 */
#include "App/AppComposition.hpp"

#include <QCoreApplication>

#include "App/DockPresence.hpp"
#include "App/FloatingControlPanelWindow.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/QtApplicationWindows.hpp"
#include "Platform/Common/Relaunch.hpp"
#include "App/StatusItemMenu.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Entities/Services/Power/PowerSource.hpp"
#include "Entities/Services/Preset/AutomationEventSource.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/MainWindow/UnavailableFeatures.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Platform/Log/LogFileRecorder.hpp"
#include "Linux/Windowing/CompositingManager.hpp"
#include "Screens/ControlPanel/ControlPanelScreen.hpp"
#include "Screens/HUD/NotchHUDPanel.hpp"
#include "Screens/MainWindow/Display/MonitorAccess.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

// The end of start-up: the will-terminate work, the long-running tasks, the status item, the HUD's
// panel, the display-change hook, the floating control panel and the main window's router; last,
// the log file starts. Below, the two roots' views and what they may look up.
void AppComposition::buildWindowsAndPages() {
  startupStep("end of start-up");
  // End of start-up.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this, alive = std::weak_ptr(alive_)] {
    // The connection names no context object, so Qt does not drop it when this composition is
    // destroyed. The weak pointer is what keeps a late quit signal from calling into a dead
    // object.
    if (isAlive(alive)) willTerminate();
  });
  // The start-up tasks run on the event loop, once the constructor has returned.
  later([this] { (void)observeExtraBrightness(this); });
  later([this] { (void)runMediaKeys(this); });
  later([this] { (void)feedEvents(this, facilities_.workspaceEvents->events()); });
  // Session events are optional and simply go unfed when the facility is absent. The workspace and
  // power sources around this line are dereferenced unconditionally, so those must exist.
  if (facilities_.sessionEvents) later([this] { (void)feedEvents(this, facilities_.sessionEvents->events()); });
  // Both facts are read once, before the status item menu is built on the same presets model.
  presets_->hasBattery = facilities_.powerSource->hasBattery();
  presets_->knowsFrontmostApplication = facilities_.knowsFrontmostApplication;
  later([this] { (void)feedEvents(this, facilities_.powerSource->events()); });
  // The capture runs replace() now, while the lambda is being made, and not when the queued task
  // starts. observeDisplays therefore receives the token that was issued at queueing time.
  later([this, token = displayObservation_.replace()] { (void)observeDisplays(this, token); });
  statusItemMenu_ = std::make_unique<StatusItemMenu>(*presets_, *commands_);
  // The on-screen HUD's panel follows the HUD model to each event's screen.
  hudPanel_ =
      std::make_unique<NotchHUDPanel>(*hud_, *facilities_.windows, env_.defaults, CompositingManager::isRunning());
  // This hook and the next capture this without the alive check used for quitting, so the two
  // models must not fire them once the composition is gone.
  monitorControls_->onReset = [this](DisplayID display) { startMonitorResetChain(display); };
  displayList_->onChange = [this](const std::vector<Display>& displays) { displaysChanged(displays); };
  // The floating panel's content is built when the panel is first shown.
  const auto floatingContent = [this] {
    // floatingPanel_ is still empty when this lambda is created, and is assigned just below.
    // Reading it in here works because the panel's constructor only stores the function and show()
    // calls it later; building the content eagerly would capture a null panel. The cast relies on
    // controlPanelContent returning a ControlPanelScreen, so a change of type there has to be
    // followed here.
    auto* content = controlPanelContent();
    // Its close button and Escape close the floating panel; the status item's copy hides itself.
    static_cast<ControlPanelScreen*>(content)->closeControlPanel = [panel = floatingPanel_.get()] { panel->close(); };
    // The panel adds this widget to its layout, which makes it a child of the panel's window and
    // ties its lifetime to that window.
    return content;
  };
  floatingPanel_ = std::make_unique<FloatingControlPanelWindow>(floatingContent, *facilities_.windows);
  // Only a borrowed pointer: floatingPanel_ keeps the ownership, so replacing the panel means
  // setting this again.
  commands_->floatingControlPanel = floatingPanel_.get();
  // A page asking for the main window: the control panel, floating or from the status item,
  // makes way for it.
  router_->open = [this] {
    // Both forms of the control panel are dealt with before the main window is shown. The floating
    // one can be closed directly, while the status item's copy is dismissed by clicking its
    // button. That click is sent only while the copy is shown and a visible button is found;
    // otherwise the step is skipped and the main window is still shown.
    floatingPanel_->close();
    if (AppCommandExecutor::isMenuBarPanelShown(*applicationWindows_))
      if (const auto button = AppCommandExecutor::visibleStatusItemButton(*applicationWindows_, std::nullopt))
        applicationWindows_->performClick(*button);
    commands_->show(std::string(MainWindowRouter::windowID));
  };
  logFile_->start();}

// The display list, brightness and modes models are missing here because controlPanelContent hands
// them to the screen's constructor. Everything put in here is also in mainWindowEnvironment, so a
// model added for a view that both roots use belongs in both lists.
ViewEnvironment AppComposition::controlPanelEnvironment() const {
  // In the order the control panel's views expect them.
  ViewEnvironment environment;
  environment.put(router_.get());
  environment.put(xdrBoost_.get());
  environment.put(virtualScreens_.get());
  environment.put(studio_.get());
  environment.put(unavailableFeatures_.get());
  environment.put(pictureInPicture_.get());
  environment.put(blackout_.get());
  environment.put(hiDPI_.get());
  environment.put(protection_.get());
  environment.put(layoutAnchors_.get());
  environment.put(restore_.get());
  environment.put(updates_.get());
  environment.put(arrangement_.get());
  environment.put(mediaKeys_.get());
  environment.put(ddcControls_.get());
  environment.put(monitorControls_.get());
  environment.put(presets_.get());
  environment.put(brightnessSync_.get());
  environment.put(connection_.get());
  environment.put(systemColor_.get());
  // Not a model: the desktop pictures the display cards' thumbnails show.
  environment.put(facilities_.desktopPictures.get());
  return environment;
}

// Unlike the control panel's environment, this one also carries the display list and modes models,
// although mainWindow passes those to the constructor as well. Brightness is passed only through
// the constructor.
ViewEnvironment AppComposition::mainWindowEnvironment() const {
  ViewEnvironment environment;
  environment.put(displayList_.get());
  environment.put(modes_.get());
  environment.put(monitorAccess_.get());
  environment.put(notchHiding_.get());
  environment.put(router_.get());
  environment.put(xdrBoost_.get());
  environment.put(hiDPI_.get());
  environment.put(protection_.get());
  environment.put(layoutAnchors_.get());
  environment.put(restore_.get());
  environment.put(ddcControls_.get());
  environment.put(monitorControls_.get());
  environment.put(colorAdjust_.get());
  environment.put(deepDim_.get());
  environment.put(systemColor_.get());
  environment.put(colorProfile_.get());
  environment.put(hdrProfiles_.get());
  environment.put(rotation_.get());
  environment.put(signalFormat_.get());
  environment.put(referenceModes_.get());
  environment.put(arrangement_.get());
  environment.put(connection_.get());
  environment.put(hdr_.get());
  environment.put(displayInfo_.get());
  environment.put(edidOverride_.get());
  environment.put(defaultResolution_.get());
  environment.put(presets_.get());
  environment.put(blackout_.get());
  environment.put(brightnessSync_.get());
  environment.put(displayGroups_.get());
  environment.put(commandLine_.get());
  environment.put(httpInterface_.get());
  environment.put(notifications_.get());
  environment.put(console_.get());
  environment.put(virtualScreens_.get());
  environment.put(mediaKeys_.get());
  environment.put(hotkeys_.get());
  environment.put(keepAwake_.get());
  environment.put(settingsTransfer_.get());
  environment.put(relaunch_.get());
  environment.put(urlOpener_.get());
  environment.put(launchAtLogin_.get());
  environment.put(updates_.get());
  environment.put(studio_.get());
  environment.put(unavailableFeatures_.get());
  environment.put(pictureInPicture_.get());
  environment.put(videoFilters_.get());
  environment.put(sidecar_.get());
  environment.put(facilities_.desktopPictures.get());
  // The clock of the pages' waits and the store of the settings the shell reads itself.
  environment.put(&env_.clock);
  // The address of the store itself goes in, as with the clock above, since env_ does not hold
  // them behind smart pointers like the models.
  environment.put(&env_.defaults);
  // Where the integrations page sends links: ours run as if another program had opened them.
  environment.put(commands_.get());
  return environment;
}

// Each call builds a new, parentless screen that the caller has to take over.
QWidget* AppComposition::controlPanelContent() {
  auto* screen = new ControlPanelScreen(*displayList_, *brightness_, *modes_, env_.defaults, urlOpener_.get(),
                                        donationURL, controlPanelEnvironment());
  screen->onQuit = [this] {
    // The handler is looked up at the moment of quitting, so it may be set or replaced after the
    // screen exists. With none set, the request does nothing.
    if (onQuitRequest) onQuitRequest();
  };
  // The rows may take the main screen's height less the panel's other parts.
  screen->visibleFrame = [&windows = *facilities_.windows]() -> std::optional<Rect> {
    // Screens are queried on every call, so the limit follows a changed display arrangement.
    const auto screens = windows.screens();
    // front() on an empty list would be undefined behaviour, so having no screens is reported as
    // no frame.
    if (screens.empty()) return std::nullopt;
    return screens.front().visibleFrame;
  };
  return screen;
}

// Returns a new, parentless window on each call, and the caller takes it over.
QWidget* AppComposition::mainWindow() {
  std::function<void(const std::string&)> runLink;
  // Captures the executor's pointer and not this, so the link handler depends only on the executor
  // staying alive. Without an executor the function stays empty, and whoever calls it must test
  // for that first.
  if (auto* commands = commands_.get()) runLink = [commands](const std::string& link) { commands->handle(link); };
  return new MainWindowScreen(*router_, *displayList_, *brightness_, *modes_, *arrangement_, *presets_, donationURL,
                              *dockPresence_, std::move(runLink), mainWindowEnvironment());
}

}  // namespace tarnivox
