#pragma once
// What the platform provides to the models, in two parts. A world (the simulated desk in
// SimulatedDeskFacilities, the Linux worlds in LinuxFacilities) fills `WorldFacilities`: the
// display list and arrangement, DDC/CI, the panel's brightness, gamma's tables, the overlay
// windows' extra brightness, the sensors, the keys, the workspace, the virtual displays, the
// notices, power and the session, each member an interface (or a function, a flag, a pointer to
// what the world keeps). `PlatformFacilities` then builds over them, once and alike for every
// world, the services the models use beside them: DDC/CI's brightness, gamma dimming, the
// brightness that chooses among the panel's, DDC/CI's and gamma's per display, extra brightness,
// the sound's display, the blackout windows and the notch covers. A new world gives only its
// facilities. The composition root owns the result and builds the models over its members, never
// over what stands behind them.
//
// The members are listed in the order they are made; each is made after the members it is built
// on, and the bundle goes after every model (the composition root declares it first), in the
// reverse of that order: the services first, then the world's facilities.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Display/Display.hpp"

namespace tarnivox {

class AmbientLightSensor;
class BrightnessService;
class DisplayArrangementService;
class DisplayConnectionService;
class DisplayInfoService;
class DisplayRepository;
class DisplayRotationService;
class EDIDOverrideService;
class HDRModeService;
class ReferenceModeService;
class SidecarService;
class SignalFormatService;
class SystemColorService;
class VirtualDisplayService;
class XDRBoostService;
class AudioOutputSource;
class AutomationEventSource;
class BlackoutService;
class Clock;
class ColorProfileService;
class CompositeBrightnessService;
class DDCBrightnessService;
class DefaultAudioOutput;
class DesktopPictures;
class DistributedNotifier;
class DockService;
class GammaDimmingService;
class GammaTables;
class HotkeyRegistry;
class AbandonableDDCService;
class DisplayOverrideFiles;
class PowerSource;
class SettingsStore;
class SleepPrevention;
class MediaKeySource;
class NotchCoverService;
class PictureInPictureService;
class StudioCompositor;
class VideoFilterService;
class WindowServer;

// What a world gives: interfaces, functions and flags, and pointers to what the world keeps.
struct WorldFacilities {
  WorldFacilities();
  ~WorldFacilities();
  WorldFacilities(WorldFacilities&&) noexcept;
  WorldFacilities& operator=(WorldFacilities&&) noexcept;

  // What the world made itself for the members below (screen capture and the windows over it,
  // the desk's display-panel bridge and profile notice); it goes after every other member.
  struct WorldParts {
    virtual ~WorldParts() = default;
  };
  std::unique_ptr<WorldParts> worldParts;

  // The windows the application and its overlays stand on, and the screens they cover: the
  // desk's window server in every world, on the display server's screens where there is one.
  // Not owned: the world outlives the bundle.
  WindowServer* windows = nullptr;
  // The studio's compositor and the Dock, the filter windows and the picture-in-picture windows,
  // where the world offers them (in `worldParts` or the world's own); without them those features
  // are not composed.
  StudioCompositor* studioCompositor = nullptr;
  DockService* dock = nullptr;
  VideoFilterService* videoFilters = nullptr;
  PictureInPictureService* pictureInPicture = nullptr;
  // Why the world offers none of those three, for the user ("Нужен захват экрана, которого нет в
  // этом сеансе"); empty where it offers them.
  std::string screenCaptureUnavailable;
  // Why the world offers screen capture but no filter windows (a capture that cannot leave them
  // out); empty where the filters are offered or screen capture is missing altogether.
  std::string videoFiltersUnavailable;

  // The monitors' override files.
  std::unique_ptr<DisplayOverrideFiles> overrideFiles;
  // The display list.
  std::unique_ptr<DisplayRepository> displays;
  // Gives the display list the user's own names of the displays (by hardware key).
  std::function<void(std::function<std::optional<std::string>(const std::string&)>)> nameDisplays;
  // DDC/CI to the monitors, the display server's gamma tables, the system's colour features over
  // them, and the built-in panel's brightness.
  std::unique_ptr<AbandonableDDCService> ddc;
  std::shared_ptr<GammaTables> gammaTables;
  std::shared_ptr<SystemColorService> systemColor;
  std::unique_ptr<BrightnessService> panelBrightness;
  // The displays that have no brightness at all, whatever their backends say (on the desk a
  // tablet used as a display, and our virtual displays but a user's virtual screen outside a
  // mirror set). Unset: none.
  std::function<bool(DisplayID)> withoutBrightness;
  // Extra brightness through the overlay windows: what each display can do above its white.
  std::unique_ptr<XDRBoostService> overlayBoost;
  // The overlay's conditions as the world sees them (the session's sleep and lock), where the
  // world adds to them; extra brightness stands on it, else on the overlay itself.
  std::unique_ptr<XDRBoostService> overlayConditions;
  // Whether the gamma tables end at the system's white (an X server's ramps do), so that a
  // gamma lift has room only on a display gamma dims below full.
  bool gammaEndsAtWhite = false;
  std::unique_ptr<ColorProfileService> colorProfiles;
  std::unique_ptr<AmbientLightSensor> ambientLight;
  // The notices other programs post and read.
  std::unique_ptr<DistributedNotifier> notices;
  // The brightness and volume keys: the X session's key grabs, else the desk's keyboard.
  std::unique_ptr<MediaKeySource> mediaKeys;
  std::unique_ptr<DesktopPictures> desktopPictures;
  // The system's default sound output, for the display that plays the sound.
  std::shared_ptr<const DefaultAudioOutput> soundOutput;
  std::unique_ptr<VirtualDisplayService> virtualDisplays;
  std::unique_ptr<DisplayArrangementService> arrangement;
  // Protection's own rotation and colour-profile services.
  std::unique_ptr<DisplayRotationService> protectionRotation;
  std::unique_ptr<ColorProfileService> protectionProfiles;
  // Run at the system's display-profile notice, where the world follows one, while it is set.
  std::shared_ptr<std::function<void()>> profileChanged;
  std::unique_ptr<DisplayRotationService> rotation;
  std::unique_ptr<SignalFormatService> signalFormat;
  std::unique_ptr<ReferenceModeService> referenceModes;
  std::unique_ptr<SidecarService> sidecar;
  // Software disconnect, and HDR (`hdrModes`, the same object or one the world keeps).
  std::unique_ptr<DisplayConnectionService> displayControl;
  HDRModeService* hdrModes = nullptr;
  // Hardware facts, and EDID overrides (`edidOverrides`, the same object or one the world keeps).
  std::unique_ptr<DisplayInfoService> displayInfo;
  EDIDOverrideService* edidOverrides = nullptr;
  // The workspace's application activations, for the rules, and whether the session lets the
  // frontmost application be known at all (a Wayland session does not).
  std::unique_ptr<AutomationEventSource> workspaceEvents;
  bool knowsFrontmostApplication = true;
  // The login session's sleep, wake, lock and other logins, where the world reports them apart
  // from the workspace (not owned: the world keeps it).
  AutomationEventSource* sessionEvents = nullptr;
  std::unique_ptr<HotkeyRegistry> hotkeys;
  // The session's sleep prevention.
  std::unique_ptr<SleepPrevention> sleepPrevention;
  // The power sources, for the rules.
  std::unique_ptr<PowerSource> powerSource;

  // The displays under the pointer, the one it is on first: where brightness keys and
  // display-less commands act.
  std::function<std::vector<DisplayID>()> displaysUnderPointer;
  // The main display.
  std::function<DisplayID()> mainDisplay;
  // Lets the display list's observation, told to stop, end now.
  std::function<void()> endObservation;
  // Why a display's monitor cannot be controlled, for the user; nothing when it can, or when the
  // world cannot say. Unset: never a reason.
  std::function<std::optional<std::string>(DisplayID)> uncontrollableReason;
  // Runs at quit after gamma dimming gave the displays their tables back: the world puts back
  // the tables it found at start. Unset: nothing to do.
  std::function<void()> restoreSystemGamma;
};

// A world's facilities and the services built over them.
struct PlatformFacilities : WorldFacilities {
  // Builds the services over `world`, which must give the display list, the windows, DDC/CI,
  // the gamma tables, the panel's brightness, the overlay's extra brightness and the sound output.
  PlatformFacilities(WorldFacilities world, Clock& clock, SettingsStore& defaults);
  ~PlatformFacilities();
  PlatformFacilities(PlatformFacilities&&) noexcept;
  PlatformFacilities& operator=(PlatformFacilities&&) noexcept;

  // DDC/CI's brightness (levels cached, refreshed after every display change), gamma dimming
  // (the overlay windows where a display takes no tables; its tables go back at quit), and the
  // brightness that chooses among the panel's, DDC/CI's and gamma's per display (told of every
  // display change). The composition root calls these three beyond their interfaces; the others
  // it takes by their interfaces.
  std::unique_ptr<DDCBrightnessService> ddcBrightness;
  std::unique_ptr<GammaDimmingService> gamma;
  std::unique_ptr<CompositeBrightnessService> brightness;
  // Extra brightness, through the overlay windows or a lift of a software-dimmed display's gamma.
  std::unique_ptr<XDRBoostService> boost;
  // The display that plays the sound, by the default output's name.
  std::unique_ptr<AudioOutputSource> audioOutput;
  // The blackout windows (blacking out gamma too) and the notch covers, on the windows' screens.
  std::unique_ptr<BlackoutService> blackoutWindows;
  std::unique_ptr<NotchCoverService> notchCovers;
};

}  // namespace tarnivox
