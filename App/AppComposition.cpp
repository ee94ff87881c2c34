#include "App/AppComposition.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "App/DockPresence.hpp"
#include "App/FloatingControlPanelWindow.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/Intents/AppDependencyManager.hpp"
#include "App/Intents/IntentsBusService.hpp"
#include "App/Intents/WidgetBridge.hpp"
#include "App/PresetExecutorAdapter.hpp"
#include "App/PresetModels.hpp"
#include "App/QtApplicationWindows.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Platform/Common/Relaunch.hpp"
#include "App/StartupTrace.hpp"
#include "App/StatusItemMenu.hpp"
#include "App/UpdateController.hpp"
#include "Entities/HUD/HUDEvent.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessKeyChain.hpp"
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
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Platform/Credentials/FileCredentialStore.hpp"
#include "Platform/DDC/AbandonableDDCService.hpp"
#include "Platform/HTTP/LoopbackHTTPServer.hpp"
#include "Platform/Log/LogFileRecorder.hpp"
#include "Platform/Log/OSLogStoreReader.hpp"
#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Presets/ShellCommandRunner.hpp"
#include "Platform/Settings/LocalSettingsFiles.hpp"
#include "Screens/HUD/NotchHUDPanel.hpp"
#include "Screens/MainWindow/Display/MonitorAccess.hpp"
#include "System/Updates/UpdateFramework.hpp"

namespace tarnivox {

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

AppComposition::AppComposition(AppEnvironment environment, PlatformFacilities facilities, StartupTrace* startup)
    : env_(std::move(environment)), startup_(startup), facilities_(std::move(facilities)) {
  // Each service before the model that holds it; the trace names the steps as they begin.
  buildAppServices();
  buildDisplays();
  buildBrightnessAndColour();
  buildMonitorControl();
  buildDisplayConfiguration();
  buildDisplayFeatures();
  buildPresetsAndCommands();
  buildCommandChannels();
  buildAutomation();
  buildWindowsAndPages();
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
  const auto quiet = [this] {
    return (!ddcRefresh_ || ddcRefresh_->isSet()) && !facilities_.ddc->hasExchangeInProgress();
  };
  const auto runEventsUntilQuiet = [&quiet] {
    QDeadlineTimer deadline(closingLimit);
    while (!quiet() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  runEventsUntilQuiet();
  facilities_.ddc->abandon();
  runEventsUntilQuiet();
  *alive_ = false;
  for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) it->destroy();
  // The display list follows the repository until the first change after it is told to stop:
  // one empty notice lets it end now.
  displayObservation_.cancel();
  facilities_.endObservation();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  // The facilities go after every model, and the notice's hook with the models it reaches.
  *facilities_.profileChanged = nullptr;
}

bool AppComposition::isAlive(const std::weak_ptr<bool>& alive) {
  const auto flag = alive.lock();
  return flag && *flag;
}

// The brightness change hook: after every level change by the user or a command. What follows
// from the level (video filters, a lift's headroom, the brightness sync's offset) is done at once;
// the HUD and the notifications come on a later turn.
void AppComposition::onBrightnessChange(DisplayID display, Brightness level) {
  if (videoFilters_) videoFilters_->brightnessChanged();
  // What a lift can add depends on how far gamma dims the display.
  xdrBoost_->refresh();
  brightnessSync_->userChanged(display, level, brightness_->levels(), brightness_->backends());
  const bool pending = unannouncedBrightness_.contains(display);
  unannouncedBrightness_.insert_or_assign(display, level);
  if (pending) return;
  later([this, display] {
    const auto found = unannouncedBrightness_.find(display);
    if (found == unannouncedBrightness_.end()) return;
    const Brightness newest = found->second;
    unannouncedBrightness_.erase(found);
    announceBrightness(display, newest);
  });
}

void AppComposition::announceBrightness(DisplayID display, Brightness level) {
  if (const auto extra = xdrBoost_->extraLevel(level.value(), display))
    hud_->show(HUDEvent::extraBrightness(display, *extra));
  else
    hud_->show(HUDEvent::brightness(display, level));
  std::string name;
  for (const auto& entry : displayList_->displays())
    if (entry.id() == display) name = entry.name();
  notifications_->brightnessChanged(name, facilities_.displays->hardwareKey(display), level.value());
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
  return facilities_.displaysUnderPointer();
}

// The failure hook of links and hotkeys: a HUD message on the display under the pointer. (This
// Qt has no call that posts an announcement to assistive technologies, so none is made.)
void AppComposition::onCommandFailure(const std::string& text) {
  const auto candidates = candidatesUnderCursor();
  const auto display = candidates.empty() ? facilities_.mainDisplay() : candidates.front();
  hud_->show(HUDEvent::message(display, text));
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
  auto changes = self->facilities_.boost->changes();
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

void AppComposition::serveWaitingCommands() {
  // After the start-up tasks queued by the constructor: the display list has its first reading.
  later([this] { socketServer_->serveWaiting(); });
}

void AppComposition::willTerminate() {
  logger_.notice("Quitting: undoing what applies only while Tarnivox runs");
  // From here on nothing new starts, and no command runs.
  closing_ = true;
  commands_->close();
  blackout_->uncoverAll();
  if (widgetBridge_) widgetBridge_->appWillQuit();
  if (pictureInPicture_) pictureInPicture_->closeAll();
  // Unconfirmed changes go back; what was switched off or into HDR here comes back.
  rotation_->revert();
  signalFormat_->revert();
  connection_->reconnectAll();
  hdr_->turnOffForced();
  // An EDID change still waiting for its confirmation is undone.
  edidOverride_->revert();
  hdrProfiles_->displaysChanged(displayList_->displays(),
                                [this](DisplayID display) { return facilities_.displays->hardwareKey(display); });
  if (studio_) studio_->stop();
  commandLine_->stop();
  keepAwake_->displaysChanged(false);
  hiDPI_->tearDown();
  facilities_.gamma->restore();
  // Last: the tables the displays had when the run began.
  if (facilities_.restoreSystemGamma) facilities_.restoreSystemGamma();
}

// The address of the support page.
const QString AppComposition::donationURL = QStringLiteral("https://tarnivox.io/support");

}  // namespace tarnivox
