#include "App/AppComposition.hpp"

#include <QPointer>

#include "App/FanOutInputs.hpp"
#include "Entities/Services/Brightness/AmbientLightSensor.hpp"
#include "Entities/Services/ColorAdjust/ColorProfileService.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/HUD/MediaKeySource.hpp"
#include "Entities/Services/Notifications/DistributedNotifier.hpp"
#include "Entities/Services/VideoFilter/VideoFilterService.hpp"
#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Features/Brightness/BrightnessKeyChain.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/Common/DesktopURLOpener.hpp"

namespace tarnivox {

// Brightness and colour: the models over DDC/CI, gamma and the panels' backlight, extra
// brightness, colour profiles, brightness sync, the notices and the video filters; their hooks;
// the brightness and volume keys.
void AppComposition::buildBrightnessAndColour() {
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;
  startupStep("DDC/CI and brightness");
  // DDC/CI and brightness.
  colorAdjust_ = std::make_unique<ColorAdjustModel>(*facilities_.gamma, *facilities_.displays, defaults, clock);
  deepDim_ = std::make_unique<DeepDimModel>(*facilities_.gamma, *facilities_.displays, defaults);
  systemColor_ = std::make_unique<SystemColorModel>(*facilities_.systemColor, clock);
  brightness_ = std::make_unique<BrightnessModel>(*facilities_.brightness, clock);

  xdrBoost_ = std::make_unique<XDRBoostModel>(*facilities_.boost, *facilities_.displays, defaults);
  // What a lift can add depends on how far gamma dims a display, whoever changed its level (the
  // brightness hook reads it again at once for the user's own changes). A level is published
  // before it is written, so the headrooms are read once the write is done.
  QObject::connect(brightness_.get(), &BrightnessModel::levelsChanged, xdrBoost_.get(), &XDRBoostModel::refresh,
                   Qt::QueuedConnection);

  colorProfile_ = std::make_unique<ColorProfileModel>(*facilities_.colorProfiles, clock);
  colorProfile_->onChange = [this] {
    facilities_.brightness->reapplySoftwareDimming(FanOutInputs::ids(displayList_->displays()));
  };

  brightnessSync_ = std::make_unique<BrightnessSyncModel>(
      *facilities_.displays, defaults, facilities_.ambientLight.get(),
      [list = displayList_.get()] { return list->displays(); }, clock);
  brightness_->syncTargets = [this](DisplayID display, Brightness level) {
    return brightnessSync_->targets(display, level, brightness_->backends());
  };

  notifications_ = std::make_unique<DistributedNotificationsModel>(*facilities_.notices, defaults);

  // Video filters, over the filter windows; the LUT folder lies beside the presets file.
  if (facilities_.videoFilters) {
    videoFilters_ = std::make_unique<VideoFilterModel>(
        *facilities_.videoFilters, *facilities_.displays,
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
  // A sensor that arrives or goes between display changes is listed at once.
  if (auto* sensor = facilities_.ambientLight.get()) {
    sensor->onSensorsChanged = [model = QPointer<BrightnessSyncModel>(brightnessSync_.get())] {
      if (model) model->refreshSensors();
    };
  }
  hud_->followModes([list = displayList_.get()] { return list->displays(); });
  QObject::connect(displayList_.get(), &DisplayListModel::displaysChanged, hud_.get(), &HUDModel::modesMayHaveChanged,
                   Qt::QueuedConnection);

  startupStep("media keys");
  // The brightness and volume keys.
  brightnessKeys_ = std::make_unique<BrightnessKeyChain>(*brightness_, *deepDim_, *xdrBoost_);
  mediaKeys_ = std::make_unique<MediaKeysModel>(*facilities_.mediaKeys, defaults, clock,
                                                [this](const BrightnessKeyPress& press) { return onBrightnessKey(press); });
  urlOpener_ = std::make_unique<DesktopURLOpener>();
}

}  // namespace tarnivox
