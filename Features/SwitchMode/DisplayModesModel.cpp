/*
 * Keeps the resolution choices of each display, remembers which ones are pinned, and switches
 * modes through the repository. refresh() fills the caches that groups() and panelPixels() read,
 * and these are keyed by display ID. Pins are keyed by hardware key instead; they are loaded once
 * in the constructor and written back by togglePin(). Both select() overloads and alignScale() end
 * in the repository's apply().
 */
#include "Features/SwitchMode/DisplayModesModel.hpp"

#include <algorithm>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/DisplayGroup/DisplayDensity.hpp"

namespace tarnivox {

namespace {
bool isKnownSize(const std::optional<Size>& size) { return size && size->width > 0 && size->height > 0; }
}  // namespace

DisplayModesModel::DisplayModesModel(DisplayRepository& repository, SettingsStore& defaults, QObject* parent)
    : QObject(parent), repository_(repository), defaults_(defaults) {
  loadPins();
}

// A monitor entry that is no list, and a pin that is no text, are skipped one by one: the next
// toggle writes the whole map back, so nothing readable may be dropped.
void DisplayModesModel::loadPins() {
  const auto stored = defaults_.value(pinnedKey);
  if (!stored) return;
  const auto* monitors = stored->get<PropertyDictionary>();
  if (!monitors) {
    logger_.error("Pinned resolutions are not a dictionary; starting without them");
    return;
  }
  std::size_t skipped = 0;
  for (const auto& [key, entry] : *monitors) {
    const auto* ids = entry.get<PropertyArray>();
    if (!ids) {
      ++skipped;
      continue;
    }
    std::vector<std::string> pins;
    for (const auto& id : *ids) {
      if (const auto* text = id.get<std::string>())
        pins.push_back(*text);
      else
        ++skipped;
    }
    // A monitor whose list held nothing readable gets no entry, matching togglePin(), which drops
    // a monitor with its last pin.
    if (!pins.empty()) pinned_[key] = std::move(pins);
  }
  if (skipped > 0) logger_.error("Skipped {} unreadable pinned resolutions", skipped);
}

void DisplayModesModel::storePins() {
  PropertyDictionary stored;
  // The stored map is rebuilt in full, so a monitor missing from `pinned_` disappears from the
  // settings too.
  for (const auto& [key, ids] : pinned_) stored[key] = PropertyArray(ids.begin(), ids.end());
  defaults_.setValue(pinnedKey, std::move(stored));
}

const std::vector<ResolutionGroup>& DisplayModesModel::groups(DisplayID display) const {
  // The empty list is static because the method returns a reference, which has to stay valid for a
  // display that was not refreshed yet.
  static const std::vector<ResolutionGroup> none;
  const auto it = groups_.find(display);
  return it == groups_.end() ? none : it->second;
}

std::optional<PixelSize> DisplayModesModel::panelPixels(DisplayID display) const {
  const auto it = panelPixels_.find(display);
  return it == panelPixels_.end() ? std::nullopt : it->second;
}

void DisplayModesModel::refresh(DisplayID display) {
  auto built = ResolutionGroup::groups(repository_.modes(display));
  auto panel = repository_.panelPixels(display);
  const auto it = groups_.find(display);
  const auto known = panelPixels_.find(display);
  // Listeners hear of a refresh when the groups or the panel size differ, or when the display is
  // new here. Both caches are updated before the signal, so a listener does not see one without
  // the other.
  if (it != groups_.end() && it->second == built && known != panelPixels_.end() && known->second == panel) return;
  groups_[display] = std::move(built);
  panelPixels_[display] = panel;
  emit groupsChanged();
}

std::set<std::string> DisplayModesModel::pinnedIDs(DisplayID display) const {
  const auto it = pinned_.find(repository_.hardwareKey(display));
  if (it == pinned_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

// Edits a copy so that the old and new maps can be compared. Looking up the key creates an empty
// list for a new monitor; unpinning a monitor's last resolution removes its key again.
void DisplayModesModel::togglePin(const ResolutionGroup& group, DisplayID display) {
  const auto key = repository_.hardwareKey(display);
  auto pins = pinned_;
  auto& list = pins[key];
  const auto id = group.id();
  if (const auto it = std::find(list.begin(), list.end(), id); it != list.end()) {
    list.erase(it);
    if (list.empty()) pins.erase(key);
  } else {
    list.push_back(id);
  }
  assignIfChanged(pinned_, std::move(pins), [&] { emit pinnedChanged(); });
  // Comes after the assignment because it writes `pinned_`, not the edited copy.
  storePins();
}

bool DisplayModesModel::select(const ResolutionGroup& group, const Display& display) {
  // Any mode of the group counts as already selected, so choosing the current group again does not
  // change, say, the variant in use.
  if (display.currentMode() && group.contains(*display.currentMode())) return false;
  return select(group.preferredMode(display.currentMode()), display);
}

// True means the mode was applied. False covers both a mode that is already current and a switch
// that failed with DisplayModeError, which is logged; onApplied runs just after a success.
bool DisplayModesModel::select(const DisplayMode& mode, const Display& display) {
  if (display.currentMode() && display.currentMode()->id == mode.id) return false;
  try {
    repository_.apply(mode, display.id());
  } catch (const DisplayModeError& error) {
    logger_.error("Switch to mode {} on display {} failed: {}", mode.id, display.id(), error.what());
    return false;
  }
  if (onApplied) onApplied();
  return true;
}

// Brings the displays close to the reference's points per inch: if the reference works out at 110,
// each display gets the group whose density is nearest 110 on its own physical size.
void DisplayModesModel::alignScale(const std::vector<Display>& displays, const Display& reference) {
  const auto size = physicalSize(reference.id());
  // A side of zero would make the density infinite: such a size is as good as none.
  if (!isKnownSize(size)) return;
  const auto shown = modesDisplay(reference);
  if (!shown.currentMode()) return;
  const double density = pointsPerInch(*shown.currentMode(), *size);
  for (const auto& display : displays) {
    // Modes are read from and applied to the display modesDisplay() returns, while the physical
    // size comes from the original one, as the two need not be the same.
    const auto target = modesDisplay(display);
    const auto candidates = ResolutionGroup::groups(repository_.modes(target.id()));
    const auto targetSize = physicalSize(display.id());
    if (!targetSize) continue;
    const auto best = closestToDensity(density, candidates, *targetSize);
    if (!best) continue;
    if (target.currentMode() && best->contains(*target.currentMode())) continue;
    // The result is ignored, so a switch that fails with a DisplayModeError does not keep the
    // remaining displays from being aligned.
    select(best->preferredMode(target.currentMode()), target);
  }
}

}  // namespace tarnivox
