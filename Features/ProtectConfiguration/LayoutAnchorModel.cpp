/*
 * Keeps displays aligned to their neighbours when a size changes. settled() compares fresh frames
 * with those of the previous call: with equal sizes the stored anchors are updated to the present
 * positions, with a changed size new origins are computed from the anchors and applied.
 * setAlignment() stores the user's choice and moves the display right away. Anchors and frames go
 * by hardware key, and apply() turns the keys back into display ids.
 */
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"

#include <exception>
#include <utility>

#include "Entities/Arrangement/LayoutAnchors.hpp"

namespace tarnivox {

LayoutAnchorModel::LayoutAnchorModel(DisplayArrangementService& arrangement, SettingsStore& defaults, QObject* parent)
    : QObject(parent), arrangement_(arrangement), defaults_(defaults) {
  // Data that cannot be decoded leaves the map empty; nothing is written back until an anchor
  // changes.
  if (const auto data = defaults_.jsonData(defaultsKey)) {
    try {
      anchors_ = json::decode<std::map<std::string, LayoutAnchor>>(*data);
    } catch (const std::exception&) {
    }
  }
}

// The pointer leads into placements_ and is valid only until displaysRead() replaces that list.
const DisplayPlacement* LayoutAnchorModel::placement(DisplayID display) const {
  for (const auto& placement : placements_)
    if (placement.id == display) return &placement;
  return nullptr;
}

std::optional<LayoutAnchor> LayoutAnchorModel::anchor(DisplayID display) const {
  const auto* found = placement(display);
  if (!found) return std::nullopt;
  const auto it = anchors_.find(found->hardwareKey);
  if (it == anchors_.end()) return std::nullopt;
  return it->second;
}

std::optional<LayoutAnchor> LayoutAnchorModel::shape(DisplayID display) const {
  const auto* found = placement(display);
  if (!found || found->mirrors() || found->isVirtual) return std::nullopt;
  // A stored anchor wins; otherwise one is derived from the present frames, without storing it, so
  // the menu has an edge and neighbour to offer before any choice is made.
  if (const auto stored = anchor(display)) return stored;
  return LayoutAnchors::captured(found->hardwareKey, frames(), std::nullopt);
}

std::optional<std::string> LayoutAnchorModel::name(const std::string& hardwareKey) const {
  for (const auto& placement : placements_)
    if (placement.hardwareKey == hardwareKey) return placement.name;
  return std::nullopt;
}

std::map<std::string, Rect> LayoutAnchorModel::frames() const {
  std::map<std::string, Rect> result;
  for (const auto& placement : placements_)
    if (!placement.mirrors()) result.try_emplace(placement.hardwareKey, placement.frame);
  return result;
}

std::set<std::string> LayoutAnchorModel::pinned() const {
  std::set<std::string> result;
  for (const auto& placement : placements_)
    if (!placement.mirrors() && (placement.isVirtual || isProtected(placement.id))) result.insert(placement.hardwareKey);
  return result;
}

void LayoutAnchorModel::reread() { displaysRead(arrangement_.placements()); }

void LayoutAnchorModel::displaysRead(std::vector<DisplayPlacement> placements) {
  // An unchanged list raises no signal, so reread() can be called before each decision at no cost
  // to listeners.
  if (placements == placements_) return;
  placements_ = std::move(placements);
  emit placementsChanged();
}

void LayoutAnchorModel::store(std::map<std::string, LayoutAnchor> anchors) {
  // Callers edit a copy and pass it here; an equal map is neither saved nor signalled.
  if (anchors == anchors_) return;
  anchors_ = std::move(anchors);
  save();
  emit anchorsChanged();
}

void LayoutAnchorModel::save() {
  try {
    defaults_.setJsonData(defaultsKey, json::encode(anchors_));
  } catch (const std::exception& error) {
    // A failed save is only logged: the anchors stay in use in memory and the signal still
    // follows.
    logger_.error("Save layout anchors failed: {}", error.what());
  }
}

void LayoutAnchorModel::apply(const std::map<std::string, Point>& origins, const std::string& description) {
  std::map<std::string, DisplayID> ids;
  for (const auto& placement : placements_)
    if (!placement.mirrors()) ids.try_emplace(placement.hardwareKey, placement.id);
  std::map<DisplayID, Point> byDisplay;
  // Keys without a non-mirroring display are skipped; if none is left, the service is not called.
  for (const auto& [key, origin] : origins)
    if (const auto it = ids.find(key); it != ids.end()) byDisplay[it->second] = origin;
  if (byDisplay.empty()) return;
  try {
    arrangement_.apply(byDisplay);
  } catch (const std::exception& error) {
    logger_.error("Anchors: failed to {}: {}", description, error.what());
    return;
  }
  logger_.notice("Anchors: {}, moved {} displays", description, byDisplay.size());
  // Takes in the new positions before onApplied runs; after a failure neither step happens.
  reread();
  if (onApplied) onApplied();
}

void LayoutAnchorModel::setAlignment(std::optional<LayoutAnchor::Alignment> alignment, DisplayID display) {
  reread();
  const auto* found = placement(display);
  if (!found) return;
  // Copied, not referenced, so the key does not depend on the placements staying in place.
  const auto key = found->hardwareKey;
  auto anchors = anchors_;
  if (!alignment) {
    // Dropping the anchor leaves the display where it is.
    anchors.erase(key);
    store(std::move(anchors));
    return;
  }
  const auto current = frames();
  const auto previous = anchor(display);
  auto captured = LayoutAnchors::captured(key, current, previous);
  if (!captured) return;
  captured->alignment = *alignment;
  anchors[key] = *captured;
  // Stored before the move, so the choice is kept even if applying it fails.
  store(std::move(anchors));
  // The same frames serve as before and after, and only this anchor is passed, so the chosen
  // alignment alone causes the move.
  const auto origins = LayoutAnchors::reflowed(current, current, {{key, *captured}}, pinned(), false);
  if (origins)
    apply(*origins, "align display " + std::to_string(display) + " " +
                        std::string(json::enumToString(LayoutAnchor::alignmentNames, *alignment)));
}

void LayoutAnchorModel::settled() {
  reread();
  if (isPaused()) {
    // Forgetting the frames makes the first call after a pause just record a new starting point,
    // instead of reacting to what changed meanwhile.
    last_.reset();
    return;
  }
  const auto current = frames();
  // Equal counts plus each current key found means equal key sets: {A, B} against {A, C} has two
  // each but fails on C. The at() below relies on this.
  const auto sameKeys = [&] {
    if (!last_ || last_->size() != current.size()) return false;
    for (const auto& [key, frame] : current)
      if (!last_->contains(key)) return false;
    return true;
  };
  // When a display comes or goes, the old frames are no basis for comparison, so only the new ones
  // are recorded.
  if (anchors_.empty() || !sameKeys()) {
    last_ = current;
    return;
  }
  bool resized = false;
  for (const auto& [key, frame] : current) {
    const auto& before = last_->at(key);
    // Only size counts: 1920x1080 turned to 1080x1920 is a resize, a move from x 0 to 1920 is not.
    if (before.width() != frame.width() || before.height() != frame.height()) resized = true;
  }
  if (!resized) {
    // With sizes unchanged, a different position is taken as the wanted arrangement, so the
    // anchors follow it.
    adopt(current);
    last_ = current;
    return;
  }
  const auto origins = LayoutAnchors::reflowed(*last_, current, anchors_, pinned(), true);
  const auto description = "keep " + std::to_string(anchors_.size()) + " anchors after a size change";
  // Recorded before the move, so the next call sees equal sizes and does not handle the same
  // change again.
  last_ = current;
  if (origins) apply(*origins, description);
}

void LayoutAnchorModel::adopt(const std::map<std::string, Rect>& frames) {
  auto anchors = anchors_;
  for (auto& [key, stored] : anchors) {
    // Anchors of absent displays are kept unchanged for their return, as are those for which
    // nothing can be captured.
    if (!frames.contains(key)) continue;
    if (const auto captured = LayoutAnchors::captured(key, frames, stored)) stored = *captured;
  }
  store(std::move(anchors));
}

}  // namespace tarnivox
