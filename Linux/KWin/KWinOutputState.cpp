/*
 * Derives displays, modes and change requests from a snapshot of KWin's outputs, and sends nothing
 * itself. The mode functions share one id scheme: `scalesOf` and `modeAt` make the ids and
 * `kwinModeChoice` takes them apart, so they must agree on the order of the scales. The change
 * functions return request lists in which an empty one means nothing needs doing, while `nullopt`,
 * where a function can return it, means the wish cannot be met. `settledChange` takes such a list
 * and replaces its positions with ones worked out for the whole desktop.
 */
#include "Linux/KWin/KWinOutputState.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Entities/Arrangement/DesktopSettling.hpp"

namespace tarnivox {

namespace kwin {

// The low two bits hold the quarter turns: transform 5, a flipped one, gives 5 & 3 = 1 and so 90
// degrees.
std::int64_t degreesOf(std::int32_t transform) { return std::int64_t(transform & 3) * 90; }

// Takes whole quarter turns from 0 to 270 only: 270 gives 3, while 45, 360 and -90 give nothing.
// The result is always an unflipped transform.
std::optional<std::int32_t> transformOf(std::int64_t degrees) {
  if (degrees < 0 || degrees % 90 != 0 || degrees >= 360) return std::nullopt;
  return static_cast<std::int32_t>(degrees / 90);
}

}  // namespace kwin

namespace {

// Rounds to the nearest whole point: 3840 pixels at 1.5 are 2560 points, 1920 at 1.75 are 1097.
std::int64_t pointsOf(std::int32_t pixels, double scale) { return std::llround(double(pixels) / scale); }

// The tolerance keeps a small rounding difference in a reported scale from listing that scale
// twice or causing a needless request.
bool sameScale(double a, double b) { return std::abs(a - b) < 1e-3; }

// The scales a mode is listed at: the usual ones, and the current one where it is none of them.
std::vector<double> scalesOf(const KWinOutputState& output) {
  // The position in this vector is the scale index inside mode ids, so the order matters. The
  // seven listed scales take 0 to 6 and an unlisted current scale takes 7, which fills the
  // `scaleSlots` of 8 exactly; one more listed scale would push that index to 8 and make its id
  // collide with the next mode's scale 1.
  std::vector<double> scales(std::begin(kwin::listedScales), std::end(kwin::listedScales));
  const bool listed = std::any_of(scales.begin(), scales.end(), [&](double s) { return sameScale(s, output.scale); });
  if (!listed && output.scale > 0) scales.push_back(output.scale);
  return scales;
}

DisplayMode modeAt(const KWinMode& mode, std::size_t index, std::size_t scaleIndex, double scale) {
  // Device mode 2 at scale index 2 (1.5) gets id (2 + 1) * 8 + 2 = 26. The + 1 keeps every id at 8
  // or above, so small numbers never name a mode.
  return {static_cast<std::int32_t>((index + 1) * kwin::scaleSlots + scaleIndex),
          pointsOf(mode.width, scale),
          pointsOf(mode.height, scale),
          mode.width,
          mode.height,
          mode.refresh / 1000.0,
          true};
}

}  // namespace

Rect KWinOutputState::frame() const {
  // Without a valid current mode the output keeps its place but has no size.
  if (!currentMode || *currentMode >= modes.size()) return Rect(x, y, 0, 0);
  const auto& mode = modes[*currentMode];
  const double width = double(pointsOf(mode.width, scale)), height = double(pointsOf(mode.height, scale));
  // Odd transforms are quarter turns to the side, flipped or not, so the sides swap: 3840 x 2160
  // at scale 1.5 with transform 1 covers 1440 x 2560 points.
  return transform % 2 == 0 ? Rect(x, y, width, height) : Rect(x, y, height, width);
}

std::vector<DisplayMode> kwinModes(const KWinOutputState& output) {
  std::vector<DisplayMode> out;
  const auto scales = scalesOf(output);
  // Entries come grouped by device mode, each starting with scale 1, which is always kept because
  // the skip below applies only from scale index 1 on.
  for (std::size_t index = 0; index < output.modes.size(); ++index)
    for (std::size_t s = 0; s < scales.size(); ++s) {
      auto mode = modeAt(output.modes[index], index, s, scales[s]);
      // A scale that leaves the same points is the same choice.
      if (s > 0 && mode.width == mode.pixelWidth) continue;
      out.push_back(mode);
    }
  return out;
}

std::optional<DisplayMode> kwinCurrentMode(const KWinOutputState& output) {
  if (!output.currentMode || *output.currentMode >= output.modes.size()) return std::nullopt;
  const auto scales = scalesOf(output);
  std::size_t s = 0;
  while (s < scales.size() && !sameScale(scales[s], output.scale)) ++s;
  // Reached when the output's scale is zero or negative, since `scalesOf` does not add such a
  // scale.
  if (s == scales.size()) return std::nullopt;
  auto mode = modeAt(output.modes[*output.currentMode], *output.currentMode, s, scales[s]);
  // Scale 1's mode stands for a scale that changes nothing.
  if (s > 0 && mode.width == mode.pixelWidth) mode.id = static_cast<std::int32_t>((*output.currentMode + 1) * kwin::scaleSlots);
  return mode;
}

std::optional<KWinModeChoice> kwinModeChoice(const KWinOutputState& output, std::int32_t id) {
  // Ids below 8 belong to no mode, and letting them through would make the index below negative
  // before its cast to an unsigned type.
  if (id < kwin::scaleSlots) return std::nullopt;
  // The reverse of `modeAt`: id 26 gives 26 / 8 - 1 = mode 2 and 26 % 8 = scale index 2, which is
  // 1.5.
  const auto index = static_cast<std::size_t>(id / kwin::scaleSlots - 1);
  const auto s = static_cast<std::size_t>(id % kwin::scaleSlots);
  const auto scales = scalesOf(output);
  // Scale index 7 exists only while the output's current scale is an unlisted one, so an id kept
  // from then can stop resolving after the scale changes.
  if (index >= output.modes.size() || s >= scales.size()) return std::nullopt;
  return KWinModeChoice{index, scales[s]};
}

const KWinOutputState* KWinDisplayList::main() const {
  if (online.empty()) return nullptr;
  for (const auto* output : online)
    if (output->priority == 1) return output;
  for (const auto* output : online)
    if (output->x == 0 && output->y == 0) return output;
  return online.front();
}

const KWinOutputState* KWinDisplayList::output(DisplayID display) const {
  // Only online outputs are searched; a disabled one has an entry in `ids` but still gives null
  // here.
  for (const auto* output : online)
    if (const auto id = ids.find(output->global); id != ids.end() && id->second == display) return output;
  return nullptr;
}

KWinDisplayList kwinDisplayList(std::span<const KWinOutputState> outputs, DisplayIDs& ids) {
  KWinDisplayList list;
  for (const auto& output : outputs) {
    // Ids are handed out for disabled outputs too, before the filter below, so `ids` covers every
    // device.
    list.ids.emplace(output.global, ids.idFor(output.name, output.edid));
    // The list points into `outputs`, so the caller must keep that storage alive and unmoved for
    // as long as it uses the list.
    if (output.enabled && output.currentMode) list.online.push_back(&output);
  }
  // Priority 0 (untold) goes after every told one, in the order the devices came.
  std::stable_sort(list.online.begin(), list.online.end(), [](const auto* a, const auto* b) {
    const auto rank = [](std::uint32_t p) { return p == 0 ? std::numeric_limits<std::uint32_t>::max() : p; };
    return rank(a->priority) < rank(b->priority);
  });
  return list;
}

Display kwinDisplay(const KWinOutputState& output, DisplayID id, const std::optional<std::string>& customName) {
  const auto who = output.identity();
  const bool builtIn = output.isBuiltIn();
  const std::string systemName = systemNameOf(who, output.name, builtIn);
  // The flag after the mode is true only when neither the user nor the monitor's identity supplied
  // a name.
  return Display(id, customName.value_or(systemName), builtIn, kwinCurrentMode(output), !customName && !who.name,
                 systemName, /*isSidecar=*/false, /*isAsleep=*/false);
}

namespace kwin {

namespace {

// The enabled devices but `left`, by priority (untold ones last, in the order they came).
std::vector<const KWinOutputState*> byPriority(std::span<const KWinOutputState> outputs, std::uint32_t left) {
  std::vector<const KWinOutputState*> order;
  for (const auto& output : outputs)
    if (output.enabled && output.global != left) order.push_back(&output);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    const auto rank = [](std::uint32_t p) { return p == 0 ? std::numeric_limits<std::uint32_t>::max() : p; };
    return rank(a->priority) < rank(b->priority);
  });
  return order;
}

// A priority for every device, as KWin wants them: `first` in this order, then the others in the
// order they came.
void numberAll(KWinConfiguration& change, std::span<const KWinOutputState> outputs,
               const std::vector<const KWinOutputState*>& first) {
  // Numbers run from 1 without gaps. For devices A, B, C and `first` holding C, A, the result is C
  // 1, A 2, B 3. Membership is tested by address, so the pointers in `first` must come from this
  // same `outputs`.
  std::uint32_t next = 1;
  for (const auto* output : first) change.push_back(KWinRequest::priorityOf(output->global, next++));
  for (const auto& output : outputs)
    if (std::find(first.begin(), first.end(), &output) == first.end())
      change.push_back(KWinRequest::priorityOf(output.global, next++));
}

}  // namespace

std::optional<KWinConfiguration> modeChange(const KWinOutputState& output, std::int32_t modeID) {
  const auto choice = kwinModeChoice(output, modeID);
  if (!choice) return std::nullopt;
  KWinConfiguration change;
  // An unset current mode compares unequal to any index, so the mode is then always requested.
  // Choosing the mode and scale already in use yields an empty configuration.
  if (output.currentMode != choice->mode) change.push_back(KWinRequest::mode(output.global, choice->mode));
  if (!sameScale(output.scale, choice->scale)) change.push_back(KWinRequest::scaled(output.global, choice->scale));
  return change;
}

KWinConfiguration placeChange(std::span<const KWinOutputState> outputs, const std::map<std::uint32_t, Point>& places) {
  // The first pass gathers the wanted place of each enabled output, moved or not, because the
  // shift back to 0, 0 needs the smallest x and y of them all.
  std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> wanted;
  std::int32_t left = std::numeric_limits<std::int32_t>::max(), top = left;
  for (const auto& output : outputs) {
    if (!output.enabled) continue;
    const auto place = places.find(output.global);
    const auto x = place == places.end() ? output.x : static_cast<std::int32_t>(std::lround(place->second.x));
    const auto y = place == places.end() ? output.y : static_cast<std::int32_t>(std::lround(place->second.y));
    wanted[output.global] = {x, y};
    left = std::min(left, x);
    top = std::min(top, y);
  }
  KWinConfiguration change;
  for (const auto& output : outputs) {
    const auto found = wanted.find(output.global);
    if (found == wanted.end()) continue;
    // With A at 0, 0 and B at 1920, 0, placing B at -1920, 0 makes `left` -1920: B ends at 0, 0
    // and A at 1920, 0, so both are named although only B was moved.
    const auto x = found->second.first - left, y = found->second.second - top;
    if (x != output.x || y != output.y) change.push_back(KWinRequest::position(output.global, x, y));
  }
  return change;
}

std::optional<KWinConfiguration> turnChange(const KWinOutputState& output, std::int64_t degrees) {
  const auto transform = transformOf(degrees);
  // An impossible angle gives nothing, whereas the turn the output already has gives an empty
  // configuration.
  if (!transform) return std::nullopt;
  if (*transform == output.transform) return KWinConfiguration{};
  return KWinConfiguration{KWinRequest::turn(output.global, *transform)};
}

KWinConfiguration enableChange(std::span<const KWinOutputState> outputs, std::uint32_t global, bool on,
                               std::uint32_t managementVersion) {
  const auto target = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) { return o.global == global; });
  // An unknown device and one already in the wanted state both need no request.
  if (target == outputs.end() || target->enabled == on) return {};
  KWinConfiguration change{KWinRequest::enable(global, on)};
  if (managementVersion >= 3) {
    // `byPriority` leaves the target out. Switched on, it is appended as the last enabled output;
    // switched off, it stays out of `order` and `numberAll` numbers it among the remaining
    // devices.
    auto order = byPriority(outputs, global);
    if (on) order.push_back(&*target);
    numberAll(change, outputs, order);
  }
  if (!on) return change;
  // Back where it was unless another display stands there now; then right of the others.
  auto frame = target->frame();
  // Becomes the right edge of the enabled outputs: with one covering 0 to 1920 and the target's
  // old place inside it, the target goes to 1920, 0.
  double right = 0;
  bool overlaps = false;
  for (const auto& output : outputs) {
    if (!output.enabled || output.global == global) continue;
    const auto other = output.frame();
    right = std::max(right, other.origin.x + other.size.width);
    overlaps = overlaps || other.intersects(frame);
  }
  if (overlaps) change.push_back(KWinRequest::position(global, static_cast<std::int32_t>(right), 0));
  return change;
}

std::optional<KWinConfiguration> mainChange(std::span<const KWinOutputState> outputs, std::uint32_t global,
                                            std::uint32_t managementVersion) {
  if (managementVersion < 2) return std::nullopt;
  // Management version 2 gets the single primary request; from version 3 on the main display is
  // expressed through priorities instead.
  if (managementVersion == 2) return KWinConfiguration{KWinRequest::primary(global)};
  const auto target = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) { return o.global == global; });
  if (target == outputs.end()) return std::nullopt;
  auto order = byPriority(outputs, global);
  // `byPriority` was told to skip the target, so putting it in front gives it priority 1 without
  // listing it twice.
  order.insert(order.begin(), &*target);
  KWinConfiguration change;
  numberAll(change, outputs, order);
  return change;
}

KWinConfiguration settledChange(std::span<const KWinOutputState> outputs, const KWinConfiguration& change) {
  // Nothing asked is nothing sent, however the desktop stands.
  if (change.empty()) return change;
  // The devices as the change leaves them.
  std::vector<KWinOutputState> after(outputs.begin(), outputs.end());
  std::set<std::uint32_t> placed;
  for (const auto& request : change)
    for (auto& output : after) {
      if (output.global != request.output) continue;
      switch (request.kind) {
        case KWinRequest::Kind::enable: output.enabled = request.value != 0; break;
        // The new mode, scale and transform have to be in the copy before `frame` is called, as
        // they decide the size that the neighbours must fit around.
        case KWinRequest::Kind::mode: output.currentMode = static_cast<std::size_t>(request.value); break;
        case KWinRequest::Kind::transform: output.transform = static_cast<std::int32_t>(request.value); break;
        case KWinRequest::Kind::scale: output.scale = request.scale; break;
        case KWinRequest::Kind::priority: output.priority = static_cast<std::uint32_t>(request.value); break;
        case KWinRequest::Kind::position:
          // A position request carries x in `value` and y in a field of its own.
          output.x = static_cast<std::int32_t>(request.value);
          output.y = request.y;
          placed.insert(output.global);
          break;
        case KWinRequest::Kind::replicationSource: output.replicationSource = request.source; break;
        default: break;
      }
    }
  std::vector<Arrangement::SettlingDisplay> displays;
  const KWinOutputState* main = nullptr;
  for (const auto& output : after) {
    // A mirror shows its source's picture and takes no place of its own in the desktop.
    if (!output.enabled || !output.currentMode || !output.replicationSource.empty()) continue;
    displays.push_back({output.global, output.frame(), placed.contains(output.global)});
    // The main display is the one with the lowest told priority after the change, so a change that
    // renumbers the outputs also moves the anchor. If none tells a priority, the first display of
    // the list takes that part below.
    if (output.priority != 0 && (!main || output.priority < main->priority)) main = &output;
  }
  // With no display left to arrange, the change goes out as it was asked.
  if (displays.empty()) return change;
  const auto origins = Arrangement::settled(displays, main ? main->global : displays.front().id);
  // The settled origins may start anywhere, so the smallest x and y are found first and subtracted
  // from every place, which makes the desktop start at 0, 0.
  double left = std::numeric_limits<double>::max(), top = left;
  for (const auto& [global, origin] : origins) {
    left = std::min(left, origin.x);
    top = std::min(top, origin.y);
  }
  // The change without its places, then every device whose place differs from where it stood.
  KWinConfiguration settled;
  // The asked positions already went into `displays`; keeping them as well would name a device
  // twice with different places.
  for (const auto& request : change)
    if (request.kind != KWinRequest::Kind::position) settled.push_back(request);
  for (const auto& output : outputs) {
    const auto origin = origins.find(output.global);
    // A disabled or mirroring output took no part in the settling and gets no position.
    if (origin == origins.end()) continue;
    const auto x = static_cast<std::int32_t>(std::lround(origin->second.x - left));
    const auto y = static_cast<std::int32_t>(std::lround(origin->second.y - top));
    // Compared with the place before the change, not the one asked for: an output that is pushed
    // back to where it stood needs no request.
    if (x != output.x || y != output.y) settled.push_back(KWinRequest::position(output.global, x, y));
  }
  return settled;
}

// `colorModeChange` finds a mode by equality with these values, so the offered and the current
// modes must all be built here.
DisplayColorMode rgbMode(RgbRange range) { return {8, range == RgbRange::full ? 1u : 2u, 0, 0}; }

std::vector<DisplayColorMode> colorModesOf(const KWinOutputState& output) {
  if (!(output.capabilities & capabilityRgbRange)) return {};
  return {rgbMode(RgbRange::full), rgbMode(RgbRange::limited)};
}

std::optional<DisplayColorMode> colorModeOf(const KWinOutputState& output) {
  if (!(output.capabilities & capabilityRgbRange)) return std::nullopt;
  // Any value other than limited reads as full, automatic included.
  return rgbMode(output.rgbRange == std::uint32_t(RgbRange::limited) ? RgbRange::limited : RgbRange::full);
}

std::optional<Underscan> underscanOf(const KWinOutputState& output) {
  if (!(output.capabilities & capabilityOverscan)) return std::nullopt;
  // A reported overscan above 100 is shown as 100, to stay within the range given beside it.
  return Underscan{double(std::min<std::uint32_t>(output.overscan, 100)), {0, 100}};
}

std::optional<KWinConfiguration> colorModeChange(const KWinOutputState& output, const DisplayColorMode& mode,
                                                 bool wasAutomatic) {
  const auto modes = colorModesOf(output);
  // Without the RGB range capability the list is empty, so every mode is turned away here.
  if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return std::nullopt;
  // Asking for full on an output now limited sends automatic when `wasAutomatic` is set, and full
  // otherwise.
  const auto range = !mode.isFullRange() ? RgbRange::limited : wasAutomatic ? RgbRange::automatic : RgbRange::full;
  // Full is what automatic shows: asking for it there changes nothing.
  if (range == RgbRange::full && output.rgbRange == std::uint32_t(RgbRange::automatic)) return KWinConfiguration{};
  if (output.rgbRange == std::uint32_t(range)) return KWinConfiguration{};
  return KWinConfiguration{KWinRequest::range(output.global, range)};
}

std::optional<KWinConfiguration> underscanChange(const KWinOutputState& output, double percent) {
  // NaN is turned away before the clamp, which would pass it on to `lround`.
  if (!underscanOf(output) || std::isnan(percent)) return std::nullopt;
  // 12.6 becomes 13 and 140 becomes 100, so an out-of-range wish is limited, not refused.
  const auto value = static_cast<std::uint32_t>(std::lround(std::clamp(percent, 0.0, 100.0)));
  if (value == output.overscan) return KWinConfiguration{};
  return KWinConfiguration{KWinRequest::overscanOf(output.global, value)};
}

bool hdrSwitchable(const KWinOutputState& output, std::uint32_t managementVersion) {
  return (output.capabilities & capabilityHighDynamicRange) && managementVersion >= hdrManagementVersion;
}

bool hdrOn(const KWinOutputState& output) {
  // The reported flag counts only together with the capability.
  return (output.capabilities & capabilityHighDynamicRange) && output.highDynamicRange;
}

std::optional<KWinConfiguration> hdrChange(const KWinOutputState& output, bool on, std::uint32_t managementVersion) {
  if (!hdrSwitchable(output, managementVersion)) return std::nullopt;
  if (output.highDynamicRange == on) return KWinConfiguration{};
  KWinConfiguration change{KWinRequest::hdr(output.global, on)};
  // Zero means the device told no brightness, so it is not sent as a value. Switching HDR off
  // sends the switch alone.
  if (on && output.sdrBrightness != 0) change.push_back(KWinRequest::sdrBrightnessOf(output.global, output.sdrBrightness));
  return change;
}

const KWinOutputState* mirrorSourceOf(std::span<const KWinOutputState> outputs, const KWinOutputState& output) {
  // Without this return an empty source would match any other output whose uuid is empty.
  if (output.replicationSource.empty()) return nullptr;
  for (const auto& each : outputs)
    if (each.uuid == output.replicationSource && each.global != output.global) return &each;
  return nullptr;
}

std::optional<KWinConfiguration> mirrorChange(std::span<const KWinOutputState> outputs, std::uint32_t output,
                                              std::optional<std::uint32_t> master, std::uint32_t deviceVersion,
                                              std::uint32_t managementVersion) {
  const auto find = [&](std::uint32_t global) -> const KWinOutputState* {
    for (const auto& each : outputs)
      if (each.global == global) return &each;
    return nullptr;
  };
  const auto* device = find(output);
  if (!device || deviceVersion < mirrorVersion || managementVersion < mirrorVersion) return std::nullopt;
  std::string source;
  if (master) {
    const auto* shown = find(*master);
    // Both pointers come from `find` over the same span, so equal addresses mean the device was
    // asked to mirror itself. A master without a uuid must be refused, because an empty source is
    // the request to stop mirroring.
    if (!shown || shown == device || shown->uuid.empty()) return std::nullopt;
    source = shown->uuid;
  }
  // With no master `source` is still empty, so a device that mirrors nothing already matches and
  // no request is made.
  if (device->replicationSource == source) return KWinConfiguration{};
  return KWinConfiguration{KWinRequest::replicate(output, source)};
}

}  // namespace kwin

}  // namespace tarnivox
