/*
 * Builds the DDC/CI control models and wires them both ways: a volume key press goes from
 * `mediaKeys_` into `ddcControls_`, and a volume change that `ddcControls_` reports goes out to
 * the HUD.
 */
#include "App/AppComposition.hpp"

#include "Entities/HUD/HUDEvent.hpp"
#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Platform/DDC/AbandonableDDCService.hpp"

namespace tarnivox {

// Monitor control over DDC/CI: the controls, the volume keys and the controls by monitor.
void AppComposition::buildMonitorControl() {
  auto& defaults = env_.defaults;
  startupStep("monitor control");
  // Monitor control.
  ddcControls_ = std::make_unique<DDCControlsModel>(*facilities_.ddc, facilities_.audioOutput.get());
  // The raw pointer is taken here, so `hud_` has to be built before this step and outlive the
  // handler.
  ddcControls_->onVolumeChange = [hud = hud_.get()](DisplayID display, float volume, bool muted) {
    hud->show(HUDEvent::volume(display, volume, muted));
  };
  // `mediaKeys_` must exist by now; `displayList_` is read at each press, so the handler gets the
  // displays listed at that moment.
  mediaKeys_->onVolumePress = [this](const VolumeKeyPress& press) {
    return ddcControls_->handleVolumeKey(press, displayList_->displays());
  };
  monitorControls_ = std::make_unique<MonitorControlsModel>(
      *facilities_.ddc,
      [repository = facilities_.displays.get()](DisplayID display) { return repository->hardwareKey(display); },
      defaults);
}

}  // namespace tarnivox
