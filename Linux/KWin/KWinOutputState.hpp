#pragma once
// KWin's output devices as the compositor last described them (each device's events up to its
// `done`), and what follows from them without asking the compositor: the display list with the
// ids, identities and names the other worlds give the same monitors (Linux/Common/OutputIdentity
// over the EDID the device sends), the modes, and the requests of one output configuration that
// make one change.
//
// KWin scales a whole output: a mode at a scale shows `pixels / scale` points. The modes a display
// lists are the device's own at scale 1 and, for each, the same mode at the scales the display
// settings offer (and at the output's current scale), as HiDPI modes of fewer points; choosing one
// sets the device's mode and its scale in one configuration. A mode's id names the device's mode
// and the scale: (mode index + 1) * scaleSlots + scale index.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/SignalFormat/DisplayColorMode.hpp"
#include "Entities/SignalFormat/Underscan.hpp"
#include "Linux/Common/OutputIdentity.hpp"

namespace tarnivox {

struct KWinMode {
  std::int32_t width = 0;    // pixels
  std::int32_t height = 0;   // pixels
  std::int32_t refresh = 0;  // millihertz
  bool preferred = false;
  friend bool operator==(const KWinMode&, const KWinMode&) = default;
};

// The device's enumerations as the protocol numbers them.
namespace kwin {
inline constexpr std::uint32_t capabilityOverscan = 1;
inline constexpr std::uint32_t capabilityVrr = 2;
inline constexpr std::uint32_t capabilityRgbRange = 4;
inline constexpr std::uint32_t capabilityHighDynamicRange = 8;   // device version 3
inline constexpr std::uint32_t capabilityWideColorGamut = 16;    // device version 3
// The management version whose configuration switches HDR and the SDR brightness.
inline constexpr std::uint32_t hdrManagementVersion = 4;
// The device and management version that tell and set which output a device mirrors.
inline constexpr std::uint32_t mirrorVersion = 13;
enum class RgbRange : std::uint32_t { automatic = 0, full = 1, limited = 2 };
// The scales a mode is listed at, besides the output's current one.
inline constexpr double listedScales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Mode ids leave room for the listed scales and the current one.
inline constexpr std::int32_t scaleSlots = 8;
// Whole degrees of a transform (0–3; the flipped ones count as their turn), and back.
std::int64_t degreesOf(std::int32_t transform);
std::optional<std::int32_t> transformOf(std::int64_t degrees);
}  // namespace kwin

struct KWinOutputState {
  std::uint32_t global = 0;  // the device's name in the registry, which the requests name it by
  std::string name;          // the connector ("DP-1"); the model where the compositor gives none
  std::string make;
  std::string model;
  std::string serialNumber;
  std::string eisaId;
  std::vector<std::uint8_t> edid;
  std::string uuid;  // the compositor's own lasting name of the device
  // From device version 13: the uuid of the device it mirrors; empty for none.
  std::string replicationSource;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t physicalWidth = 0;   // millimetres
  std::int32_t physicalHeight = 0;  // millimetres
  std::int32_t transform = 0;
  double scale = 1;
  bool enabled = false;
  std::vector<KWinMode> modes;
  std::optional<std::size_t> currentMode;
  std::uint32_t capabilities = 0;
  std::uint32_t overscan = 0;  // percent
  std::uint32_t rgbRange = 0;
  // From device version 3: HDR on, the brightness of SDR content in it (nits; 0 where not told),
  // and the wide colour gamut on.
  bool highDynamicRange = false;
  std::uint32_t sdrBrightness = 0;
  bool wideColorGamut = false;
  // 1 for the main display, then 2, 3…; 0 where the compositor tells no order.
  std::uint32_t priority = 0;

  OutputIdentity identity() const { return outputIdentityOf(name, edid); }
  bool isBuiltIn() const { return isBuiltInPanel(name); }
  // The place and size on the desktop, in points (logical pixels), turned as it shows.
  Rect frame() const;

  friend bool operator==(const KWinOutputState&, const KWinOutputState&) = default;
};

// A mode the device offers at a scale.
struct KWinModeChoice {
  std::size_t mode = 0;
  double scale = 1;
  friend bool operator==(const KWinModeChoice&, const KWinModeChoice&) = default;
};

// The modes of a device as the display lists them (see above), and the current one.
std::vector<DisplayMode> kwinModes(const KWinOutputState& output);
std::optional<DisplayMode> kwinCurrentMode(const KWinOutputState& output);
// What a listed mode id stands for; nothing for an id the device does not list.
std::optional<KWinModeChoice> kwinModeChoice(const KWinOutputState& output, std::int32_t id);

// The displays of the enabled devices, in the compositor's order of priority (the main display
// first), else in the order the devices came.
struct KWinDisplayList {
  std::vector<const KWinOutputState*> online;
  std::map<std::uint32_t, DisplayID> ids;  // device global -> display id, every device

  // The main display: priority 1, else the one at the desktop's origin, else the first.
  const KWinOutputState* main() const;
  const KWinOutputState* output(DisplayID display) const;
};
KWinDisplayList kwinDisplayList(std::span<const KWinOutputState> outputs, DisplayIDs& ids);
// One display of the list; `customName` is the user's name for its hardware key, if any.
Display kwinDisplay(const KWinOutputState& output, DisplayID id, const std::optional<std::string>& customName);

// One request of an output configuration.
struct KWinRequest {
  enum class Kind {
    enable, mode, transform, position, scale, overscan, rgbRange, priority, primary, hdr, sdrBrightness,
    replicationSource
  };
  Kind kind = Kind::enable;
  std::uint32_t output = 0;  // the device's global
  std::int64_t value = 0;    // enabled, mode index, transform, x, overscan, range, priority, HDR, nits
  std::int32_t y = 0;        // position only
  double scale = 1;          // scale only
  std::string source;        // replication source only: the uuid of the device to mirror, "" for none

  static KWinRequest enable(std::uint32_t output, bool on) { return {Kind::enable, output, on ? 1 : 0}; }
  static KWinRequest mode(std::uint32_t output, std::size_t index) {
    return {Kind::mode, output, static_cast<std::int64_t>(index)};
  }
  static KWinRequest turn(std::uint32_t output, std::int32_t transform) { return {Kind::transform, output, transform}; }
  static KWinRequest position(std::uint32_t output, std::int32_t x, std::int32_t y) {
    return {Kind::position, output, x, y};
  }
  static KWinRequest scaled(std::uint32_t output, double scale) { return {Kind::scale, output, 0, 0, scale}; }
  static KWinRequest overscanOf(std::uint32_t output, std::uint32_t percent) { return {Kind::overscan, output, percent}; }
  static KWinRequest range(std::uint32_t output, kwin::RgbRange range) {
    return {Kind::rgbRange, output, static_cast<std::int64_t>(range)};
  }
  static KWinRequest priorityOf(std::uint32_t output, std::uint32_t priority) {
    return {Kind::priority, output, priority};
  }
  static KWinRequest primary(std::uint32_t output) { return {Kind::primary, output}; }
  static KWinRequest hdr(std::uint32_t output, bool on) { return {Kind::hdr, output, on ? 1 : 0}; }
  static KWinRequest sdrBrightnessOf(std::uint32_t output, std::uint32_t nits) {
    return {Kind::sdrBrightness, output, nits};
  }
  static KWinRequest replicate(std::uint32_t output, std::string source) {
    return {Kind::replicationSource, output, 0, 0, 1, std::move(source)};
  }

  friend bool operator==(const KWinRequest&, const KWinRequest&) = default;
};
using KWinConfiguration = std::vector<KWinRequest>;

// The configurations of one change each, built from the devices as they are now; nothing where
// the change asks for what the devices cannot give.
namespace kwin {
// A listed mode (its device mode and scale); nothing for an id the device does not list.
std::optional<KWinConfiguration> modeChange(const KWinOutputState& output, std::int32_t modeID);
// New places of some enabled devices (by global, in points on the desktop); the whole desktop
// then moves so that it starts at 0, 0 again. Only the devices whose place changes are named.
KWinConfiguration placeChange(std::span<const KWinOutputState> outputs, const std::map<std::uint32_t, Point>& places);
std::optional<KWinConfiguration> turnChange(const KWinOutputState& output, std::int64_t degrees);
// Turning a device on puts it back where it was, or right of the enabled ones where another
// stands there now. From configuration version 3 every device's priority goes with it, as KWin
// wants them (without them it keeps a device switched off in the order of the enabled ones): the
// enabled devices first, one switched on after them, one switched off among the rest.
KWinConfiguration enableChange(std::span<const KWinOutputState> outputs, std::uint32_t output, bool on,
                               std::uint32_t managementVersion);
// The main display: priority 1, the other enabled devices after it in their order, then the rest
// (configuration version 3), or the primary output (version 2); nothing below that.
std::optional<KWinConfiguration> mainChange(std::span<const KWinOutputState> outputs, std::uint32_t output,
                                            std::uint32_t managementVersion);

// The configuration with the desktop settled after it into one connected desktop, as on X11
// (Arrangement::settled): the main display keeps its place, the devices the change placed give
// way to those it left where they were, and the whole desktop then starts at 0, 0; a device that
// ends where it stood is not named for its place; a mirror takes no part. An empty change stays empty.
KWinConfiguration settledChange(std::span<const KWinOutputState> outputs, const KWinConfiguration& change);

// The signal: the RGB range as colour modes (8-bit RGB in standard dynamic range, full or
// limited) and overscan (0–100 %) as underscan, where the device says it can change them. KWin's
// automatic range shows as full, which is what it gives a computer's monitor.
DisplayColorMode rgbMode(RgbRange range);
std::vector<DisplayColorMode> colorModesOf(const KWinOutputState& output);
// Nothing where the range cannot be changed.
std::optional<DisplayColorMode> colorModeOf(const KWinOutputState& output);
std::optional<Underscan> underscanOf(const KWinOutputState& output);
// Nothing where the device cannot give it (no such capability, another format, not a number).
// `wasAutomatic`: the range was KWin's own choice before Tarnivox changed it; full then goes
// back to that choice, so that a change not kept leaves the setting as it found it.
std::optional<KWinConfiguration> colorModeChange(const KWinOutputState& output, const DisplayColorMode& mode,
                                                 bool wasAutomatic = false);
std::optional<KWinConfiguration> underscanChange(const KWinOutputState& output, double percent);

// HDR can be switched where the device says it has it and the bound management can carry the
// switch; it is on as the device last told.
bool hdrSwitchable(const KWinOutputState& output, std::uint32_t managementVersion);
bool hdrOn(const KWinOutputState& output);
// HDR on or off, with the SDR brightness the device has so that SDR content keeps its brightness
// in HDR (where the device told one); nothing where it cannot be switched.
std::optional<KWinConfiguration> hdrChange(const KWinOutputState& output, bool on, std::uint32_t managementVersion);

// The device `output` mirrors: the one whose uuid its replication source names; nothing where it
// mirrors none, or one not among `outputs`.
const KWinOutputState* mirrorSourceOf(std::span<const KWinOutputState> outputs, const KWinOutputState& output);
// The device `output` (by global) mirrors `master` (by global), or, without one, stops mirroring.
// Only where both the device and the management versions bound tell and set it (mirrorVersion);
// nothing for a device or master not among `outputs`, a master without a uuid, or the device itself.
// A device already as asked needs no request.
std::optional<KWinConfiguration> mirrorChange(std::span<const KWinOutputState> outputs, std::uint32_t output,
                                              std::optional<std::uint32_t> master, std::uint32_t deviceVersion,
                                              std::uint32_t managementVersion);
}  // namespace kwin

}  // namespace tarnivox
