#pragma once
// The one place where the application's object graph is built. It receives the platform's
// facilities (PlatformFacilities, made for the world chosen at start) and builds one instance of
// every feature model over them in a fixed order, area by area (the builders in App/Composition/),
// connects them through the models' hooks, hands the command executor to every command channel,
// starts the long-running tasks and finally the log-file recorder. It completes with the
// display-change fan-out and its serial refresh chain, the quit work and the will-terminate work,
// and the content of the control panel and the main window.
//
// Runs on the main thread; nothing it starts runs before the constructor has returned, so the
// display list's first refresh already reaches the fan-out. Lives until the process ends.

#include <coroutine>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include "App/Composition/PlatformFacilities.hpp"
#include "App/StartupTrace.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Command/HTTPControl.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/HUD/BrightnessKeyPress.hpp"
#include "Entities/Preset/AutomationEvent.hpp"
#include "Entities/Services/Common/EventStream.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/Time/TaskSlot.hpp"
#include "Platform/DDC/SharedResult.hpp"

class QUrl;
class QWidget;

namespace tarnivox {

class KeepAwakeModel;
class LaunchAtLoginModel;
class LocalSettingsFiles;
class SettingsTransferModel;
class UpdateController;
class UpdateFramework;
class UpdatesModel;
class XDGAutostartLoginItem;
class AppCommandExecutor;
class AppDependencyManager;
struct FocusRelay;
class IntentsBusService;
class WidgetBridge;
class ArrangementModel;
class BlackoutModel;
class BrightnessKeyChain;
class BrightnessModel;
class BrightnessSyncModel;
class ConnectionModel;
class VirtualScreensModel;
class ColorAdjustModel;
class ColorProfileModel;
class CommandLineModel;
class ConsoleModel;
class DeepDimModel;
class DefaultResolutionModel;
class DDCControlsModel;
class DisplayGroupsModel;
class DisplayInfoModel;
class DisplayListModel;
class DisplayModesModel;
class DistributedNotificationsModel;
class DockPresence;
class FloatingControlPanelWindow;
class EDIDOverrideModel;
class FileCredentialStore;
class HDRModel;
class HDRProfileModel;
class HiDPIModel;
class HUDModel;
class NotchHUDPanel;
class HotkeysModel;
class HTTPInterfaceModel;
class JSONPresetStore;
class LayoutAnchorModel;
class LogFileRecorder;
class LoopbackHTTPServer;
class MainWindowRouter;
class MediaKeysModel;
class MonitorControlsModel;
struct MonitorAccess;
class NotchHidingModel;
class OSLogStoreReader;
class QtApplicationWindows;
class PresetBlackout;
class PresetExecutorAdapter;
class PresetExtraBrightness;
class PresetHiDPI;
class PresetReferenceModes;
class PresetsModel;
class ProtectionModel;
class ReferenceModeModel;
class RotationModel;
class RestoreModel;
class ShellCommandRunner;
class SignalFormatModel;
class StatusItemMenu;
class SystemColorModel;
class XDRBoostModel;
class VideoFilterModel;
class PictureInPictureModel;
class SidecarModel;
class StudioModel;
struct UnavailableFeatures;
class PresetStudio;
class UnixSocketCommandServer;
class URLOpener;
class Relaunch;
class WindowServer;

// What the composition root is built over besides the platform's facilities: the clock, the user
// defaults and the places of the application's files.
struct AppEnvironment {
  Clock& clock;
  SettingsStore& defaults;
  std::shared_ptr<const LogStore> log;
  std::filesystem::path controlSocket;  // ControlProtocol::socketURL
  std::filesystem::path home;           // the link to `tvx` goes to ".local/bin/tvx" in it
  std::filesystem::path toolURL;        // the `tvx` program
  std::filesystem::path logFile;
  std::filesystem::path credentials;
  QString presetsFile;
  // The login item's autostart entry and the program it starts.
  QString autostartEntry;
  QString executable;
  // The build's public key for updates (UpdateController::buildPublicKey()).
  QString updatePublicKey;
  // Shows a folder or a page to the user; nothing is shown while it is unset.
  std::function<void(const QUrl&)> openURL;
  // The widget snapshot's file (WidgetStore::fileLocation()); nothing is written while it is empty.
  std::filesystem::path widgetSnapshot;
  // Whether the automation actions are offered on the session bus under the application's name.
  bool offersAutomation = false;
  // The options the run started with, links left out: a relaunch passes them on.
  QStringList startOptions;
  // What was logged before the log file opened, written first into it (see LogFileRecorder).
  std::shared_ptr<LogStore> startLog;
};

class AppComposition {
 public:
  // Builds the models over `facilities`, which it owns from here on. `startup`, when given, gets
  // the steps of start-up up to the end of the first display refresh.
  AppComposition(AppEnvironment environment, PlatformFacilities facilities, StartupTrace* startup = nullptr);
  ~AppComposition();
  AppComposition(const AppComposition&) = delete;
  AppComposition& operator=(const AppComposition&) = delete;

  // The models the application entry reaches.
  AppCommandExecutor& commands() { return *commands_; }
  DisplayListModel& displayList() { return *displayList_; }
  BrightnessModel& brightness() { return *brightness_; }
  CommandLineModel& commandLine() { return *commandLine_; }
  MonitorControlsModel& monitorControls() { return *monitorControls_; }
  DisplayModesModel& modes() { return *modes_; }
  ReferenceModeModel& referenceModes() { return *referenceModes_; }
  NotchHidingModel& notchHiding() { return *notchHiding_; }
  HiDPIModel& hiDPI() { return *hiDPI_; }
  // Absent without a studio compositor and a Dock.
  StudioModel* studio() { return studio_.get(); }
  // Absent without their windows services.
  VideoFilterModel* videoFilters() { return videoFilters_.get(); }
  PictureInPictureModel* pictureInPicture() { return pictureInPicture_.get(); }
  SidecarModel& sidecar() { return *sidecar_; }
  MainWindowRouter& router() { return *router_; }
  PresetsModel& presets() { return *presets_; }
  HUDModel& hud() { return *hud_; }
  NotchHUDPanel& hudPanel() { return *hudPanel_; }
  MediaKeysModel& mediaKeys() { return *mediaKeys_; }
  HotkeysModel& hotkeys() { return *hotkeys_; }
  // The desk's keyboard, which the hotkeys and the key tap use unless an X11 session's own
  // key grabs take their place.
  // Opens addresses for the views (the Accessibility settings of the permission row).
  URLOpener& urlOpener() { return *urlOpener_; }
  KeepAwakeModel& keepAwake() { return *keepAwake_; }
  LaunchAtLoginModel& launchAtLogin() { return *launchAtLogin_; }
  SettingsTransferModel& settingsTransfer() { return *settingsTransfer_; }
  Relaunch& relaunch() { return *relaunch_; }
  // The automation actions and the widgets' end in the application.
  IntentsBusService& intents() { return *intentsBus_; }
  const AppDependencyManager& intentDependencies() const { return *intentDependencies_; }
  UpdatesModel& updates() { return *updates_; }
  RotationModel& rotation() { return *rotation_; }
  SignalFormatModel& signalFormat() { return *signalFormat_; }
  ConnectionModel& connection() { return *connection_; }
  HDRModel& hdr() { return *hdr_; }
  DockPresence& dockPresence() { return *dockPresence_; }
  StatusItemMenu& statusItemMenu() { return *statusItemMenu_; }
  FloatingControlPanelWindow& floatingControlPanel() { return *floatingPanel_; }
  QtApplicationWindows& applicationWindows() { return *applicationWindows_; }
  WindowServer& windowServer() { return *facilities_.windows; }
  ProtectionModel& protection() { return *protection_; }
  ArrangementModel& arrangement() { return *arrangement_; }
  RestoreModel& restore() { return *restore_; }
  LayoutAnchorModel& layoutAnchors() { return *layoutAnchors_; }
  DisplayInfoModel& displayInfo() { return *displayInfo_; }
  EDIDOverrideModel& edidOverride() { return *edidOverride_; }
  DefaultResolutionModel& defaultResolution() { return *defaultResolution_; }

  // Present exactly when the presets model holds a baseline: restores it before quitting.
  std::optional<std::function<QCoro::Task<>()>> quitWork();
  // Undoes everything the application applies to the displays only while it runs. Runs when
  // the application is about to quit (installed on QCoreApplication::aboutToQuit).
  void willTerminate();
  // Answers the commands sent to the control socket while the application started as soon as the
  // start-up tasks have read the displays, before the work start-up leaves for later turns of the
  // event loop.
  void serveWaitingCommands();

  static const QString donationURL;

  // The two root views, each a new view over the same models.
  QWidget* controlPanelContent();
  // The application's request to quit, which the control panel's "Выйти" makes (set by the delegate).
  std::function<void()> onQuitRequest;
  QWidget* mainWindow();
  // The models each root's views may look up.
  ViewEnvironment controlPanelEnvironment() const;
  ViewEnvironment mainWindowEnvironment() const;

  // The display-change fan-out: what the display list's change hook runs.
  void displaysChanged(const std::vector<Display>& displays);
  // The newest refresh chain; it ends after every chain started before it.
  std::shared_ptr<SharedResult<bool>> ddcRefresh() const { return ddcRefresh_; }

  // Observes the steps of the fan-out and of the refresh chains as they run ("fan-out: …",
  // "chain N: … begins/ends"); unset in the application.
  std::function<void(std::string_view step)> trace;

 private:
  void step(std::string_view name) {
    startupStep(name);
    if (trace) trace(name);
  }
  void startupStep(std::string_view name) {
    if (startup_) startup_->begin(name);
  }
  // Runs `work` on the main thread's event loop, or `skipped` when the composition root is
  // closing or gone by then.
  void later(std::function<void()> work, std::function<void()> skipped = nullptr) const;
  // Whether the studio is starting or running (never without a studio).
  bool studioIsActive() const;
  // A brightness the user set: announced (HUD, notifications) on a later turn of the event loop,
  // each display's newest level once, so that whoever asked for it (a command waiting for its
  // answer, a key) is done as soon as the level and what follows from it are written.
  void onBrightnessChange(DisplayID display, Brightness level);
  void announceBrightness(DisplayID display, Brightness level);
  bool onBrightnessKey(const BrightnessKeyPress& press);
  void onCommandFailure(const std::string& text);
  // The displays brightness keys and display-less brightness commands act on.
  std::vector<DisplayID> candidatesUnderCursor() const;
  void startRefreshChain(std::vector<Display> displays, std::vector<OnlineDisplay> online);
  void startMonitorResetChain(DisplayID display);
  // Dimming in software again a while after a reference mode changed the panel's colours.
  void redimAfterReferenceMode();
  static QCoro::Task<> refreshChain(AppComposition* self, std::shared_ptr<SharedResult<bool>> previous,
                                    std::shared_ptr<SharedResult<bool>> done, int number,
                                    std::vector<Display> displays, std::vector<OnlineDisplay> online);
  static QCoro::Task<> refreshSteps(AppComposition* self, std::weak_ptr<bool> alive, std::string prefix,
                                    std::vector<Display> displays, std::vector<OnlineDisplay> online);
  static bool stops(const std::weak_ptr<bool>& alive, const AppComposition* self);
  static QCoro::Task<> monitorResetChain(AppComposition* self, std::shared_ptr<SharedResult<bool>> previous,
                                         std::shared_ptr<SharedResult<bool>> done, DisplayID display);
  void reportControllable(const std::set<DisplayID>& controllable);
  // Long-running tasks: they end with the composition root.
  static QCoro::Task<> feedEvents(AppComposition* self, EventStream<AutomationEvent> events);
  static QCoro::Task<> observeDisplays(AppComposition* self, CancellationToken token);
  static bool isAlive(const std::weak_ptr<bool>& alive);
  static QCoro::Task<> observeExtraBrightness(AppComposition* self);
  static QCoro::Task<> runMediaKeys(AppComposition* self);
  static QCoro::Task<> handleEvent(AppComposition* self, AutomationEvent event);
  // The widgets' first snapshot: once the displays are loaded (or the commands stopped waiting for
  // them) and the window shown by then has drawn its first frame.
  static QCoro::Task<> publishWidgetsAfterFirstFrame(AppComposition* self, std::weak_ptr<bool> alive);
  void publishWidgetsAfterExpose();
  void publishFirstWidgets();
  static QCoro::Task<ControlProtocol::Reply> httpReply(AppCommandExecutor* commands, HTTPControl::Route route);
  struct Enroll;
  Enroll enroll();

  // The builders, by area, in the order the constructor runs them (App/Composition/).
  void buildAppServices();
  void buildDisplays();
  void buildBrightnessAndColour();
  void buildMonitorControl();
  void buildDisplayConfiguration();
  void buildDisplayFeatures();
  void buildPresetsAndCommands();
  void buildCommandChannels();
  void buildAutomation();
  void buildWindowsAndPages();

  AppEnvironment env_;
  Logger logger_{"App"};
  // Times the constructor's steps and those of the display changes up to the first chain's end.
  StartupTrace* startup_;
  // What the platform provides; it goes after every model below.
  PlatformFacilities facilities_;

  // Creation order.
  std::unique_ptr<XDGAutostartLoginItem> loginItem_;
  std::unique_ptr<LaunchAtLoginModel> launchAtLogin_;
  std::unique_ptr<UpdateFramework> updateFramework_;
  std::unique_ptr<UpdateController> updater_;
  std::unique_ptr<UpdatesModel> updates_;
  std::unique_ptr<DockPresence> dockPresence_;
  std::unique_ptr<DefaultResolutionModel> defaultResolution_;
  std::unique_ptr<LogFileRecorder> logFile_;
  std::unique_ptr<DisplayListModel> displayList_;
  std::unique_ptr<HUDModel> hud_;
  std::unique_ptr<ColorAdjustModel> colorAdjust_;
  std::unique_ptr<DeepDimModel> deepDim_;
  std::unique_ptr<SystemColorModel> systemColor_;
  std::unique_ptr<BrightnessModel> brightness_;
  std::unique_ptr<XDRBoostModel> xdrBoost_;
  std::unique_ptr<ColorProfileModel> colorProfile_;
  std::unique_ptr<BrightnessSyncModel> brightnessSync_;
  std::unique_ptr<DistributedNotificationsModel> notifications_;
  std::unique_ptr<VideoFilterModel> videoFilters_;
  std::unique_ptr<BrightnessKeyChain> brightnessKeys_;
  std::unique_ptr<MediaKeysModel> mediaKeys_;
  std::unique_ptr<URLOpener> urlOpener_;
  std::unique_ptr<DDCControlsModel> ddcControls_;
  std::unique_ptr<MonitorControlsModel> monitorControls_;
  std::unique_ptr<VirtualScreensModel> virtualScreens_;
  std::unique_ptr<HiDPIModel> hiDPI_;
  std::unique_ptr<ProtectionModel> protection_;
  std::unique_ptr<RestoreModel> restore_;
  // What every model that changes the display configuration runs after a change it made, so that
  // protection and restore take the change as the new state.
  std::function<void()> applied_;
  std::unique_ptr<LayoutAnchorModel> layoutAnchors_;
  std::unique_ptr<DisplayModesModel> modes_;
  std::unique_ptr<ArrangementModel> arrangement_;
  std::unique_ptr<RotationModel> rotation_;
  std::unique_ptr<SignalFormatModel> signalFormat_;
  std::unique_ptr<ReferenceModeModel> referenceModes_;
  std::unique_ptr<StudioModel> studio_;
  std::unique_ptr<PictureInPictureModel> pictureInPicture_;
  // Why the world offers no studio, filters or picture-in-picture, for the pages that say so.
  std::unique_ptr<UnavailableFeatures> unavailableFeatures_;
  std::unique_ptr<SidecarModel> sidecar_;
  std::unique_ptr<DisplayGroupsModel> displayGroups_;
  std::unique_ptr<ConnectionModel> connection_;
  std::unique_ptr<HDRModel> hdr_;
  std::unique_ptr<HDRProfileModel> hdrProfiles_;
  std::unique_ptr<DisplayInfoModel> displayInfo_;
  std::unique_ptr<EDIDOverrideModel> edidOverride_;
  std::unique_ptr<BlackoutModel> blackout_;
  std::unique_ptr<NotchHidingModel> notchHiding_;
  std::unique_ptr<JSONPresetStore> presetStore_;
  std::unique_ptr<PresetHiDPI> presetHiDPI_;
  std::unique_ptr<PresetExtraBrightness> presetExtraBrightness_;
  std::unique_ptr<PresetBlackout> presetBlackout_;
  std::unique_ptr<PresetReferenceModes> presetReferenceModes_;
  std::unique_ptr<PresetStudio> presetStudio_;
  std::unique_ptr<PresetExecutorAdapter> presetExecutor_;
  std::unique_ptr<ShellCommandRunner> shellRunner_;
  std::unique_ptr<PresetsModel> presets_;
  std::unique_ptr<MainWindowRouter> router_;
  std::unique_ptr<QtApplicationWindows> applicationWindows_;
  std::unique_ptr<AppCommandExecutor> commands_;
  // Why a monitor cannot be controlled, for the display page.
  std::unique_ptr<MonitorAccess> monitorAccess_;
  std::unique_ptr<HotkeysModel> hotkeys_;
  std::unique_ptr<UnixSocketCommandServer> socketServer_;
  std::unique_ptr<KeepAwakeModel> keepAwake_;
  std::unique_ptr<CommandLineModel> commandLine_;
  std::unique_ptr<FileCredentialStore> credentials_;
  std::unique_ptr<LoopbackHTTPServer> httpServer_;
  std::unique_ptr<HTTPInterfaceModel> httpInterface_;
  std::unique_ptr<OSLogStoreReader> logReader_;
  std::unique_ptr<ConsoleModel> console_;
  std::unique_ptr<LocalSettingsFiles> settingsFiles_;
  std::unique_ptr<SettingsTransferModel> settingsTransfer_;
  std::unique_ptr<Relaunch> relaunch_;
  std::unique_ptr<StatusItemMenu> statusItemMenu_;
  // Over a control panel of its own; goes before the models its content shows.
  std::unique_ptr<FloatingControlPanelWindow> floatingPanel_;
  std::unique_ptr<NotchHUDPanel> hudPanel_;
  // The automation surfaces: the actions and queries find the executor and the Focus relay here.
  std::unique_ptr<AppDependencyManager> intentDependencies_;
  std::unique_ptr<IntentsBusService> intentsBus_;
  std::unique_ptr<WidgetBridge> widgetBridge_;
  bool widgetsDue_ = false;  // the first snapshot is due; the bridge publishes it when it comes
  Timer widgetsDueLimit_;    // a window that never comes on screen holds it no longer
  std::unique_ptr<FocusRelay> focusRelay_;

  // How long the destructor lets the DDC/CI exchanges in progress run on, and then lets the
  // abandoned ones unwind.
  static constexpr int closingLimit = 5000;  // ms of real time
  bool closing_ = false;
  // The levels set since the last announcement, by display.
  std::map<DisplayID, Brightness> unannouncedBrightness_;
  TaskSlot displayObservation_;
  std::shared_ptr<SharedResult<bool>> ddcRefresh_;
  int chains_ = 0;
  std::set<DisplayID> controllable_;
  std::vector<std::coroutine_handle<>> loops_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The re-dimming waits after reference-mode switches; each one runs once. Dropped first.
  struct PendingRedim {
    Timer timer;
    std::shared_ptr<bool> done;
  };
  std::vector<PendingRedim> redims_;
};

}  // namespace tarnivox
