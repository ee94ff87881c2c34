#pragma once
// What the platform provides to the models: the display list and arrangement, DDC/CI and the
// brightness backends, gamma, the overlay windows, the sensors, the keyboard, the workspace, the
// virtual displays, the notices, power and the session. One function per world builds the whole
// bundle (SimulatedDeskFacilities for the simulated desk); the composition root owns it and
// builds the models over its members, never over what stands behind them.
//
// The members are listed in the order they are made; each is made after the members it is built
// on, and the bundle goes after every model (the composition root declares it first), in the
// reverse of that order.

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
class AudioOutputMatcher;
class AutomationEventSource;
class PowerSourceObserver;
class BlackoutWindows;
class BoostService;
class ColorProfileService;
class CompositeBrightnessService;
class DDCBrightnessService;
class DesktopPictures;
class DisplayProfileObserver;
class DistributedNotifier;
class DockService;
class GammaDimmingService;
class HotkeyRegistry;
class AbandonableDDCService;
class DisplayOverrideFiles;
class SleepPrevention;
class MediaKeySource;
class MonitorPanel;
class NotchCoverWindows;
class PictureInPictureService;
class StudioCompositor;
class VideoFilterService;
class WindowServer;

struct PlatformFacilities {
  PlatformFacilities();
  ~PlatformFacilities();
  PlatformFacilities(PlatformFacilities&&) noexcept;
  PlatformFacilities& operator=(PlatformFacilities&&) noexcept;

  // What the world made itself for the lent services below (screen capture and the windows over
  // it), when it made them; it goes after every other member.
  struct WorldParts {
    virtual ~WorldParts() = default;
  };
  std::unique_ptr<WorldParts> worldParts;

  // The windows the application and its overlays stand on, and the screens they cover. Not owned:
  // the world outlives the bundle.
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

  // The monitors' override files.
  std::unique_ptr<DisplayOverrideFiles> overrideFiles;
  // The display list.
  std::unique_ptr<DisplayRepository> displays;
  // Gives the display list the user's own names of the displays (by hardware key).
  std::function<void(std::function<std::optional<std::string>(const std::string&)>)> nameDisplays;
  // DDC/CI and the brightness backends: the monitors', gamma, the panels', and the one that
  // chooses among them per display.
  std::unique_ptr<AbandonableDDCService> ddc;
  std::unique_ptr<DDCBrightnessService> ddcBrightness;
  std::unique_ptr<GammaDimmingService> gamma;
  std::shared_ptr<SystemColorService> systemColor;
  std::unique_ptr<BrightnessService> panelBrightness;
  std::unique_ptr<CompositeBrightnessService> brightness;
  // Extra brightness, through the overlay windows and gamma.
  std::unique_ptr<XDRBoostService> overlayBoost;
  // The overlay's conditions as the world sees them (the session's sleep and lock), where the
  // world adds to them; the boost service stands on it, else on the overlay itself.
  std::unique_ptr<XDRBoostService> overlayConditions;
  std::unique_ptr<BoostService> boost;
  std::unique_ptr<ColorProfileService> colorProfiles;
  std::unique_ptr<AmbientLightSensor> ambientLight;
  // The notices other programs post and read.
  std::unique_ptr<DistributedNotifier> notices;
  // The brightness and volume keys: the X session's key grabs, else the desk's keyboard.
  std::unique_ptr<MediaKeySource> mediaKeys;
  std::unique_ptr<DesktopPictures> desktopPictures;
  std::unique_ptr<AudioOutputMatcher> audioOutput;
  std::unique_ptr<VirtualDisplayService> virtualDisplays;
  std::unique_ptr<DisplayArrangementService> arrangement;
  std::unique_ptr<MonitorPanel> monitorPanel;
  // Protection's own rotation and colour-profile services.
  std::unique_ptr<DisplayRotationService> protectionRotation;
  std::unique_ptr<ColorProfileService> protectionProfiles;
  // The system's display-profile notice; it runs `profileChanged` while that is set.
  std::shared_ptr<std::function<void()>> profileChanged;
  std::unique_ptr<DisplayProfileObserver> profileNotices;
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
  std::unique_ptr<BlackoutWindows> blackoutWindows;
  std::unique_ptr<NotchCoverWindows> notchCovers;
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
  std::unique_ptr<PowerSourceObserver> powerSource;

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

}  // namespace tarnivox
