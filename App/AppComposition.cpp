#include "App/AppComposition.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QUrl>
#include <algorithm>

#include <sys/utsname.h>

#include "Entities/Common/BuildVersion.hpp"
#include "App/DockPresence.hpp"
#include "App/FanOutInputs.hpp"
#include "App/FloatingControlPanelWindow.hpp"
#include "Platform/Common/Relaunch.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/Intents/AppDependencyManager.hpp"
#include "App/Intents/AppIntents.hpp"
#include "App/Intents/IntentsBusService.hpp"
#include "App/Intents/WidgetBridge.hpp"
#include "App/PresetModels.hpp"
#include "App/QtApplicationWindows.hpp"
#include "App/StartupTrace.hpp"
#include "App/UpdateController.hpp"
#include "App/StatusItemMenu.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Brightness/BrightnessKeyChain.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Screens/HUD/NotchHUDPanel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Platform/Display/SidecarCoreService.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Platform/AmbientLight/HIDAmbientLightSensor.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Audio/AudioOutputMatcher.hpp"
#include "Platform/Blackout/BlackoutWindows.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/Brightness/DisplayServicesBrightness.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Platform/ColorProfile/DisplayProfileObserver.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Platform/Common/DesktopURLOpener.hpp"
#include "Platform/Credentials/FileCredentialStore.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Platform/Display/WorkspaceDesktopPictures.hpp"
#include "Platform/Display/MonitorPanel.hpp"
#include "Platform/Display/MonitorPanelReferenceModes.hpp"
#include "Platform/Display/SkyLightDisplayControl.hpp"
#include "Platform/Display/SkyLightSignalFormat.hpp"
#include "Platform/HTTP/LoopbackHTTPServer.hpp"
#include "Platform/Hotkey/CarbonHotkeys.hpp"
#include "Platform/Hotkey/XHotkeys.hpp"
#include "Platform/Keyboard/XKeyGrabs.hpp"
#include "Platform/MediaKeys/MediaKeyTap.hpp"
#include "Platform/MediaKeys/XMediaKeyTap.hpp"
#include "Platform/Log/LogFileRecorder.hpp"
#include "Platform/Log/OSLogStoreReader.hpp"
#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"
#include "Platform/Notch/NotchCoverWindows.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Platform/Power/LogindSleepPrevention.hpp"
#include "Platform/Power/PowerSourceObserver.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Settings/LocalSettingsFiles.hpp"
#include "Platform/SystemColor/CoreBrightnessSystemColor.hpp"
#include "Platform/Presets/ShellCommandRunner.hpp"
#include "Platform/Rotation/MonitorPanelRotationService.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "Platform/Widgets/WidgetStore.hpp"
#include "Platform/Windowing/CompositingManager.hpp"
#include "Platform/XDR/BoostService.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "System/Updates/UpdateFramework.hpp"
#include "Screens/ControlPanel/ControlPanelScreen.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"

namespace tarnivox {

namespace {

// What the support report names: this build and the host's kernel.
DisplayInfoModel::Host reportHost() {
  DisplayInfoModel::Host host{std::string(BuildVersion::version), std::string(BuildVersion::build), {}, {}};
  utsname system{};
  if (::uname(&system) == 0) {
    host.systemName = system.sysname;
    host.systemVersion = system.release;
  }
  return host;
}

}  // namespace

// Registers the running loop's frame with the composition root, which destroys it when the loop
// is still waiting at the end of the run.
struct AppComposition::Enroll {
  std::vector<std::coroutine_handle<>>& loops;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> handle) noexcept {
    loops.push_back(handle);
    return false;
  }
  void await_resume() const noexcept {}
};

AppComposition::Enroll AppComposition::enroll() { return Enroll{loops_}; }

AppComposition::AppComposition(AppEnvironment environment, StartupTrace* startup)
    : env_(std::move(environment)), startup_(startup) {
  auto& desk = env_.desk;
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;

  startupStep("default-resolution overrides");
  // The monitors' override files, first of all.
  overrideFiles_ = std::make_unique<LibraryDisplayOverrides>(desk);
  defaultResolution_ = std::make_unique<DefaultResolutionModel>(*overrideFiles_, defaults);
  startupStep("Dock presence");
  dockPresence_ = std::make_unique<DockPresence>(defaults, clock, env_.windows);
  startupStep("login item and updates");
  // Launch at login.
  // Its settings open through the environment's opener where one is given, else the desktop's.
  loginItem_ = std::make_unique<XDGAutostartLoginItem>(env_.autostartEntry, env_.executable, [this](const QUrl& url) {
    if (env_.openURL)
      env_.openURL(url);
    else if (urlOpener_)
      urlOpener_->open(url.toString().toStdString());
  });
  launchAtLogin_ = std::make_unique<LaunchAtLoginModel>(*loginItem_);
  // Updates: a check brings the main window forward.
  updateFramework_ = std::make_unique<UpdateFramework>();
  updater_ = std::make_unique<UpdateController>(*updateFramework_, env_.updatePublicKey, [this] {
    if (router_ && router_->open) router_->open();
  });
  updates_ = std::make_unique<UpdatesModel>(*updater_);

  startupStep("log file");
  // The log file; started last.
  logFile_ = std::make_unique<LogFileRecorder>(clock, env_.logFile);

  startupStep("displays");
  // The displays.
  repository_ = std::make_unique<CGDisplayRepository>(desk);
  displayList_ = std::make_unique<DisplayListModel>(*repository_, defaults);
  repository_->customName = [list = displayList_.get()](const std::string& key) -> std::optional<std::string> {
    const auto& names = list->customNames();
    const auto it = names.find(key);
    if (it == names.end()) return std::nullopt;
    return it->second;
  };
  hud_ = std::make_unique<HUDModel>(clock);

  startupStep("DDC/CI and brightness");
  // DDC/CI and brightness.
  ddc_ = std::make_unique<IOAVServiceDDC>(desk, clock, env_.transfers);
  ddcBrightness_ = std::make_unique<DDCBrightnessService>(*ddc_);
  gamma_ = std::make_unique<GammaDimmingService>(*repository_, defaults, desk, env_.windows);
  colorAdjust_ = std::make_unique<ColorAdjustModel>(*gamma_, *repository_, defaults, clock);
  deepDim_ = std::make_unique<DeepDimModel>(*gamma_, *repository_, defaults);
  systemColorService_ = std::make_unique<CoreBrightnessSystemColor>(desk);
  systemColor_ = std::make_unique<SystemColorModel>(*systemColorService_, clock);
  panelBrightness_ = std::make_unique<DisplayServicesBrightness>(desk);
  compositeBrightness_ = std::make_unique<CompositeBrightnessService>(*panelBrightness_, *ddcBrightness_, *gamma_,
                                                                      *repository_, desk);
  brightness_ = std::make_unique<BrightnessModel>(*compositeBrightness_, clock);

  overlayBoost_ = std::make_unique<EDROverlayBoostService>(env_.windows, clock);
  boost_ = std::make_unique<BoostService>(*overlayBoost_, *gamma_, [composite = compositeBrightness_.get()](DisplayID display) {
    return composite->backend(display) == BrightnessBackend::software;
  });
  xdrBoost_ = std::make_unique<XDRBoostModel>(*boost_, *repository_, defaults);

  profiles_ = std::make_unique<ColorSyncProfiles>(desk);
  colorProfile_ = std::make_unique<ColorProfileModel>(*profiles_, clock);
  colorProfile_->onChange = [this] {
    compositeBrightness_->reapplySoftwareDimming(FanOutInputs::ids(displayList_->displays()));
  };

  ambientLight_ = std::make_unique<HIDAmbientLightSensor>(desk);
  brightnessSync_ = std::make_unique<BrightnessSyncModel>(
      *repository_, defaults, ambientLight_.get(), [list = displayList_.get()] { return list->displays(); }, clock);
  brightness_->syncTargets = [this](DisplayID display, Brightness level) {
    return brightnessSync_->targets(display, level, brightness_->backends());
  };

  notificationChannel_ = std::make_unique<DistributedNotificationChannel>();
  notifications_ = std::make_unique<DistributedNotificationsModel>(*notificationChannel_, defaults);

  // Video filters, over the filter windows; the LUT folder lies beside the presets file.
  if (env_.videoFilters) {
    videoFilters_ = std::make_unique<VideoFilterModel>(
        *env_.videoFilters, *repository_,
        std::filesystem::path(env_.presetsFile.toStdString()).parent_path() / "luts", defaults, clock);
  }

  startupStep("brightness hooks");
  // Brightness hooks.
  brightness_->onChange = [this](DisplayID display, Brightness level) { onBrightnessChange(display, level); };
  brightnessSync_->onFollowingChange = [this](bool on) { brightness_->setPollsExternalChanges(on); };
  brightnessSync_->onAmbientReading = [this] {
    brightness_->follow(brightnessSync_->ambientTargets(brightness_->backends()));
  };
  brightness_->setPollsExternalChanges(brightnessSync_->hasFollowers());
  hud_->followModes([list = displayList_.get()] { return list->displays(); });
  QObject::connect(displayList_.get(), &DisplayListModel::displaysChanged, hud_.get(), &HUDModel::modesMayHaveChanged,
                   Qt::QueuedConnection);

  startupStep("media keys");
  // The brightness and volume keys.
  keyboard_ = std::make_unique<DeskKeyboard>(desk);
  // On an X11 session the real keys, through key grabs; elsewhere (Wayland, offscreen), and when
  // the X display cannot be reached, the desk's.
  if (XKeyGrabs::isX11Session()) {
    auto grabs = std::make_unique<XMediaKeyTap>([this] { return candidatesUnderCursor(); });
    if (grabs->isConnected()) mediaKeyTap_ = std::move(grabs);
  }
  if (!mediaKeyTap_) mediaKeyTap_ = std::make_unique<MediaKeyTap>(*keyboard_);
  brightnessKeys_ = std::make_unique<BrightnessKeyChain>(*brightness_, *deepDim_, *xdrBoost_);
  mediaKeys_ = std::make_unique<MediaKeysModel>(*mediaKeyTap_, defaults, clock,
                                                [this](const BrightnessKeyPress& press) { return onBrightnessKey(press); });
  urlOpener_ = std::make_unique<DesktopURLOpener>();
  desktopPictures_ = std::make_unique<WorkspaceDesktopPictures>(env_.desk, env_.workspace);

  startupStep("monitor control");
  // Monitor control.
  audioOutput_ = std::make_unique<AudioOutputMatcher>(desk);
  ddcControls_ = std::make_unique<DDCControlsModel>(*ddc_, audioOutput_.get());
  ddcControls_->onVolumeChange = [hud = hud_.get()](DisplayID display, float volume, bool muted) {
    hud->show(HUDEvent::volume(display, volume, muted));
  };
  mediaKeys_->onVolumePress = [this](const VolumeKeyPress& press) {
    return ddcControls_->handleVolumeKey(press, displayList_->displays());
  };
  monitorControls_ = std::make_unique<MonitorControlsModel>(
      *ddc_, [repository = repository_.get()](DisplayID display) { return repository->hardwareKey(display); },
      defaults);

  startupStep("virtual displays");
  // Our own virtual displays, told apart from the others.
  virtualDisplays_ = std::make_unique<CGVirtualDisplayBridge>(desk);
  virtualScreens_ = std::make_unique<VirtualScreensModel>(*virtualDisplays_, defaults);
  hiDPI_ = std::make_unique<HiDPIModel>(*virtualDisplays_, *repository_, defaults, clock);

  startupStep("protection and restore");
  // Protection and restore, over the arrangement; protection has rotation and colour-profile
  // services of its own.
  arrangementService_ = std::make_unique<CGDisplayArrangementService>(desk, *repository_);
  monitorPanel_ = std::make_unique<MonitorPanel>(desk);
  protectionRotation_ = std::make_unique<MonitorPanelRotationService>(desk, *monitorPanel_);
  protectionProfiles_ = std::make_unique<ColorSyncProfiles>(desk);
  protection_ = std::make_unique<ProtectionModel>(*repository_, *arrangementService_, protectionRotation_.get(),
                                                  protectionProfiles_.get(), defaults, clock, std::chrono::seconds(1),
                                                  std::chrono::seconds(3));
  protection_->onProfileRestored = [colorProfile = colorProfile_.get()] { colorProfile->profileChanged(); };
  restore_ = std::make_unique<RestoreModel>(*repository_, *arrangementService_, defaults, clock,
                                            std::chrono::milliseconds(1500), std::chrono::seconds(3));
  restore_->onRestored = [protection = protection_.get()] { protection->snapshot(); };
  // A restore leaves the mirroring and modes of HiDPI displays and their backings alone.
  restore_->frozen = [list = displayList_.get(), hiDPI = hiDPI_.get()] {
    std::set<DisplayID> frozen;
    for (const auto& display : list->displays())
      if (hiDPI->isOn(display.id()) || hiDPI->isBacking(display.id())) frozen.insert(display.id());
    return frozen;
  };
  // The applied callback: the application's own change becomes the protected and the remembered state.
  applied_ = [protection = protection_.get(), restore = restore_.get()] {
    protection->snapshot();
    restore->snapshot();
  };
  // The system's display-profile notice re-checks protection, unless the studio runs.
  profileNotices_ = std::make_unique<DisplayProfileObserver>(desk, [this] {
    if (!closing_ && !studioIsActive()) protection_->displaysChanged();
  });
  layoutAnchors_ = std::make_unique<LayoutAnchorModel>(*arrangementService_, defaults);
  layoutAnchors_->isProtected = [protection = protection_.get()](DisplayID display) {
    return protection->isArrangementProtected(display);
  };
  layoutAnchors_->onApplied = applied_;

  startupStep("display and reference modes");

  // Display modes.
  modes_ = std::make_unique<DisplayModesModel>(*repository_, defaults);
  modes_->onApplied = applied_;
  hiDPI_->onApplied = applied_;
  // HiDPI brought back at start or on a display's return is no change of the user's: protection
  // takes the mirrored panel as it is, while restore still puts back the remembered arrangement
  // (a snapshot would open its adopt window and skip that).
  hiDPI_->onReapplied = [protection = protection_.get()] { protection->snapshot(); };
  modes_->customResolutions = [hiDPI = hiDPI_.get()](DisplayID display) { return hiDPI->customResolutions(display); };
  modes_->removeCustomResolution = [hiDPI = hiDPI_.get()](const CustomResolution& resolution, DisplayID display) {
    hiDPI->removeCustom(resolution, display);
  };
  // The modes of a display with HiDPI on are its backing's.
  modes_->modesDisplay = [hiDPI = hiDPI_.get()](const Display& display) {
    return hiDPI->backingDisplay(display.id()).value_or(display);
  };

  // The arrangement.
  arrangement_ = std::make_unique<ArrangementModel>(*arrangementService_, defaults, clock);
  arrangement_->onApplied = applied_;
  // The desk never shows a HiDPI backing: the panel stands where its backing lies.
  arrangement_->isBacking = [hiDPI = hiDPI_.get()](DisplayID display) { return hiDPI->isBacking(display); };

  // Rotation and the signal's colour format, each change confirmed or put back.
  rotationService_ = std::make_unique<MonitorPanelRotationService>(desk, *monitorPanel_);
  rotation_ = std::make_unique<RotationModel>(*rotationService_, clock);
  rotation_->onApplied = applied_;
  signalFormatService_ = std::make_unique<SkyLightSignalFormat>(desk);
  signalFormat_ = std::make_unique<SignalFormatModel>(*signalFormatService_, clock);
  signalFormat_->onApplied = applied_;

  // Reference modes: a mode changes the panel's colours, and with them what software dimming
  // wrote, so the dimming is written again a little later.
  referenceModeService_ = std::make_unique<MonitorPanelReferenceModes>(*monitorPanel_);
  referenceModes_ = std::make_unique<ReferenceModeModel>(*referenceModeService_);
  referenceModes_->onApplied = [this] { redimAfterReferenceMode(); };

  startupStep("studio");
  // The studio, over the compositor and the Dock. Its stop takes the configuration then in force
  // as the wanted one; auto-start triggers are named by the display list's known names.
  if (env_.studioCompositor && env_.dock) {
    studio_ = std::make_unique<StudioModel>(*virtualDisplays_, *arrangementService_, *repository_,
                                            *env_.studioCompositor, *env_.dock, defaults, clock,
                                            std::chrono::milliseconds(500));
    studio_->onStopped = applied_;
    studio_->knownName = [list = displayList_.get()](const std::string& key) -> std::optional<std::string> {
      const auto& names = list->knownNames();
      const auto it = names.find(key);
      return it == names.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  }

  // Picture-in-picture, over its windows; iPads as displays.
  if (env_.pictureInPicture)
    pictureInPicture_ = std::make_unique<PictureInPictureModel>(*env_.pictureInPicture, defaults);
  sidecarService_ = std::make_unique<SidecarCoreService>(desk);
  sidecar_ = std::make_unique<SidecarModel>(*sidecarService_, clock);

  startupStep("display groups");
  // Display groups: what they link, and the text size they align. Every online display may be a
  // member but the HiDPI backings and the studio's tiles.
  displayGroups_ = std::make_unique<DisplayGroupsModel>(
      *repository_, defaults, [list = displayList_.get(), hiDPI = hiDPI_.get(), studio = studio_.get()] {
        return FanOutInputs::nonBacking(list->displays(), [hiDPI, studio](DisplayID display) {
          return hiDPI->isBacking(display) || (studio && studio->tiles().contains(display));
        });
      });
  brightnessSync_->groupPeers = [groups = displayGroups_.get()](const std::string& key) {
    return groups->peers(key, DisplayGroupsModel::Flag::syncsBrightness);
  };
  colorAdjust_->peers = [groups = displayGroups_.get()](const std::string& key) {
    return groups->peers(key, DisplayGroupsModel::Flag::syncsColor);
  };
  if (videoFilters_) {
    videoFilters_->peers = colorAdjust_->peers;
    // A filter window stands on the HiDPI backing the display mirrors.
    videoFilters_->screen = [hiDPI = hiDPI_.get()](DisplayID display) {
      const auto backing = hiDPI->backingDisplay(display);
      return backing ? backing->id() : display;
    };
    videoFilters_->currentNits = [this](DisplayID display) -> std::optional<double> {
      const auto& displays = displayList_->displays();
      const auto online = std::find_if(displays.begin(), displays.end(),
                                       [display](const Display& d) { return d.id() == display; });
      if (online == displays.end()) return std::nullopt;
      const auto level = brightness_->levels().find(display);
      if (level == brightness_->levels().end()) return std::nullopt;
      const auto backend = brightness_->backends().find(display);
      const auto profile = LuminanceProfile::forBackend(
          backend == brightness_->backends().end() ? std::nullopt : std::optional<BrightnessBackend>(backend->second),
          brightnessSync_->maxNits(*online).nits);
      if (!profile) return std::nullopt;
      return profile->nits(level->second.value());
    };
  }
  modes_->physicalSize = [arrangement = arrangement_.get()](DisplayID display) -> std::optional<Size> {
    const auto* placement = arrangement->placement(display);
    return placement ? placement->physicalSizeMM : std::nullopt;
  };
  displayGroups_->alignScale = [modes = modes_.get()](const Display& reference, const std::vector<Display>& others) {
    modes->alignScale(others, reference);
  };

  startupStep("display connection and HDR");
  // Display control: software disconnect, HDR and HDR profiles.
  displayControl_ = std::make_unique<SkyLightDisplayControl>(desk);
  connection_ = std::make_unique<ConnectionModel>(*displayControl_, defaults, clock);
  hdr_ = std::make_unique<HDRModel>(*displayControl_, defaults);
  hdrProfiles_ = std::make_unique<HDRProfileModel>(*displayControl_, *colorProfile_, defaults);
  // While the studio runs it owns the arrangement: restore and the anchors wait, and the displays
  // it turns off go through the connection model.
  restore_->isPaused = [this] { return studioIsActive(); };
  layoutAnchors_->isPaused = [this] { return studioIsActive(); };
  if (studio_) {
    studio_->turnOff = [this](const std::vector<Display>& displays) {
      for (const auto& display : displays)
        connection_->disconnect(display.id(), display.name(), repository_->hardwareKey(display.id()), true);
    };
    studio_->turnOn = [this](const std::vector<DisplayID>& displays) {
      for (const auto display : displays)
        if (std::ranges::any_of(connection_->disconnected(),
                                [display](const auto& off) { return off.id == display; }))
          connection_->reconnect(display);
    };
  }

  startupStep("display information and EDID overrides");
  // Hardware facts and EDID: one service answers both models. The display information's colour
  // mode comes from the signal-format model; until that exists its hook stays unset and links
  // carry no colour mode.
  displayInfoService_ = std::make_unique<IORegistryDisplayInfo>(desk);
  displayInfo_ = std::make_unique<DisplayInfoModel>(*displayInfoService_, *repository_, reportHost());
  // A link's colour mode is the signal's, as the signal-format model reads it.
  displayInfo_->colorMode = [format = signalFormat_.get()](DisplayID display) { return format->colorMode(display); };
  edidOverride_ = std::make_unique<EDIDOverrideModel>(*displayInfoService_, defaults, clock);

  startupStep("blackout");
  // Blackout.
  blackoutWindows_ = std::make_unique<BlackoutWindows>(env_.windows, clock, gamma_.get());
  blackout_ = std::make_unique<BlackoutModel>(*blackoutWindows_, clock, std::chrono::seconds(1));

  startupStep("notch hiding");
  // Notch hiding.
  notchCovers_ = std::make_unique<NotchCoverWindows>(env_.windows);
  notchHiding_ = std::make_unique<NotchHidingModel>(*notchCovers_, defaults);

  startupStep("presets and the command executor");
  // Presets.
  presetStore_ = std::make_unique<JSONPresetStore>(env_.presetsFile);
  presetHiDPI_ = std::make_unique<PresetHiDPI>(*hiDPI_);
  presetExtraBrightness_ = std::make_unique<PresetExtraBrightness>(*xdrBoost_);
  presetBlackout_ = std::make_unique<PresetBlackout>(*blackout_);
  presetReferenceModes_ = std::make_unique<PresetReferenceModes>(*referenceModes_);
  if (studio_) presetStudio_ = std::make_unique<PresetStudio>(*studio_);
  presetExecutor_ = std::make_unique<PresetExecutorAdapter>(
      PresetExecutorAdapter::Models{*repository_, *brightness_, presetHiDPI_.get(), presetExtraBrightness_.get(),
                                    presetBlackout_.get(), presetReferenceModes_.get(), presetStudio_.get()},
      applied_);
  shellRunner_ = std::make_unique<ShellCommandRunner>(clock);
  presets_ = std::make_unique<PresetsModel>(*presetStore_, *presetExecutor_, shellRunner_.get(), clock);
  // What follows a settled display change: anchors, HDR profiles, then the rules' held events.
  restore_->onSettled = [this] {
    if (closing_) return;
    layoutAnchors_->settled();
    hdrProfiles_->displaysChanged(displayList_->displays(),
                                  [this](DisplayID display) { return repository_->hardwareKey(display); });
    later([this] {
      if (studio_) (void)studio_->restoreSettled();
      (void)presets_->displaysSettled();
    });
  };

  automationEvents_ = std::make_unique<AppActivationObserver>(env_.workspace, clock);
  router_ = std::make_unique<MainWindowRouter>();
  applicationWindows_ = std::make_unique<QtApplicationWindows>(env_.windows);
  commands_ = std::make_unique<AppCommandExecutor>(
      AppCommandExecutor::Models{*displayList_, *repository_, *brightness_, *presets_, *monitorControls_,
                                 blackout_.get(), xdrBoost_.get(), hiDPI_.get(), modes_.get(), systemColor_.get(),
                                 connection_.get(), hdr_.get(), rotation_.get(), router_.get()},
      defaults, *applicationWindows_, clock);
  // A preset applied before the first display refresh has read the levels waits for them, as
  // commands do.
  presetExecutor_->waitFor(commands_->ready());
  commands_->brightnessTargets = [this] { return candidatesUnderCursor(); };
  commands_->onFailure = [this](const std::string& text) { onCommandFailure(text); };

  startupStep("hotkeys");
  // Global hotkeys.
  if (XKeyGrabs::isX11Session()) {
    auto grabs = std::make_unique<XHotkeys>();
    if (grabs->isConnected()) hotkeyRegistry_ = std::move(grabs);
  }
  if (!hotkeyRegistry_) hotkeyRegistry_ = std::make_unique<CarbonHotkeys>(*keyboard_);
  hotkeys_ = std::make_unique<HotkeysModel>(*hotkeyRegistry_, defaults,
                                            [commands = commands_.get()](AppCommand command) { commands->handleHotkey(command); });

  startupStep("keep-awake");
  // Keep-awake.
  // It connects when it is first asked to hold, and again after the bus went away.
  sleepPrevention_ = std::make_unique<LogindSleepPrevention>(LogindSleepPrevention::connector(env_.systemBus));
  keepAwake_ = std::make_unique<KeepAwakeModel>(*sleepPrevention_, defaults);
  // Windows that commands open leave the display the studio covers.
  if (studio_) commands_->coveredDisplay = [studio = studio_.get()] { return studio->coveredDisplay(); };

  startupStep("command channels");
  // The command channels.
  socketServer_ = std::make_unique<UnixSocketCommandServer>(env_.controlSocket, clock);
  commandLine_ = std::make_unique<CommandLineModel>(
      *socketServer_, env_.toolURL, env_.home / ".local/bin/tvx", defaults,
      [commands = commands_.get()](std::vector<std::string> arguments) { return commands->handle(std::move(arguments)); });
  credentials_ = std::make_unique<FileCredentialStore>(env_.credentials);
  httpServer_ = std::make_unique<LoopbackHTTPServer>(clock);
  httpInterface_ = std::make_unique<HTTPInterfaceModel>(
      *httpServer_, defaults, *credentials_, clock,
      [commands = commands_.get()](HTTPControl::Route route) { return httpReply(commands, std::move(route)); });
  notifications_->onCommand = [commands = commands_.get()](const std::string& link) { commands->handle(link); };
  presets_->onApplied = [notifications = notifications_.get()](const Preset& preset) {
    notifications->presetApplied(preset.name, preset.id);
  };
  presets_->onDelete = [hotkeys = hotkeys_.get()](const Uuid& preset) { hotkeys->removeBindings(preset); };
  logReader_ = std::make_unique<OSLogStoreReader>(env_.log);
  console_ = std::make_unique<ConsoleModel>(
      *logReader_,
      [commands = commands_.get()](std::vector<std::string> arguments) { return commands->handle(std::move(arguments)); },
      clock);
  // Settings transfer: an import reloads the presets.
  settingsFiles_ = std::make_unique<LocalSettingsFiles>();
  settingsTransfer_ = std::make_unique<SettingsTransferModel>(*presetStore_, defaults, *settingsFiles_);
  settingsTransfer_->onPresetsImported = [presets = presets_.get()] { presets->reload(); };
  // After an import or a change of language the application starts again, on the same options.
  relaunch_ = std::make_unique<Relaunch>(env_.executable, env_.startOptions, QCoreApplication::applicationPid());

  startupStep("automation and widgets");
  // The automation actions and queries find the executor here.
  intentDependencies_ = std::make_unique<AppDependencyManager>();
  intentDependencies_->add(*commands_);
  intentsBus_ = std::make_unique<IntentsBusService>(*intentDependencies_);
  if (env_.offersAutomation) intentsBus_->registerOn(QDBusConnection::sessionBus(), true);
  // The widget bridge: it sets the widget-action hooks and publishes the first snapshot.
  widgetBridge_ = std::make_unique<WidgetBridge>(
      WidgetBridge::Models{*commands_, *displayList_, *brightness_, *blackout_, *presets_, *xdrBoost_}, clock,
      [bus = intentsBus_.get()] { bus->widgetsReload(); },
      [file = env_.widgetSnapshot](const WidgetSnapshot& snapshot) {
        if (!file.empty()) WidgetStore::save(snapshot, file);
      });
  // The shortcut phrases follow the presets.
  intentsBus_->shortcutsChanged();
  presets_->onChange = [bus = intentsBus_.get()] { bus->shortcutsChanged(); };
  // The Focus filter hands its value to the rules.
  focusRelay_ = std::make_unique<FocusRelay>();
  focusRelay_->onChange = [this](bool on) {
    later([this, on] { (void)handleEvent(this, AutomationEvent::focus(on)); });
  };
  intentDependencies_->add(*focusRelay_);
  later([this] { (void)handleEvent(this, AutomationEvent::focus(AppIntents::currentFocusFilter().runsRules)); });

  startupStep("end of start-up");
  // End of start-up.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this, alive = std::weak_ptr(alive_)] {
    if (isAlive(alive)) willTerminate();
  });
  // The start-up tasks run on the event loop, once the constructor has returned.
  later([this] { (void)observeExtraBrightness(this); });
  later([this] { (void)runMediaKeys(this); });
  later([this] { (void)feedEvents(this, automationEvents_->events()); });
  powerSource_ = std::make_unique<PowerSourceObserver>(env_.power);
  presets_->hasBattery = powerSource_->hasBattery();
  later([this] { (void)feedEvents(this, powerSource_->events()); });
  later([this, token = displayObservation_.replace()] { (void)observeDisplays(this, token); });
  statusItemMenu_ = std::make_unique<StatusItemMenu>(*presets_, *commands_);
  // The on-screen HUD's panel follows the HUD model to each event's screen.
  hudPanel_ = std::make_unique<NotchHUDPanel>(*hud_, env_.windows, env_.defaults, CompositingManager::isRunning());
  monitorControls_->onReset = [this](DisplayID display) { startMonitorResetChain(display); };
  displayList_->onChange = [this](const std::vector<Display>& displays) { displaysChanged(displays); };
  auto* floatingContent = controlPanelContent();
  floatingPanel_ = std::make_unique<FloatingControlPanelWindow>(floatingContent, env_.windows);
  // Its close button and Escape close the floating panel; the status item's copy hides itself.
  static_cast<ControlPanelScreen*>(floatingContent)->closeControlPanel = [panel = floatingPanel_.get()] {
    panel->close();
  };
  commands_->floatingControlPanel = floatingPanel_.get();
  // A page asking for the main window: the control panel, floating or from the status item,
  // makes way for it.
  router_->open = [this] {
    floatingPanel_->close();
    if (AppCommandExecutor::isMenuBarPanelShown(*applicationWindows_))
      if (const auto button = AppCommandExecutor::visibleStatusItemButton(*applicationWindows_, std::nullopt))
        applicationWindows_->performClick(*button);
    commands_->show(std::string(MainWindowRouter::windowID));
  };
  logFile_->start();
}

bool AppComposition::studioIsActive() const { return studio_ && studio_->isActive(); }

void AppComposition::later(std::function<void()> work, std::function<void()> skipped) const {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, alive = std::weak_ptr<bool>(alive_), work = std::move(work), skipped = std::move(skipped)] {
        if (isAlive(alive) && !closing_)
          work();
        else if (skipped)
          skipped();
      },
      Qt::QueuedConnection);
}

AppComposition::~AppComposition() {
  // Nothing new starts. The DDC/CI exchanges in progress may finish, for a while; then what still
  // talks to a monitor is abandoned, and the tasks waiting on it end before the models go.
  closing_ = true;
  const auto quiet = [this] { return (!ddcRefresh_ || ddcRefresh_->isSet()) && !ddc_->hasExchangeInProgress(); };
  const auto runEventsUntilQuiet = [&quiet] {
    QDeadlineTimer deadline(closingLimit);
    while (!quiet() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  runEventsUntilQuiet();
  ddc_->abandon();
  runEventsUntilQuiet();
  *alive_ = false;
  for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) it->destroy();
  // The display list follows the repository until the first change after it is told to stop:
  // one empty notice lets it end now.
  displayObservation_.cancel();
  env_.desk.postReconfiguration(0, 0);
  env_.desk.waitUntilIdle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}


bool AppComposition::isAlive(const std::weak_ptr<bool>& alive) {
  const auto flag = alive.lock();
  return flag && *flag;
}

// The brightness change hook: after every level change by the user or a command.
void AppComposition::onBrightnessChange(DisplayID display, Brightness level) {
  if (videoFilters_) videoFilters_->brightnessChanged();
  if (const auto extra = xdrBoost_->extraLevel(level.value(), display))
    hud_->show(HUDEvent::extraBrightness(display, *extra));
  else
    hud_->show(HUDEvent::brightness(display, level));
  brightnessSync_->userChanged(display, level, brightness_->levels(), brightness_->backends());
  std::string name;
  for (const auto& entry : displayList_->displays())
    if (entry.id() == display) name = entry.name();
  notifications_->brightnessChanged(name, repository_->hardwareKey(display), level.value());
}

// The brightness-key hook: deep dim, extra brightness, then a step, on the first candidate
// display that takes the key. A plain step is announced by the brightness change hook.
bool AppComposition::onBrightnessKey(const BrightnessKeyPress& press) {
  const auto outcome = brightnessKeys_->handle(press);
  if (!outcome) return false;
  if (outcome->hud) hud_->show(*outcome->hud);
  return true;
}

std::vector<DisplayID> AppComposition::candidatesUnderCursor() const {
  return MediaKeyTap::candidatesUnderCursor(env_.desk, env_.windows);
}

// The failure hook of links and hotkeys: a HUD message on the display under the pointer. (This
// Qt has no call that posts an announcement to assistive technologies, so none is made.)
void AppComposition::onCommandFailure(const std::string& text) {
  const auto candidates = candidatesUnderCursor();
  const auto display = candidates.empty() ? DisplayServer(env_.desk).mainDisplay() : candidates.front();
  hud_->show(HUDEvent::message(display, text));
}

void AppComposition::redimAfterReferenceMode() {
  std::erase_if(redims_, [](const PendingRedim& redim) { return *redim.done; });
  auto done = std::make_shared<bool>(false);
  auto timer = env_.clock.schedule(std::chrono::milliseconds(500), [this, done] {
    *done = true;
    // After the will-terminate work the tables are the system's own again: they stay so.
    if (closing_) return;
    step("reference mode: software dimming");
    compositeBrightness_->reapplySoftwareDimming(FanOutInputs::ids(displayList_->displays()));
  });
  redims_.push_back({std::move(timer), std::move(done)});
}

void AppComposition::displaysChanged(const std::vector<Display>& displays) {
  if (closing_) return;
  const auto ids = FanOutInputs::ids(displays);
  const auto isBacking = [this](DisplayID display) { return hiDPI_->isBacking(display); };
  const auto isVirtual = [this](DisplayID display) { return virtualDisplays_->isVirtual(display); };
  const auto hardwareKey = [this](DisplayID display) { return repository_->hardwareKey(display); };

  step("fan-out: HiDPI");
  hiDPI_->reconcile(displays, env_.clock.monotonicNow());
  if (studio_) {
    step("fan-out: studio");
    studio_->displaysChanged(displays);
  }
  if (pictureInPicture_) {
    step("fan-out: picture-in-picture");
    pictureInPicture_->displaysChanged(displays);
  }
  step("fan-out: colour adjustment");
  colorAdjust_->displaysChanged(ids);
  if (videoFilters_) {
    step("fan-out: video filters");
    videoFilters_->displaysChanged(ids);
  }
  step("fan-out: brightness sync sensors");
  brightnessSync_->refreshSensors();
  step("fan-out: software dimming");
  compositeBrightness_->reapplySoftwareDimming(ids);
  step("fan-out: online displays for the rules");
  const auto nonBacking = FanOutInputs::nonBacking(displays, isBacking);
  auto online = FanOutInputs::onlineDisplays(
      nonBacking, [this](const Display& display) { return displayList_->identity(display); },
      [this](DisplayID display) { return hiDPI_->backingDisplay(display); });
  step("fan-out: displays unsettled");
  presets_->displaysUnsettled();
  step("fan-out: sleep states");
  later([this, states = FanOutInputs::sleepStates(online, nonBacking)] {
    (void)handleEvent(this, AutomationEvent::displaysAsleep(states));
  });
  step("fan-out: refresh chain");
  // Until the chain has read the monitors again, commands for a monitor wait for its controls.
  monitorControls_->expectRefresh();
  startRefreshChain(displays, online);
  step("fan-out: protection");
  if (!studioIsActive()) protection_->displaysChanged();
  step("fan-out: restore");
  restore_->displaysChanged();
  step("fan-out: arrangement");
  arrangement_->reload();
  step("fan-out: rotation");
  rotation_->displaysChanged(ids);
  step("fan-out: signal format");
  signalFormat_->displaysChanged(ids, hardwareKey);
  step("fan-out: reference modes");
  referenceModes_->displaysChanged(ids);
  step("fan-out: blackout");
  blackout_->displaysChanged(ids);
  step("fan-out: notch hiding");
  notchHiding_->displaysChanged(displays);
  step("fan-out: connection");
  auto physical = arrangementService_->placements();
  std::erase_if(physical, [](const DisplayPlacement& placement) { return placement.isVirtual; });
  connection_->displaysChanged(physical);
  step("fan-out: HDR");
  hdr_->displaysChanged(ids, hardwareKey);
  step("fan-out: display information");
  displayInfo_->displaysChanged();
  step("fan-out: EDID overrides");
  edidOverride_->displaysChanged(FanOutInputs::externalIDs(displays), hardwareKey);
  step("fan-out: keep-awake");
  keepAwake_->displaysChanged(FanOutInputs::hasExternal(displays, isVirtual));
  step("fan-out: distributed notifications");
  notifications_->displaysChanged(FanOutInputs::announced(displays, isVirtual, hardwareKey));
  if (startup_) startup_->end();
}

void AppComposition::startRefreshChain(std::vector<Display> displays, std::vector<OnlineDisplay> online) {
  auto previous = std::move(ddcRefresh_);
  ddcRefresh_ = std::make_shared<SharedResult<bool>>();
  later([this, previous, done = ddcRefresh_, number = ++chains_, displays = std::move(displays),
         online = std::move(online)] { (void)refreshChain(this, previous, done, number, displays, online); },
        [done = ddcRefresh_] { done->set(true); });
}

// Whether a chain stops where it is: the composition root is quitting or gone.
bool AppComposition::stops(const std::weak_ptr<bool>& alive, const AppComposition* self) {
  return !isAlive(alive) || self->closing_;
}

QCoro::Task<> AppComposition::refreshChain(AppComposition* self, std::shared_ptr<SharedResult<bool>> previous,
                                           std::shared_ptr<SharedResult<bool>> done, int number,
                                           std::vector<Display> displays, std::vector<OnlineDisplay> online) {
  const std::weak_ptr<bool> alive = self->alive_;
  const auto prefix = "chain " + std::to_string(number) + ": ";
  if (previous) co_await previous->wait();
  if (!stops(alive, self)) {
    try {
      co_await refreshSteps(self, alive, prefix, std::move(displays), std::move(online));
    } catch (const std::exception& error) {
      if (isAlive(alive)) self->logger_.error("The display refresh failed: {}", error.what());
    }
    if (!stops(alive, self)) self->step(prefix + "ends");
    if (isAlive(alive) && self->startup_) {  // the first chain ends start-up's trace
      self->startup_->end();
      self->startup_->summary("the displays were first read");
      self->startup_ = nullptr;
    }
  }
  // The next chain, and a composition root winding down, wait for this.
  done->set(true);
}

QCoro::Task<> AppComposition::refreshSteps(AppComposition* self, std::weak_ptr<bool> alive, std::string prefix,
                                           std::vector<Display> displays, std::vector<OnlineDisplay> online) {
  const auto ids = FanOutInputs::ids(displays);
  self->step(prefix + "begins");
  co_await self->ddc_->invalidate();
  if (stops(alive, self)) co_return;
  self->step(prefix + "DDC brightness");
  co_await self->ddcBrightness_->refresh();
  if (stops(alive, self)) co_return;
  self->reportControllable(co_await self->ddc_->controllableDisplays());
  if (stops(alive, self)) co_return;
  self->step(prefix + "brightness backends");
  self->compositeBrightness_->reconfigure(ids);
  self->step(prefix + "extra brightness");
  self->xdrBoost_->refresh();
  self->step(prefix + "display brightness");
  for (const auto display : ids) self->brightness_->refresh(display);
  self->step(prefix + "commands ready");
  self->commands_->ready().open();
  self->step(prefix + "DDC controls");
  co_await self->ddcControls_->refresh();
  if (stops(alive, self)) co_return;
  self->step(prefix + "presets");
  co_await self->presets_->displaysChanged(std::move(online), self->displayList_->knownIdentities());
  if (stops(alive, self)) co_return;
  self->step(prefix + "monitor controls");
  co_await self->monitorControls_->refresh();
  if (stops(alive, self)) co_return;
  self->step(prefix + "light sensors");
  self->brightnessSync_->refreshSensors();
}

void AppComposition::reportControllable(const std::set<DisplayID>& controllable) {
  for (const auto display : controllable) {
    if (controllable_.contains(display)) continue;
    const auto level = ddcBrightness_->brightness(display);
    if (level)
      logger_.notice("Display {} joined the controllable displays; brightness over DDC/CI {}%", display,
                     static_cast<int>(level->value() * 100.0f + 0.5f));
    else
      logger_.notice("Display {} joined the controllable displays", display);
  }
  for (const auto display : controllable_)
    if (!controllable.contains(display)) logger_.notice("Display {} left the controllable displays", display);
  controllable_ = controllable;
}

void AppComposition::startMonitorResetChain(DisplayID display) {
  auto previous = std::move(ddcRefresh_);
  ddcRefresh_ = std::make_shared<SharedResult<bool>>();
  later([this, previous, done = ddcRefresh_, display] { (void)monitorResetChain(this, previous, done, display); },
        [done = ddcRefresh_] { done->set(true); });
}

QCoro::Task<> AppComposition::monitorResetChain(AppComposition* self, std::shared_ptr<SharedResult<bool>> previous,
                                                std::shared_ptr<SharedResult<bool>> done, DisplayID display) {
  const std::weak_ptr<bool> alive = self->alive_;
  if (previous) co_await previous->wait();
  try {
    if (!stops(alive, self)) co_await self->ddcBrightness_->refresh();
    if (!stops(alive, self)) self->brightness_->refresh(display);
    if (!stops(alive, self)) co_await self->ddcControls_->refresh();
  } catch (const std::exception& error) {
    if (isAlive(alive)) self->logger_.error("The refresh after a monitor reset failed: {}", error.what());
  }
  done->set(true);
}

QCoro::Task<> AppComposition::feedEvents(AppComposition* self, EventStream<AutomationEvent> events) {
  co_await self->enroll();
  while (true) {
    auto event = co_await events.next();
    if (self->closing_) continue;  // nothing new runs once quitting
    co_await handleEvent(self, std::move(event));
  }
}

QCoro::Task<ControlProtocol::Reply> AppComposition::httpReply(AppCommandExecutor* commands, HTTPControl::Route route) {
  if (route.isList()) co_return ControlProtocol::Reply{0, commands->listing()};
  co_return co_await commands->reply(*route.command());
}

QCoro::Task<> AppComposition::handleEvent(AppComposition* self, AutomationEvent event) {
  co_await self->presets_->handle(std::move(event));
}

// The extra-brightness model's reload now and after every change of its conditions, in a frame
// of our own, which ends with the composition root.
QCoro::Task<> AppComposition::observeExtraBrightness(AppComposition* self) {
  co_await self->enroll();
  auto changes = self->boost_->changes();
  self->xdrBoost_->refresh();
  while (true) {
    co_await changes.next();
    if (!self->closing_) self->xdrBoost_->refresh();
  }
}

// The key tap kept in line with the choice and the Accessibility permission (the media keys
// model's passes), in a frame of our own, which ends with the composition root.
QCoro::Task<> AppComposition::runMediaKeys(AppComposition* self) {
  co_await self->enroll();
  while (true) {
    if (!self->closing_) self->mediaKeys_->reconcile();
    co_await self->env_.clock.sleep(MediaKeysModel::passInterval);
  }
}

QCoro::Task<> AppComposition::observeDisplays(AppComposition* self, CancellationToken token) {
  // The saved virtual screens are there before the first display list is read.
  self->virtualScreens_->recreateAll();
  co_await self->displayList_->observe(std::move(token));
}

std::optional<std::function<QCoro::Task<>()>> AppComposition::quitWork() {
  if (!presets_->holdsBaseline()) return std::nullopt;
  return [presets = presets_.get()] { return presets->restoreBaselineBeforeQuit(); };
}

void AppComposition::willTerminate() {
  logger_.notice("Quitting: undoing what applies only while Tarnivox runs");
  // From here on nothing new starts, and no command runs.
  closing_ = true;
  commands_->close();
  blackout_->uncoverAll();
  widgetBridge_->appWillQuit();
  if (pictureInPicture_) pictureInPicture_->closeAll();
  // Unconfirmed changes go back; what was switched off or into HDR here comes back.
  rotation_->revert();
  signalFormat_->revert();
  connection_->reconnectAll();
  hdr_->turnOffForced();
  // An EDID change still waiting for its confirmation is undone.
  edidOverride_->revert();
  hdrProfiles_->displaysChanged(displayList_->displays(),
                                [this](DisplayID display) { return repository_->hardwareKey(display); });
  if (studio_) studio_->stop();
  commandLine_->stop();
  keepAwake_->displaysChanged(false);
  hiDPI_->tearDown();
  gamma_->restore();
}

}  // namespace tarnivox

namespace tarnivox {

// The address of the support page.
const QString AppComposition::donationURL = QStringLiteral("https://tarnivox.io/support");

ViewEnvironment AppComposition::controlPanelEnvironment() const {
  // In the order the control panel's views expect them.
  ViewEnvironment environment;
  environment.put(router_.get());
  environment.put(xdrBoost_.get());
  environment.put(virtualScreens_.get());
  environment.put(studio_.get());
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
  environment.put(desktopPictures_.get());
  return environment;
}

ViewEnvironment AppComposition::mainWindowEnvironment() const {
  ViewEnvironment environment;
  environment.put(displayList_.get());
  environment.put(modes_.get());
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
  environment.put(pictureInPicture_.get());
  environment.put(videoFilters_.get());
  environment.put(sidecar_.get());
  environment.put(desktopPictures_.get());
  // The clock of the pages' waits and the store of the settings the shell reads itself.
  environment.put(&env_.clock);
  environment.put(&env_.defaults);
  // Where the integrations page sends links: ours run as if another program had opened them.
  environment.put(commands_.get());
  return environment;
}

QWidget* AppComposition::controlPanelContent() {
  auto* screen = new ControlPanelScreen(*displayList_, *brightness_, *modes_, env_.defaults, urlOpener_.get(),
                                        donationURL, controlPanelEnvironment());
  screen->onQuit = [this] {
    if (onQuitRequest) onQuitRequest();
  };
  // The rows may take the main screen's height less the panel's other parts.
  screen->visibleFrame = [&windows = env_.windows]() -> std::optional<Rect> {
    const auto screens = windows.screens();
    if (screens.empty()) return std::nullopt;
    return screens.front().visibleFrame;
  };
  return screen;
}

QWidget* AppComposition::mainWindow() {
  std::function<void(const std::string&)> runLink;
  if (auto* commands = commands_.get()) runLink = [commands](const std::string& link) { commands->handle(link); };
  return new MainWindowScreen(*router_, *displayList_, *brightness_, *modes_, *arrangement_, *presets_, donationURL,
                              *dockPresence_, std::move(runLink), mainWindowEnvironment());
}

}  // namespace tarnivox
