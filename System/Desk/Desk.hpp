#pragma once
// The simulated desk: every display, device and switch of the stand-in operating system, as
// plain values. A desk file describes one (docs/DESK.md); DeskState holds the live one.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "System/Capture/CaptureDesk.hpp"
#include "System/ColorSync/ColorSyncDesk.hpp"
#include "System/CoreBrightness/CoreBrightnessDesk.hpp"
#include "System/DDC/SimulatedMonitor.hpp"
#include "System/DisplayServices/PanelBrightness.hpp"
#include "System/Gamma/GammaRamp.hpp"
#include "System/HID/LightSensorDevice.hpp"
#include "System/IORegistry/RegistryFacts.hpp"
#include "System/Keyboard/KeyboardDesk.hpp"
#include "System/Power/PowerDesk.hpp"
#include "System/Screens/ExtendedRange.hpp"
#include "System/Session/SessionDesk.hpp"
#include "System/UniversalAccess/GrayscaleDesk.hpp"
#include "System/Screens/MenuBar.hpp"

namespace tarnivox {

struct Desk {
  // One mode of a display, as the display server lists it.
  struct Mode {
    std::int32_t id = 0;
    std::int64_t width = 0;  // points
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double refreshRate = 0;
    bool usable = true;
    // A low-resolution twin of a scaled mode: listed only when the caller asks for duplicates.
    bool lowResolutionTwin = false;
    friend bool operator==(const Mode&, const Mode&) = default;
  };

  // One signal colour mode of a link.
  struct ColorMode {
    std::uint32_t bitDepth = 8;
    std::uint32_t range = 1;
    std::uint32_t eotf = 0;
    std::uint32_t encoding = 0;
    friend bool operator==(const ColorMode&, const ColorMode&) = default;
  };

  struct Underscan {
    float minimum = 0;
    float maximum = 0;
    float value = 0;
    friend bool operator==(const Underscan&, const Underscan&) = default;
  };

  // A reference preset of the monitor panel facility.
  struct Preset {
    std::int64_t index = 0;
    std::optional<std::string> name;
    bool valid = true;
    bool refuses = false;              // the display refuses to make it active
    std::set<std::string> lacks;       // selectors the preset object does not answer
    friend bool operator==(const Preset&, const Preset&) = default;
  };

  // The camera housing: the widths of the menu-bar areas left and right of it, and the height
  // the screen keeps clear at its top (points).
  struct Notch {
    double leftAreaWidth = 0;
    double rightAreaWidth = 0;
    double safeAreaTop = 0;
    friend bool operator==(const Notch&, const Notch&) = default;
  };

  struct Display {
    DisplayID id = 0;
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    bool builtIn = false;
    bool main = false;
    Point origin;                          // top left in global points
    std::optional<Size> physicalSizeMM;    // 0 × 0 when the display reports none
    std::int32_t rotation = 0;             // degrees
    DisplayID mirrorOf = 0;                // 0: mirrors nothing
    bool asleep = false;
    bool enabled = true;                   // false after a software disconnect
    std::optional<std::string> screenName; // absent: never shown in the screen list
    std::optional<std::string> wallpaper;  // its screen's desktop picture (a file path)
    std::optional<Notch> notch;
    Bytes edid;
    bool hdrSupported = false;
    bool hdrEnabled = false;
    std::int32_t outputModeNumber = 0;     // the signal mode number; negative when none
    std::vector<ColorMode> colorModes;
    std::int32_t currentColorMode = -1;    // index into colorModes as the link reports it
    std::optional<Underscan> underscan;
    bool hasPresets = false;
    std::vector<Preset> presets;
    std::optional<std::int64_t> activePreset;
    bool canChangeOrientation = false;
    std::vector<Mode> modes;
    std::optional<std::int32_t> currentMode;  // mode id
    // Made while running (a virtual display, an iPad): kept when the desk file changes.
    bool madeAtRunTime = false;
    // The I/O registry's view of the display, and its DDC/CI monitor when it has one.
    RegistryFacts registry;
    std::optional<SimulatedMonitor> ddc;
    ExtendedRange edr;  // its screen's extended-dynamic-range headroom
    GammaRamp gamma;  // its gamma transfer tables
    std::optional<PanelBrightness> panel;  // the system's own brightness control

    // The current mode, when it is one of the listed ones.
    const Mode* current() const;
    // Bounds in global points: the origin and the current mode's size, turned with the rotation.
    Rect bounds() const;
    // The current mode leaves the camera housing outside the picture: a notched panel shows the
    // shorter mode of a pair that differs only by the strip beside the housing (a listed mode of
    // the same width and HiDPI flag is taller, the shorter height 93 to 98.5 % of the taller).
    bool hidesNotch() const;
    friend bool operator==(const Display&, const Display&) = default;
  };

  // An iPad that the Sidecar facility offers.
  struct SidecarDevice {
    std::optional<std::string> identifier;
    std::optional<std::string> name;
    std::set<std::string> lacks;  // "name" or "identifier" when the object does not answer it
    bool offered = true;
    bool connected = false;
    std::optional<std::int32_t> refuses;  // error code the facility answers a request with
    std::optional<DisplayID> displayID;   // the display it serves as while connected
    friend bool operator==(const SidecarDevice&, const SidecarDevice&) = default;
  };

  enum class AdministratorAnswer { approve, refuse };

  // The sound facility's default output device.
  struct AudioOutput {
    std::optional<std::string> name;  // absent: the name cannot be read
    std::uint32_t transport = 0;      // one of AudioTransport (System/Audio/AudioHardware.hpp)
    friend bool operator==(const AudioOutput&, const AudioOutput&) = default;
  };

  std::vector<Display> displays;
  std::vector<SidecarDevice> sidecarDevices;
  std::optional<AudioOutput> audioOutput;  // absent: no default output device
  // Run-time-resolved facilities that this desk lacks: framework names, function names,
  // class names and "Class.selector" entries.
  std::set<std::string> missing;
  AdministratorAnswer administrator = AdministratorAnswer::approve;
  bool refusesVirtualDisplays = false;       // the facility gives no display object
  bool refusesVirtualDisplaySettings = false;
  // Settings with the HiDPI flag also list the HiDPI modes of half the points (else plain only).
  bool virtualHiDPIModes = true;
  // An arrangement the system remembers for a set of displays and applies once that set is
  // online again: when a new virtual display makes `whenVirtualDisplays` of them live, `display`
  // mirrors the `mirrorsVirtual`-th live virtual display (from 1, in desk order) or switches
  // to the mode `mode`.
  struct RememberedArrangement {
    int whenVirtualDisplays = 0;
    DisplayID display = 0;
    std::optional<int> mirrorsVirtual;
    std::optional<std::int32_t> mode;
    friend bool operator==(const RememberedArrangement&, const RememberedArrangement&) = default;
  };
  std::vector<RememberedArrangement> rememberedArrangements;
  std::string overridesRoot;        // folder standing for the writable override folder
  std::string systemOverridesRoot;  // folder standing for the system's read-only copies
  // Completing a configuration leaves origins exactly as configured, instead of settling the
  // displays into one connected desktop with the main display at (0, 0).
  bool verbatimPlacement = false;
  // The system's colour features, colour profiles, power and login session.
  CoreBrightnessDesk coreBrightness;  // Night Shift and True Tone
  GrayscaleDesk grayscale;
  ColorSyncDesk colorSync;
  PowerDesk power;
  SessionDesk session;
  MenuBar menuBar;
  // The keyboard: Accessibility, the system's shortcuts, combinations other applications hold.
  KeyboardDesk keyboard;
  // Ambient-light sensors of the HID event system, and the lid (absent: no lid flag).
  std::vector<LightSensorDevice> lightSensors;
  std::optional<bool> lidClosed;
  // Screen-capture access, the other applications' windows and the system Dock.
  CaptureDesk capture;
  // Registrations for panel brightness notifications (made while running, never removed).
  std::vector<PanelBrightnessObserver> panelObservers;

  Display* display(DisplayID id);
  const Display* display(DisplayID id) const;
  // Connected and switched on: what the display server lists as online.
  bool isOnline(const Display& display) const;

  friend bool operator==(const Desk&, const Desk&) = default;
};

}  // namespace tarnivox
