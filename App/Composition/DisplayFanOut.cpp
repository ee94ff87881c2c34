/*
 * Reacts to a changed display list in two parts: a synchronous pass tells the feature models in a
 * fixed order, and a coroutine chain reads the monitors over DDC, suspending as it goes. Chains
 * are linked through ddcRefresh_: a new one takes the previous result, waits for it and later sets
 * its own, so refreshes after display changes and after monitor resets run one after another. The
 * composition root may close or go away while a chain is suspended, which is why chains consult
 * the weak alive flag and closing_.
 */
#include "App/AppComposition.hpp"

#include "App/FanOutInputs.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/DDC/AbandonableDDCService.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"

namespace tarnivox {

// The display-change fan-out and the refresh chains it starts: what runs after the composition
// root is built, each time the display list changes.

void AppComposition::redimAfterReferenceMode() {
  // A finished callback only sets its flag; its entry, timer included, is dropped here by the next
  // call. Calls do not replace each other: two calls 200 ms apart rewrite the dimming twice, at
  // 500 and 700 ms.
  std::erase_if(redims_, [](const PendingRedim& redim) { return *redim.done; });
  auto done = std::make_shared<bool>(false);
  auto timer = env_.clock.schedule(std::chrono::milliseconds(500), [this, done] {
    *done = true;
    // After the will-terminate work the tables are the system's own again: they stay so.
    if (closing_) return;
    step("reference mode: software dimming");
    facilities_.brightness->reapplySoftwareDimming(FanOutInputs::ids(displayList_->displays()));
  });
  redims_.push_back({std::move(timer), std::move(done)});
}

// Runs the whole pass in one go without suspending; whatever has to wait for a monitor belongs in
// the refresh chain.
void AppComposition::displaysChanged(const std::vector<Display>& displays) {
  if (closing_) return;
  const auto ids = FanOutInputs::ids(displays);
  const auto isBacking = [this](DisplayID display) { return hiDPI_->isBacking(display); };
  const auto isVirtual = [this](DisplayID display) { return facilities_.virtualDisplays->isVirtual(display); };
  const auto hardwareKey = [this](DisplayID display) { return facilities_.displays->hardwareKey(display); };

  step("fan-out: HiDPI");
  // HiDPI goes first because later steps ask it through isBacking and backingDisplay, and their
  // answers should fit the new list.
  hiDPI_->reconcile(displays, env_.clock.monotonicNow());
  // The studio is built only where the platform has a compositor and a dock, so the pointer may be
  // null here.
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
  // Repeated as the last step of the refresh chain, once the monitors have been read again.
  brightnessSync_->refreshSensors();
  step("fan-out: software dimming");
  facilities_.brightness->reapplySoftwareDimming(ids);
  step("fan-out: online displays for the rules");
  // HiDPI backings are left out, so the rules see the panel and not the virtual display behind it;
  // the panel's backing is looked up separately for its online entry.
  const auto nonBacking = FanOutInputs::nonBacking(displays, isBacking);
  auto online = FanOutInputs::onlineDisplays(
      nonBacking, [this](const Display& display) { return displayList_->identity(display); },
      [this](DisplayID display) { return hiDPI_->backingDisplay(display); });
  step("fan-out: displays unsettled");
  // The presets get the new online list only in refreshSteps, after the DDC controls have been
  // read.
  presets_->displaysUnsettled();
  step("fan-out: sleep states");
  // The states are worked out now and captured by value, so the deferred event describes this list
  // even if another change arrives before it runs.
  later([this, states = FanOutInputs::sleepStates(online, nonBacking)] {
    (void)handleEvent(this, AutomationEvent::displaysAsleep(states));
  });
  step("fan-out: refresh chain");
  // Until the chain has read the monitors again, commands for a monitor wait for its controls.
  monitorControls_->expectRefresh();
  startRefreshChain(displays, online);
  step("fan-out: protection");
  // Protection is skipped here while the studio is active, whereas restore and the layout anchors
  // are still called and hold back through their own isPaused hooks.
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
  // Read once for two users: connection gets a copy without the virtual displays, the layout
  // anchors get the full list. The copy has to be made before placements is moved away below.
  auto placements = facilities_.arrangement->placements();
  auto physical = placements;
  std::erase_if(physical, [](const DisplayPlacement& placement) { return placement.isVirtual; });
  connection_->displaysChanged(physical);
  step("fan-out: layout anchors");
  layoutAnchors_->displaysRead(std::move(placements));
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
  // Null once a refresh chain has closed the start-up trace, so later passes skip this.
  if (startup_) startup_->end();
}

// Moves the last result out of ddcRefresh_ and puts a fresh one in its place at once, before the
// chain starts. If changes 2 and 3 arrive while chain 1 is reading, chain 2 waits for 1 and chain
// 3 for 2. The second callback given to later releases the waiters without running the chain.
void AppComposition::startRefreshChain(std::vector<Display> displays, std::vector<OnlineDisplay> online) {
  auto previous = std::move(ddcRefresh_);
  ddcRefresh_ = std::make_shared<SharedResult<bool>>();
  later([this, previous, done = ddcRefresh_, number = ++chains_, displays = std::move(displays),
         online = std::move(online)] { (void)refreshChain(this, previous, done, number, displays, online); },
        [done = ddcRefresh_] { done->set(true); });
}

// Whether a chain stops where it is: the composition root is quitting or gone.
bool AppComposition::stops(const std::weak_ptr<bool>& alive, const AppComposition* self) {
  // The order matters: self may be dangling once the flag has expired, so closing_ is read only
  // after isAlive has said yes.
  return !isAlive(alive) || self->closing_;
}

// Static, with self as a plain pointer and the lists by value, because the coroutine can outlive
// both its caller and the composition root.
QCoro::Task<> AppComposition::refreshChain(AppComposition* self, std::shared_ptr<SharedResult<bool>> previous,
                                           std::shared_ptr<SharedResult<bool>> done, int number,
                                           std::vector<Display> displays, std::vector<OnlineDisplay> online) {
  // Copied before the first suspension; afterwards self could no longer be asked for it.
  const std::weak_ptr<bool> alive = self->alive_;
  const auto prefix = "chain " + std::to_string(number) + ": ";
  // The very first chain has no predecessor, so previous is null and it starts straight away.
  if (previous) co_await previous->wait();
  if (!stops(alive, self)) {
    try {
      co_await refreshSteps(self, alive, prefix, std::move(displays), std::move(online));
    } catch (const std::exception& error) {
      // Only the alive flag is asked here, so a failure while quitting is still logged. The
      // exception ends here, and the code below still releases the next chain.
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

// Goes from the DDC services to the models that read them: brightness over DDC, then the backends
// chosen for the displays, then each display's level. A stop simply returns to refreshChain, which
// sets the result. An exception skips the remaining steps of this pass.
QCoro::Task<> AppComposition::refreshSteps(AppComposition* self, std::weak_ptr<bool> alive, std::string prefix,
                                           std::vector<Display> displays, std::vector<OnlineDisplay> online) {
  const auto ids = FanOutInputs::ids(displays);
  self->step(prefix + "begins");
  co_await self->facilities_.ddc->invalidate();
  if (stops(alive, self)) co_return;
  self->step(prefix + "DDC brightness");
  co_await self->facilities_.ddcBrightness->refresh();
  if (stops(alive, self)) co_return;
  self->reportControllable(co_await self->facilities_.ddc->controllableDisplays());
  if (stops(alive, self)) co_return;
  self->step(prefix + "brightness backends");
  self->facilities_.brightness->reconfigure(ids);
  self->step(prefix + "extra brightness");
  self->xdrBoost_->refresh();
  self->step(prefix + "display brightness");
  for (const auto display : ids) self->brightness_->refresh(display);
  self->step(prefix + "commands ready");
  // Opened as soon as brightness has been read, ahead of the remaining DDC reads, so commands need
  // not wait for the whole chain. A pass that stops or fails earlier does not get here.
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

// Logs only the difference from the previous call: with {1, 2} before and {2, 3} now, 3 joined and
// 1 left. On the first call the remembered set is empty, so every display given counts as joined.
void AppComposition::reportControllable(const std::set<DisplayID>& controllable) {
  for (const auto display : controllable) {
    if (controllable_.contains(display)) continue;
    // Without a known level the display is announced without a percentage. Adding 0.5 before the
    // cast rounds to the nearest whole number: 0.756 gives 76.1 and is logged as 76%.
    const auto level = facilities_.ddcBrightness->brightness(display);
    if (level)
      logger_.notice("Display {} joined the controllable displays; brightness over DDC/CI {}%", display,
                     static_cast<int>(level->value() * 100.0f + 0.5f));
    else
      logger_.notice("Display {} joined the controllable displays", display);
  }
  for (const auto display : controllable_)
    if (!controllable.contains(display)) logger_.notice("Display {} left the controllable displays", display);
  // Replaced last, since both loops compare against the old set.
  controllable_ = controllable;
}

// Takes its place in the same queue as the display refreshes, so a reset never reads DDC alongside
// one of them. It does not advance chains_, which numbers only the traced chains.
void AppComposition::startMonitorResetChain(DisplayID display) {
  auto previous = std::move(ddcRefresh_);
  ddcRefresh_ = std::make_shared<SharedResult<bool>>();
  later([this, previous, done = ddcRefresh_, display] { (void)monitorResetChain(this, previous, done, display); },
        [done = ddcRefresh_] { done->set(true); });
}

// A shorter pass for one display: the DDC brightness service is refreshed first, so that the
// brightness model then reads the level after the reset, and the DDC controls follow.
QCoro::Task<> AppComposition::monitorResetChain(AppComposition* self, std::shared_ptr<SharedResult<bool>> previous,
                                                std::shared_ptr<SharedResult<bool>> done, DisplayID display) {
  const std::weak_ptr<bool> alive = self->alive_;
  if (previous) co_await previous->wait();
  try {
    // Each step has its own guard in place of an early return, so that a stop still reaches
    // done->set below and the next chain is not left waiting.
    if (!stops(alive, self)) co_await self->facilities_.ddcBrightness->refresh();
    if (!stops(alive, self)) self->brightness_->refresh(display);
    if (!stops(alive, self)) co_await self->ddcControls_->refresh();
  } catch (const std::exception& error) {
    if (isAlive(alive)) self->logger_.error("The refresh after a monitor reset failed: {}", error.what());
  }
  done->set(true);
}

}  // namespace tarnivox
