#include "App/AppComposition.hpp"

#include <algorithm>
#include <sys/utsname.h>

#include "Entities/Common/BuildVersion.hpp"
#include "App/FanOutInputs.hpp"
#include "Entities/Services/Brightness/BlackoutService.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayInfoService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/EDIDOverrideService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Services/Notch/NotchCoverService.hpp"
#include "Entities/Services/PictureInPicture/PictureInPictureService.hpp"
#include "Entities/Services/Studio/DockService.hpp"
#include "Entities/Services/Studio/StudioCompositor.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/MainWindow/UnavailableFeatures.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"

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

// What stands on the configuration: the studio, picture-in-picture, display groups, connection
// and HDR, display information and EDID overrides, blackout and notch hiding.
void AppComposition::buildDisplayFeatures() {
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;
  startupStep("studio");
  // The studio, over the compositor and the Dock. Its stop takes the configuration then in force
  // as the wanted one; auto-start triggers are named by the display list's known names.
  if (facilities_.studioCompositor && facilities_.dock) {
    studio_ = std::make_unique<StudioModel>(*facilities_.virtualDisplays, *facilities_.arrangement,
                                            *facilities_.displays, *facilities_.studioCompositor, *facilities_.dock,
                                            defaults, clock,
                                            std::chrono::milliseconds(500));
    studio_->onStopped = applied_;
    studio_->knownName = [list = displayList_.get()](const std::string& key) -> std::optional<std::string> {
      const auto& names = list->knownNames();
      const auto it = names.find(key);
      return it == names.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  }

  unavailableFeatures_ = std::make_unique<UnavailableFeatures>(
      UnavailableFeatures{QString::fromStdString(facilities_.screenCaptureUnavailable),
                          QString::fromStdString(facilities_.videoFiltersUnavailable)});

  // Picture-in-picture, over its windows; tablets as displays.
  if (facilities_.pictureInPicture)
    pictureInPicture_ = std::make_unique<PictureInPictureModel>(*facilities_.pictureInPicture, defaults);
  sidecar_ = std::make_unique<SidecarModel>(*facilities_.sidecar, clock);

  startupStep("display groups");
  // Display groups: what they link, and the text size they align. Every online display may be a
  // member but the HiDPI backings and the studio's tiles.
  displayGroups_ = std::make_unique<DisplayGroupsModel>(
      *facilities_.displays, defaults, [list = displayList_.get(), hiDPI = hiDPI_.get(), studio = studio_.get()] {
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
  connection_ = std::make_unique<ConnectionModel>(*facilities_.displayControl, defaults, clock);
  hdr_ = std::make_unique<HDRModel>(*facilities_.hdrModes, defaults);
  hdrProfiles_ = std::make_unique<HDRProfileModel>(*facilities_.hdrModes, *colorProfile_, defaults);
  // While the studio runs it owns the arrangement: restore and the anchors wait, and the displays
  // it turns off go through the connection model.
  restore_->isPaused = [this] { return studioIsActive(); };
  layoutAnchors_->isPaused = [this] { return studioIsActive(); };
  if (studio_) {
    studio_->turnOff = [this](const std::vector<Display>& displays) {
      for (const auto& display : displays)
        connection_->disconnect(display.id(), display.name(), facilities_.displays->hardwareKey(display.id()), true);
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
  displayInfo_ = std::make_unique<DisplayInfoModel>(*facilities_.displayInfo, *facilities_.displays, reportHost());
  // A link's colour mode is the signal's, as the signal-format model reads it.
  displayInfo_->colorMode = [format = signalFormat_.get()](DisplayID display) { return format->colorMode(display); };
  edidOverride_ = std::make_unique<EDIDOverrideModel>(*facilities_.edidOverrides, defaults, clock);

  startupStep("blackout");
  // Blackout.
  blackout_ = std::make_unique<BlackoutModel>(*facilities_.blackoutWindows, clock, std::chrono::seconds(1));

  startupStep("notch hiding");
  // Notch hiding.
  notchHiding_ = std::make_unique<NotchHidingModel>(*facilities_.notchCovers, defaults);
}

}  // namespace tarnivox
