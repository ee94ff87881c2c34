/*
 * Builds the preset and command layer over models and facilities that must already exist: the
 * startup steps making the display, brightness and studio models have to run before it. Presets
 * reach those models through small adapters gathered in one executor, and commands reach them
 * through a second executor, which is also where a pressed hotkey ends up. The pieces refer to
 * each other by plain references and pointers, so the order of creation matters. Along the way it
 * also sets the callback that decides what happens once a display change has settled.
 */
#include "App/AppComposition.hpp"

#include "App/Intents/AppCommandExecutor.hpp"
#include "App/PresetExecutorAdapter.hpp"
#include "App/PresetModels.hpp"
#include "App/QtApplicationWindows.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Hotkey/HotkeyRegistry.hpp"
#include "Entities/Services/Power/SleepPrevention.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Screens/MainWindow/Display/MonitorAccess.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Presets/ShellCommandRunner.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

// Presets and their executor, the command executor, the hotkeys and keep-awake.
void AppComposition::buildPresetsAndCommands() {
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;
  startupStep("presets and the command executor");
  // Presets.
  presetStore_ = std::make_unique<JSONPresetStore>(env_.presetsFile);
  // These adapters are built from dereferenced models, so hiDPI_, xdrBoost_, blackout_ and
  // referenceModes_ must be set by now. Only the studio may be absent.
  presetHiDPI_ = std::make_unique<PresetHiDPI>(*hiDPI_);
  presetExtraBrightness_ = std::make_unique<PresetExtraBrightness>(*xdrBoost_);
  presetBlackout_ = std::make_unique<PresetBlackout>(*blackout_);
  presetReferenceModes_ = std::make_unique<PresetReferenceModes>(*referenceModes_);
  if (studio_) presetStudio_ = std::make_unique<PresetStudio>(*studio_);
  // The executor gets the adapters as raw pointers, which the members above keep owning. Without a
  // studio presetStudio_ is not made, and the executor receives null for it.
  presetExecutor_ = std::make_unique<PresetExecutorAdapter>(
      PresetExecutorAdapter::Models{*facilities_.displays, *brightness_, presetHiDPI_.get(),
                                    presetExtraBrightness_.get(), presetBlackout_.get(), presetReferenceModes_.get(),
                                    presetStudio_.get()},
      applied_);
  shellRunner_ = std::make_unique<ShellCommandRunner>(clock);
  presets_ = std::make_unique<PresetsModel>(*presetStore_, *presetExecutor_, shellRunner_.get(), clock);
  // What follows a settled display change: anchors, HDR profiles, then the rules' held events.
  restore_->onSettled = [this] {
    // A display change can still settle during shutdown; returning here keeps the callback away
    // from the models then.
    if (closing_) return;
    layoutAnchors_->settled();
    hdrProfiles_->displaysChanged(displayList_->displays(),
                                  [this](DisplayID display) { return facilities_.displays->hardwareKey(display); });
    // Queued only after the anchors and HDR profiles have been told, with the studio's restore
    // started before the presets hear of the settled displays. Both results are dropped, so
    // nothing here waits for either.
    later([this] {
      if (studio_) (void)studio_->restoreSettled();
      (void)presets_->displaysSettled();
    });
  };

  router_ = std::make_unique<MainWindowRouter>();
  applicationWindows_ = std::make_unique<QtApplicationWindows>(*facilities_.windows);
  // The router and application windows have to be made first: router_.get() would otherwise pass a
  // null pointer that a later assignment could not correct.
  commands_ = std::make_unique<AppCommandExecutor>(
      AppCommandExecutor::Models{*displayList_, *facilities_.displays, *brightness_, *presets_, *monitorControls_,
                                 blackout_.get(), xdrBoost_.get(), hiDPI_.get(), modes_.get(), systemColor_.get(),
                                 connection_.get(), hdr_.get(), rotation_.get(), router_.get()},
      defaults, *applicationWindows_, clock);
  // A preset applied before the first display refresh has read the levels waits for them, as
  // commands do.
  presetExecutor_->waitFor(commands_->ready());
  // A function and not a list, so the displays are looked up under the pointer at the moment a
  // command asks.
  commands_->brightnessTargets = [this] { return candidatesUnderCursor(); };
  commands_->onFailure = [this](const std::string& text) { onCommandFailure(text); };
  // Copied and not moved, because MonitorAccess takes the same function below. A world may leave
  // it unset, which means there is never a reason.
  commands_->uncontrollableReason = facilities_.uncontrollableReason;
  monitorAccess_ = std::make_unique<MonitorAccess>(MonitorAccess{facilities_.uncontrollableReason});

  // The hotkey handler captures the command executor's raw pointer, so hotkeys must not fire once
  // commands_ is destroyed or replaced.
  startupStep("hotkeys");
  // Global hotkeys.
  hotkeys_ = std::make_unique<HotkeysModel>(*facilities_.hotkeys, defaults,
                                            [commands = commands_.get()](AppCommand command) { commands->handleHotkey(command); });

  // The closing lines of this step also connect commands to the studio. That function is set only
  // when a studio exists, and it too holds a raw pointer, so studio_ has to stay alive while
  // commands can ask for the covered display.
  startupStep("keep-awake");
  // Keep-awake.
  keepAwake_ = std::make_unique<KeepAwakeModel>(*facilities_.sleepPrevention, defaults);
  // Windows that commands open leave the display the studio covers.
  if (studio_) commands_->coveredDisplay = [studio = studio_.get()] { return studio->coveredDisplay(); };
}

}  // namespace tarnivox
