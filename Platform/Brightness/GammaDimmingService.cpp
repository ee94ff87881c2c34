/*
 * Combines level, deep dim, lift, colour and blackout of a display into one gamma table, and falls
 * back to an overlay window for the level where tables are not taken. The setters change the maps
 * first and then write the display, or call restoreAll when nothing is left to apply. Tables are
 * computed from the base captured at the first write, and restoreAll resets the system tables,
 * forgets the bases and writes the remaining displays again. Levels are also stored in the
 * settings by hardware key, from which reapply rebuilds them.
 */
#include "Platform/Brightness/GammaDimmingService.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Brightness/DeepDim.hpp"
#include "Entities/Brightness/GammaDimming.hpp"
#include "Entities/ColorAdjust/ColorTransfer.hpp"

namespace tarnivox {

GammaDimmingService::GammaDimmingService(DisplayRepository& repository, SettingsStore& defaults, DeskState& desk,
                                         WindowServer& windows)
    : GammaDimmingService(repository, defaults, std::make_shared<DeskGammaTables>(desk), windows) {}

GammaDimmingService::GammaDimmingService(DisplayRepository& repository, SettingsStore& defaults,
                                         std::shared_ptr<GammaTables> tables, WindowServer& windows)
    : repository_(repository), defaults_(defaults), gamma_(std::move(tables)), overlays_(windows) {
  gamma_->onRefused = [this](DisplayID display, std::int32_t status) { refusedLater(display, status); };
}

// The tables are shared and may outlive the service, so the callback that captured this is taken
// off them.
GammaDimmingService::~GammaDimmingService() { gamma_->onRefused = nullptr; }

// A table the server refused after taking it: the display's dimming moves to an overlay, as when
// the write itself failed.
void GammaDimmingService::refusedLater(DisplayID display, std::int32_t status) {
  // A display already marked needs nothing more, so repeated refusals neither log again nor
  // rebuild the overlays. The mark stays until reapply clears it.
  if (!gammaless_.insert(display).second) return;
  syncOverlays();
  logger_.notice("Display {} refused a gamma table, overlay instead: {}", display,
                 BrightnessError(BrightnessErrorCase::failed, status).what());
}

// MARK: - Brightness

std::optional<Brightness> GammaDimmingService::brightness(DisplayID display) const {
  const auto it = levels_.find(display);
  return it == levels_.end() ? Brightness(1) : it->second;
}

void GammaDimmingService::setBrightness(Brightness level, DisplayID display) {
  // A display that has gone offline reads "0-0-0" as its hardware key, which may be another
  // display's own: nothing is remembered for it.
  if (!isOnline(display)) return;
  auto stored = storedLevels();
  const std::string key = repository_.hardwareKey(display);
  if (level.value() >= 1) {
    stored.erase(key);
    defaults_.setValue(levelsKey, std::move(stored));
    // The system tables are restored only if a level was in effect; setting full brightness on an
    // undimmed display just clears its stored entry.
    if (levels_.erase(display) > 0) restoreAll();
    return;
  }
  const auto before = levels_.find(display);
  const std::optional<Brightness> previous =
      before == levels_.end() ? std::nullopt : std::optional<Brightness>(before->second);
  // Set before the write, which reads levels_ for the table, for the overlay and to decide whether
  // a refusal is thrown.
  levels_[display] = level;
  write(display);  // with a level set, a refused table ends in an overlay …
  const bool tableTaken = acceptsGamma(display) && !gammaless_.contains(display);
  if (!tableTaken && !overlays_.window(display)) {
    // … but a display without a screen for one is not dimmed at all: the level is not kept.
    if (previous)
      levels_[display] = *previous;
    else
      levels_.erase(display);
    // Brings the overlays back in line with the level just put back or removed. The settings have
    // not been written yet, so the failed level is not remembered.
    syncOverlays();
    throw BrightnessError(BrightnessErrorCase::unsupported);
  }
  stored[key] = static_cast<double>(level.value());
  defaults_.setValue(levelsKey, std::move(stored));
}

void GammaDimmingService::reapply(const std::vector<DisplayID>& displays) {
  const auto stored = storedLevels();
  levels_.clear();
  // Displays that refused a table earlier get another try after a display change.
  gammaless_.clear();
  for (const DisplayID display : displays) {
    const auto it = stored.find(repository_.hardwareKey(display));
    if (it == stored.end()) continue;
    // Needs no check, as storedLevels returns nothing unless its entries are all numbers. A stored
    // 0.4 is used as it is, -0.2 becomes 0, and 1.5 sets no level.
    const double level = *it->second.asDouble();
    // Limited before narrowing, so that no stored number overflows a float.
    if (level < 1) levels_[display] = Brightness(static_cast<float>(std::max(level, 0.0)));
  }
  restoreAll();
}

void GammaDimmingService::restore() {
  // The stored levels are left alone, so a later reapply can bring them back; colours, lifts, deep
  // dims and blackouts are forgotten.
  levels_.clear();
  colors_.clear();
  blackedOut_.clear();
  deepDims_.clear();
  lifts_.clear();
  restoreAll();
}

// MARK: - Colour, deep dim, lift, blackout

bool GammaDimmingService::canAdjustColor(DisplayID display) const {
  return acceptsGamma(display) && !gammaless_.contains(display);
}

void GammaDimmingService::setColorAdjustments(const std::map<DisplayID, ColorAdjustment>& adjustments) {
  auto old = std::move(colors_);
  colors_.clear();
  for (const auto& [display, adjustment] : adjustments)
    if (!adjustment.isIdentity() && canAdjustColor(display)) colors_[display] = adjustment;
  for (const auto& [display, adjustment] : old) {
    // Needs colors_ already rebuilt, since owns() looks there. A listed display that lost its
    // adjustment and has no other effect goes back to the system tables; restoreAll then rewrites
    // the others too, so the loop below is not needed.
    if (!owns(display) && adjustments.contains(display)) {
      restoreAll();
      return;
    }
  }
  std::set<DisplayID> touched;
  for (const auto& entry : old) touched.insert(entry.first);
  for (const auto& entry : colors_) touched.insert(entry.first);
  for (const DisplayID display : touched) {
    const auto before = old.find(display);
    const auto after = colors_.find(display);
    const bool hadBefore = before != old.end();
    const bool hasAfter = after != colors_.end();
    // Skips displays whose adjustment is the same as before, so an unchanged map writes no table.
    if (hadBefore == hasAfter && (!hadBefore || before->second == after->second)) continue;
    writeOrLog(display, "Color adjustment failed for display {}: {}");
  }
}

void GammaDimmingService::setDeepDim(Brightness depth, DisplayID display) {
  if (!canAdjustColor(display)) return;
  const std::string key = repository_.hardwareKey(display);
  if (depth.value() > 0) {
    // Kept by hardware key, unlike the other effects, so the depth follows a display that comes
    // back under another id.
    deepDims_[key] = depth;
    writeOrLog(display, "Deep dim gamma failed for display {}: {}");
    return;
  }
  if (deepDims_.erase(key) == 0) return;
  rewriteAfterRemoval(display, "Deep dim gamma failed for display {}: {}");
}

// Ending a lift or a blackout drops the display's entry whether or not it takes tables now: a
// display that is away takes none, and it would come back lifted or black.
void GammaDimmingService::setLift(double factor, DisplayID display) {
  if (factor > 1) {
    if (!canAdjustColor(display)) return;
    const auto it = lifts_.find(display);
    // The same factor again writes nothing.
    if (it != lifts_.end() && it->second == factor) return;
    lifts_[display] = factor;
    writeOrLog(display, "Extra brightness gamma failed for display {}: {}");
    return;
  }
  if (lifts_.erase(display) == 0) return;
  rewriteAfterRemoval(display, "Extra brightness gamma failed for display {}: {}");
}

void GammaDimmingService::setBlackedOut(bool blackedOut, DisplayID display) {
  if (blackedOut) {
    if (!canAdjustColor(display)) return;
    if (!blackedOut_.insert(display).second) return;
    writeOrLog(display, "Blackout gamma failed for display {}: {}");
    return;
  }
  if (blackedOut_.erase(display) == 0) return;
  rewriteAfterRemoval(display, "Blackout gamma failed for display {}: {}");
}

void GammaDimmingService::rewriteAfterRemoval(DisplayID display, const char* failure) {
  // Restoring resets the system tables as a whole, so it is kept for a display with no effect
  // left; otherwise its table is computed again without the removed part.
  if (!owns(display))
    restoreAll();
  else
    writeOrLog(display, failure);
}

void GammaDimmingService::writeOrLog(DisplayID display, const char* failure) {
  try {
    write(display);
  } catch (const std::exception& error) {
    logger_.error(failure, display, error.what());
  }
}

// MARK: - Tables

bool GammaDimmingService::acceptsGamma(DisplayID display) const { return gamma_->acceptsTables(display); }

bool GammaDimmingService::isOnline(DisplayID display) const {
  const auto online = repository_.displays();
  return std::any_of(online.begin(), online.end(), [display](const Display& entry) { return entry.id() == display; });
}

bool GammaDimmingService::owns(DisplayID display) const {
  return levels_.contains(display) || colors_.contains(display) || blackedOut_.contains(display) ||
         lifts_.contains(display) || (!deepDims_.empty() && deepDims_.contains(repository_.hardwareKey(display)));
}

void GammaDimmingService::write(DisplayID display) {
  // Without a table only the level can be shown, through an overlay; colour, lift, deep dim and
  // blackout have no effect here.
  if (!acceptsGamma(display) || gammaless_.contains(display)) {
    syncOverlays();
    return;
  }
  try {
    writeTable(display);
  } catch (const BrightnessError& error) {
    // Marked before syncOverlays, which gives overlays just to displays that take no table.
    gammaless_.insert(display);
    syncOverlays();
    logger_.notice("Display {} refused a gamma table, overlay instead: {}", display, error.what());
    // With a level set, the overlay stands in and the refusal is not an error. Without one nothing
    // replaces the table, so the caller has to hear of it.
    if (!levels_.contains(display)) throw;
  }
}

void GammaDimmingService::writeTable(DisplayID display) {
  auto base = baseTables_.find(display);
  // The curves are captured once and reused, so effects do not pile up: a factor of 0.5 written
  // twice still gives half of the base, not a quarter.
  if (base == baseTables_.end()) {
    auto captured = gamma_->tablesInEffect(display);
    if (!captured) throw BrightnessError(BrightnessErrorCase::unsupported);
    base = baseTables_.emplace(display, std::move(*captured)).first;
  }
  // A blacked-out display keeps the factor 0 and skips level and deep dim. Otherwise the two
  // multiply: 0.5 for the level and 0.5 for the depth give 0.25.
  float factor = 0;
  if (!blackedOut_.contains(display)) {
    const auto level = levels_.find(display);
    factor = level == levels_.end() ? 1.0f : GammaDimming::multiplier(level->second);
    if (!deepDims_.empty()) {
      const auto depth = deepDims_.find(repository_.hardwareKey(display));
      if (depth != deepDims_.end()) factor *= DeepDim::multiplier(depth->second);
    }
  }
  const auto lift = lifts_.find(display);
  const float liftFactor = lift == lifts_.end() ? 1.0f : static_cast<float>(lift->second);
  const auto adjustment = colors_.find(display);
  const ChannelTables tables = ColorTransfer::tables(
      factor, liftFactor, adjustment == colors_.end() ? ColorAdjustment{} : adjustment->second, base->second);
  const auto status = gamma_->setTables(display, tables);
  if (status != 0) throw BrightnessError(BrightnessErrorCase::failed, status);
}

void GammaDimmingService::restoreAll() {
  gamma_->restoreSystemTables();
  // Belongs with the restore above: the next write captures the system's curves afresh, where an
  // old base could be out of date after a display change.
  baseTables_.clear();
  std::set<DisplayID> targets;
  // Deep dims are known by hardware key alone, so their display ids have to be looked up among the
  // online displays. The set makes a display with several effects get written once.
  if (!deepDims_.empty())
    for (const auto& online : repository_.displays())
      if (deepDims_.contains(repository_.hardwareKey(online.id()))) targets.insert(online.id());
  for (const auto& entry : levels_) targets.insert(entry.first);
  for (const auto& entry : colors_) targets.insert(entry.first);
  for (const DisplayID display : blackedOut_) targets.insert(display);
  for (const auto& entry : lifts_) targets.insert(entry.first);
  for (const DisplayID display : targets) {
    writeOrLog(display, "Gamma table failed for display {}: {}");
  }
  // Needed even with no targets, to remove the overlays of displays whose level has just gone.
  syncOverlays();
}

void GammaDimmingService::syncOverlays() {
  std::map<DisplayID, float> factors;
  // The map is built in full each time, because show removes the overlay of a display left out of
  // it.
  for (const auto& [display, level] : levels_)
    if (!acceptsGamma(display) || gammaless_.contains(display)) factors[display] = GammaDimming::multiplier(level);
  overlays_.show(factors);
}

// MARK: - Remembered levels

PropertyDictionary GammaDimmingService::storedLevels() const {
  const auto value = defaults_.value(levelsKey);
  const auto* dictionary = value ? value->get<PropertyDictionary>() : nullptr;
  if (!dictionary) return {};
  // One entry that is not a number makes the whole dictionary count as empty.
  for (const auto& [key, entry] : *dictionary)
    if (!entry.is<double>() && !entry.is<std::int64_t>()) return {};
  return *dictionary;
}

}  // namespace tarnivox
