/*
 * Takes over the facilities a world has filled in, refuses a bundle that lacks a required one, and
 * builds the shared services over the rest. Brightness over DDC/CI and gamma dimming come first,
 * because the composite brightness service stands on both; extra brightness then asks that
 * composite and the gamma service which displays it may lift. The services refer to the facilities
 * and to one another, so the order of construction matters.
 */
#include "App/Composition/PlatformFacilities.hpp"

#include <stdexcept>
#include <string>

#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "Entities/Services/Brightness/AmbientLightSensor.hpp"
#include "Entities/Services/Brightness/BlackoutService.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/ColorAdjust/ColorProfileService.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayInfoService.hpp"
#include "Entities/Services/Display/DisplayOverrideFiles.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Display/ReferenceModeService.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Services/HUD/MediaKeySource.hpp"
#include "Entities/Services/Hotkey/HotkeyRegistry.hpp"
#include "Entities/Services/Notch/NotchCoverService.hpp"
#include "Entities/Services/Notifications/DistributedNotifier.hpp"
#include "Entities/Services/Power/PowerSource.hpp"
#include "Entities/Services/Power/SleepPrevention.hpp"
#include "Entities/Services/Preset/AutomationEventSource.hpp"
#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Platform/Audio/AudioOutputMatcher.hpp"
#include "Platform/Blackout/BlackoutWindows.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/DDC/AbandonableDDCService.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Platform/Notch/NotchCoverWindows.hpp"
#include "Platform/XDR/BoostService.hpp"

namespace tarnivox {

namespace {

// A world that leaves out what the services stand on is a fault of that world's code: say what.
void require(bool given, const char* what) {
  // `what` ends the sentence of the message, so it reads as a noun phrase; a check of several
  // members names the group, not the one that is unset.
  if (!given) throw std::logic_error(std::string("The world's facilities lack ") + what);
}

}  // namespace

// Destroying or moving a `unique_ptr` member may need its whole type, which the headers included
// above give.
WorldFacilities::WorldFacilities() = default;
WorldFacilities::~WorldFacilities() = default;
WorldFacilities::WorldFacilities(WorldFacilities&&) noexcept = default;
WorldFacilities& WorldFacilities::operator=(WorldFacilities&&) noexcept = default;

PlatformFacilities::PlatformFacilities(WorldFacilities world, Clock& clock, SettingsStore& defaults)
    : WorldFacilities(std::move(world)) {
  // These checks come before the first dereference below; the parameter is already moved from, so
  // the names here are the inherited members.
  require(displays && windows, "the display list or the windows");
  require(ddc && gammaTables && panelBrightness, "DDC/CI, the gamma tables or the panel's brightness");
  require(overlayBoost && soundOutput, "the overlay's extra brightness or the sound output");
  ddcBrightness = std::make_unique<DDCBrightnessService>(*ddc);
  gamma = std::make_unique<GammaDimmingService>(*displays, defaults, gammaTables, *windows);
  brightness = std::make_unique<CompositeBrightnessService>(*panelBrightness, *ddcBrightness, *gamma, *displays,
                                                            withoutBrightness);
  // A lift serves only a display whose brightness is driven in software; where the tables end at
  // the system's white, only one that gamma dims below full.
  boost = std::make_unique<BoostService>(
      overlayConditions ? *overlayConditions : *overlayBoost, *gamma,
      [router = brightness.get(), dimming = gamma.get(), endsAtWhite = gammaEndsAtWhite](DisplayID display) {
        // A display driven by any other backend is refused before its gamma level is asked for.
        if (router->backend(display) != BrightnessBackend::software) return false;
        if (!endsAtWhite) return true;
        const auto level = dimming->brightness(display);
        // With tables that end at white, a level of 0.6 leaves room for a lift, while 1.0 or no
        // level at all gives false.
        return level && level->value() < 1;
      });
  audioOutput = std::make_unique<AudioOutputMatcher>(soundOutput);
  blackoutWindows = std::make_unique<BlackoutWindows>(*windows, clock, gamma.get());
  notchCovers = std::make_unique<NotchCoverWindows>(*windows);
}

// The class's own members are destroyed before its `WorldFacilities` base, so a service held here
// goes before the world's facilities it refers to.
PlatformFacilities::~PlatformFacilities() = default;
// The boost's condition captures pointers to the services themselves and not `this`, so it still
// holds after the bundle moves.
PlatformFacilities::PlatformFacilities(PlatformFacilities&&) noexcept = default;
PlatformFacilities& PlatformFacilities::operator=(PlatformFacilities&&) noexcept = default;

}  // namespace tarnivox
