#include "App/AppComposition.hpp"

#include "Entities/Services/ColorAdjust/ColorProfileService.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Display/ReferenceModeService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"

namespace tarnivox {

// The display configuration: virtual screens and HiDPI, protection and restore with the applied
// callback every configuration change runs, modes, the arrangement, rotation, the signal's format
// and reference modes.
void AppComposition::buildDisplayConfiguration() {
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;
  startupStep("virtual displays");
  // Our own virtual displays, told apart from the others.
  virtualScreens_ = std::make_unique<VirtualScreensModel>(*facilities_.virtualDisplays, defaults);
  hiDPI_ = std::make_unique<HiDPIModel>(*facilities_.virtualDisplays, *facilities_.displays, defaults, clock);

  startupStep("protection and restore");
  // Protection and restore, over the arrangement; protection has rotation and colour-profile
  // services of its own.
  protection_ = std::make_unique<ProtectionModel>(*facilities_.displays, *facilities_.arrangement,
                                                  facilities_.protectionRotation.get(), facilities_.protectionProfiles.get(),
                                                  defaults, clock, std::chrono::seconds(1), std::chrono::seconds(3));
  protection_->onProfileRestored = [colorProfile = colorProfile_.get()] { colorProfile->profileChanged(); };
  restore_ = std::make_unique<RestoreModel>(*facilities_.displays, *facilities_.arrangement, defaults, clock,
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
  *facilities_.profileChanged = [this] {
    if (!closing_ && !studioIsActive()) protection_->displaysChanged();
  };
  layoutAnchors_ = std::make_unique<LayoutAnchorModel>(*facilities_.arrangement, defaults);
  layoutAnchors_->isProtected = [protection = protection_.get()](DisplayID display) {
    return protection->isArrangementProtected(display);
  };
  layoutAnchors_->onApplied = applied_;

  startupStep("display and reference modes");

  // Display modes.
  modes_ = std::make_unique<DisplayModesModel>(*facilities_.displays, defaults);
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
  arrangement_ = std::make_unique<ArrangementModel>(*facilities_.arrangement, defaults, clock);
  arrangement_->onApplied = applied_;
  // The desk never shows a HiDPI backing: the panel stands where its backing lies.
  arrangement_->isBacking = [hiDPI = hiDPI_.get()](DisplayID display) { return hiDPI->isBacking(display); };

  // Rotation and the signal's colour format, each change confirmed or put back.
  rotation_ = std::make_unique<RotationModel>(*facilities_.rotation, clock);
  rotation_->onApplied = applied_;
  signalFormat_ = std::make_unique<SignalFormatModel>(*facilities_.signalFormat, clock);
  signalFormat_->onApplied = applied_;

  // Reference modes: a mode changes the panel's colours, and with them what software dimming
  // wrote, so the dimming is written again a little later.
  referenceModes_ = std::make_unique<ReferenceModeModel>(*facilities_.referenceModes);
  referenceModes_->onApplied = [this] { redimAfterReferenceMode(); };
}

}  // namespace tarnivox
