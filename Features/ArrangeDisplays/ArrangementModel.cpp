/*
 * Keeps the list of display placements behind the arrangement canvas and turns drags, mirroring
 * and the choice of a main display into calls to the arrangement service. reload() reads the
 * service's list through shown(), which puts a panel in place of its backing display; served()
 * translates ids back on the way out. Changes run through perform(), which reloads afterwards,
 * except for the placement step of split(). A drag is only a preview in drag_ until dragEnded()
 * commits it through drop() or split().
 */
#include "Features/ArrangeDisplays/ArrangementModel.hpp"

#include <cmath>

#include "Entities/Arrangement/Arrangement.hpp"
#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

namespace {

// A stored value that is no Boolean counts as the default: the physical canvas.
bool loadPhysicalScale(const SettingsStore& defaults) {
  const auto stored = defaults.value(ArrangementModel::physicalScaleKey);
  const bool* physical = stored ? stored->get<bool>() : nullptr;
  return physical ? *physical : true;
}

bool near(double a, double b) { return std::abs(a - b) < ArrangementModel::guideTolerance; }

// The first of `edges` (tried in order) that lies on `far` or `near` of the dragged rectangle.
std::optional<double> sharedEdge(double firstEdge, double secondEdge, double dragFar, double dragNear) {
  // The order matters when both edges match: the first one wins. For edges 0 and 1080 against a
  // dragged rectangle from 1080 to 2160, 0 matches neither side and 1080 matches the near one, so
  // the result is 1080.
  for (const double edge : {firstEdge, secondEdge})
    if (near(edge, dragFar) || near(edge, dragNear)) return edge;
  return std::nullopt;
}

}  // namespace

// Reads only the stored canvas scale. The placements are not requested from the service until
// reload() is called.
ArrangementModel::ArrangementModel(DisplayArrangementService& service, SettingsStore& defaults, Clock& clock,
                                   QObject* parent)
    : QObject(parent),
      service_(service),
      defaults_(defaults),
      clock_(clock),
      physicalScale_(loadPhysicalScale(defaults)) {}

// The id is not checked against placements_; selected() returns null for an unknown one, and the
// next reload() then picks another.
void ArrangementModel::setSelection(std::optional<DisplayID> display) {
  assignIfChanged(selection_, display, [&] { emit selectionChanged(); });
}

void ArrangementModel::setPhysicalScale(bool physical) {
  defaults_.setValue(physicalScaleKey, PropertyValue(physical));
  assignIfChanged(physicalScale_, physical, [&] { emit physicalScaleChanged(); });
}

void ArrangementModel::setDrag(std::optional<Drag> drag) {
  assignIfChanged(drag_, std::move(drag), [&] { emit dragStateChanged(); });
}

void ArrangementModel::setLastError(std::optional<std::string> error) {
  assignIfChanged(lastError_, std::move(error), [&] { emit lastErrorChanged(); });
}

void ArrangementModel::setMirrorChange(std::optional<MirrorChange> change) {
  assignIfChanged(mirrorChange_, std::move(change), [&] { emit mirrorChangeChanged(); });
}

// The pointer leads into placements_, which reload() may replace. Copy what is needed before
// calling perform(), and look the display up again afterwards, as split() does.
const DisplayPlacement* ArrangementModel::placement(DisplayID display) const {
  for (const auto& placement : placements_)
    if (placement.id == display) return &placement;
  return nullptr;
}

const DisplayPlacement* ArrangementModel::selected() const {
  return selection_ ? placement(*selection_) : nullptr;
}

// Example: backing 9 is mirrored by displays 1 and 2, in that order. 9 is dropped, 1 takes over
// its frame, main flag and mirror link, 2 becomes a mirror of 1, and backingOf_ maps 1 to 9.
std::vector<DisplayPlacement> ArrangementModel::shown(std::vector<DisplayPlacement> all) {
  // Cleared before the early returns, so that without backings served() gives every id back
  // unchanged.
  backingOf_.clear();
  if (!isBacking) return all;
  // Each backing is shown as the first display that mirrors it; a backing nobody mirrors yet
  // (between its creation and the panel's mirroring) is simply left out.
  std::map<DisplayID, const DisplayPlacement*> backings;
  for (const auto& placement : all)
    if (isBacking(placement.id)) backings.emplace(placement.id, &placement);
  if (backings.empty()) return all;
  std::map<DisplayID, DisplayID> panelOf;
  // A backing that mirrors another backing must not be picked as its panel, since backings are
  // left out of the result.
  for (const auto& placement : all)
    if (placement.mirrorOf && backings.contains(*placement.mirrorOf) && !backings.contains(placement.id))
      panelOf.try_emplace(*placement.mirrorOf, placement.id);
  std::vector<DisplayPlacement> result;
  // Copies each placement, because `backings` points into `all` and its entries must stay intact
  // until the loop ends.
  for (auto placement : all) {
    if (backings.contains(placement.id)) continue;
    if (placement.mirrorOf) {
      if (const auto panel = panelOf.find(*placement.mirrorOf); panel != panelOf.end()) {
        if (panel->second == placement.id) {
          const DisplayPlacement& backing = *backings.at(*placement.mirrorOf);
          backingOf_.emplace(placement.id, backing.id);
          placement.frame = backing.frame;
          placement.isMain = backing.isMain;
          placement.mirrorOf = backing.mirrorOf;
        } else {
          placement.mirrorOf = panel->second;  // a mirror of the backing mirrors what shows it
        }
      }
    }
    result.push_back(std::move(placement));
  }
  return result;
}

// The reverse of shown() for ids. Placements, selection and mirror links hold shown ids, so they
// pass through here before reaching the service.
DisplayID ArrangementModel::served(DisplayID display) const {
  const auto backing = backingOf_.find(display);
  return backing == backingOf_.end() ? display : backing->second;
}

std::map<DisplayID, Point> ArrangementModel::served(const std::map<DisplayID, Point>& origins) const {
  std::map<DisplayID, Point> result;
  for (const auto& [display, origin] : origins) result.insert_or_assign(served(display), origin);
  return result;
}

void ArrangementModel::reload() {
  assignIfChanged(placements_, shown(service_.placements()), [&] { emit placementsChanged(); });
  // A selection that still resolves is kept. Otherwise the main display is chosen, then the first
  // in the list, and with no displays the selection becomes empty.
  if (selected()) return;
  std::optional<DisplayID> chosen;
  for (const auto& placement : placements_)
    if (placement.isMain) {
      chosen = placement.id;
      break;
    }
  if (!chosen && !placements_.empty()) chosen = placements_.front().id;
  setSelection(chosen);
}

// A mirror is measured by its master's rectangle. A display 1920 wide drawn 192 wide gives 0.1; an
// absent rectangle or a width that is not positive gives no scale.
std::optional<double> ArrangementModel::canvasScale(DisplayID display, const std::map<DisplayID, Rect>& canvas) const {
  auto id = display;
  if (const auto* own = placement(display); own && own->mirrorOf) id = *own->mirrorOf;
  const auto rect = canvas.find(id);
  const auto* shown = placement(id);
  if (rect == canvas.end() || !shown || !(shown->frame.width() > 0)) return std::nullopt;
  return rect->second.width() / shown->frame.width();
}

// Runs one change and reports whether it went through. Only exceptions derived from std::exception
// are caught. Since reload() runs in both cases, pointers obtained from placement() must not be
// used after this returns.
bool ArrangementModel::perform(std::string_view action, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& error) {
    logger_.error("Failed to {}: {}", action, error.what());
    setLastError(std::string(failureText));
    errorExpiry_ = clock_.schedule(errorDuration, [this] { setLastError(std::nullopt); });
    // The body may have changed some displays before it threw, so the list is read again on
    // failure too.
    reload();
    return false;
  }
  // A pending expiry finds nothing to clear.
  setLastError(std::nullopt);
  reload();
  if (onApplied) onApplied();
  return true;
}

// Mirrors are left out. An empty `except` compares unequal to every id, so it excludes nothing.
std::vector<Rect> ArrangementModel::masterFrames(std::optional<DisplayID> except) const {
  std::vector<Rect> frames;
  for (const auto& placement : placements_)
    if (!placement.mirrorOf && placement.id != except) frames.push_back(placement.frame);
  return frames;
}

std::map<DisplayID, Point> ArrangementModel::masterOrigins() const {
  std::map<DisplayID, Point> origins;
  for (const auto& placement : placements_)
    if (!placement.mirrorOf) origins.emplace(placement.id, placement.frame.origin);
  return origins;
}

DisplayID ArrangementModel::mainOr(DisplayID fallback) const {
  for (const auto& placement : placements_)
    if (placement.isMain) return placement.id;
  return fallback;
}

// The display's own frame is excluded, otherwise it would be matched against the place it is being
// moved from.
Point ArrangementModel::snapped(const DisplayPlacement& placement, Point origin, double threshold) const {
  return Arrangement::snapped(origin, placement.frame.size, placement.id, masterFrames(placement.id), threshold);
}

void ArrangementModel::makeMain(DisplayID display) {
  const auto* own = placement(display);
  // A mirror is judged by its master: if that is already main, or is not in the list, nothing is
  // sent.
  const auto* target = own && own->mirrorOf ? placement(*own->mirrorOf) : own;
  if (!target || target->isMain) return;
  perform("make display " + std::to_string(display) + " main",
          [&] { service_.apply(served(Arrangement::settingMain(display, placements_))); });
}

void ArrangementModel::mirror(DisplayID display, DisplayID master) {
  const auto* own = placement(display);
  if (display == master || !own || own->mirrorOf == master) return;
  // Copied now because perform() reloads the list `own` points into. It is empty if the display
  // stood alone, and then reverting ends the mirroring.
  const auto previous = own->mirrorOf;
  const bool done = perform("mirror " + std::to_string(display) + " of " + std::to_string(master),
                            [&] { service_.setMirror(served(display), served(master)); });
  if (done) setMirrorChange(MirrorChange{Uuid::random(), true, {MirrorLink{display, previous}}});
}

// Called on a mirror, this frees that display alone; called on a master, it frees each of its
// mirrors. If 2 and 3 mirror 1, stopping 1 records the links 2 to 1 and 3 to 1, so that reverting
// can restore both.
void ArrangementModel::stopMirroring(DisplayID display) {
  std::vector<MirrorLink> links;
  if (const auto* own = placement(display); own && own->mirrorOf) {
    links.push_back({display, own->mirrorOf});
  } else {
    for (const auto& placement : placements_)
      if (placement.mirrorOf == display) links.push_back({placement.id, display});
  }
  if (links.empty()) return;
  const bool done = perform("stop mirroring " + std::to_string(display), [&] {
    for (const auto& link : links) service_.setMirror(served(link.display), std::nullopt);
  });
  if (done) setMirrorChange(MirrorChange{Uuid::random(), false, std::move(links)});
}

void ArrangementModel::revertMirrorChange() {
  if (!mirrorChange_) return;
  // The links are copied before the change is cleared, as clearing destroys them. The change is
  // gone even if the revert fails, and a revert records no new change of its own.
  const auto undo = mirrorChange_->undo;
  setMirrorChange(std::nullopt);
  perform("revert mirroring", [&] {
    for (const auto& link : undo)
      service_.setMirror(served(link.display), link.master ? std::optional(served(*link.master)) : std::nullopt);
  });
}

void ArrangementModel::dismissMirrorChange(const MirrorChange& change) {
  // A late dismissal of an earlier change leaves a newer one in place.
  if (mirrorChange_ == change) setMirrorChange(std::nullopt);
}

// Collects the lines where `rect` touches or aligns with the other frames. With both 1920 by 1080,
// `rect` at (0, 1080) and the other at (0, 0), the shared edge gives a horizontal line at 1080,
// the left, middle and right alignments give vertical lines at 0, 960 and 1920, and the anchor is
// (960, 1080). With several centred neighbours the last one sets the anchor.
ArrangementModel::Guides ArrangementModel::guides(const Rect& rect, const std::vector<Rect>& others) {
  Guides guides;
  const Rect d = rect.standardized();
  for (const Rect& other : others) {
    const Rect o = other.standardized();
    // The comparisons are strict: frames that merely touch side by side do not overlap across, so
    // they go on to the side-by-side check.
    const bool acrossOverlap = o.maxX() > d.minX() && d.maxX() > o.minX();
    const bool downOverlap = o.maxY() > d.minY() && d.maxY() > o.minY();
    bool stacked = false;
    if (acrossOverlap) {
      if (const auto edge = sharedEdge(o.minY(), o.maxY(), d.maxY(), d.minY())) {
        stacked = true;
        guides.horizontal.push_back(*edge);
        for (const auto& [mine, theirs] : {std::pair{d.minX(), o.minX()}, {d.midX(), o.midX()}, {d.maxX(), o.maxX()}})
          if (near(mine, theirs)) guides.vertical.push_back(mine);
        if (near(d.midX(), o.midX())) guides.anchor = Point{d.midX(), *edge};
      }
    }
    // Tried only when no horizontal edge is shared, so one neighbour counts as stacked or as
    // beside, not both.
    if (!stacked && downOverlap) {
      if (const auto edge = sharedEdge(o.minX(), o.maxX(), d.maxX(), d.minX())) {
        guides.vertical.push_back(*edge);
        for (const auto& [mine, theirs] : {std::pair{d.minY(), o.minY()}, {d.midY(), o.midY()}, {d.maxY(), o.maxY()}})
          if (near(mine, theirs)) guides.horizontal.push_back(mine);
        if (near(d.midY(), o.midY())) guides.anchor = Point{*edge, d.midY()};
      }
    }
  }
  return guides;
}

// `translation` is the whole distance since the drag began, in canvas units, because it is added
// to the stored frame, which the drag leaves alone. At a scale of 0.1, 50 across becomes 500.
void ArrangementModel::dragChanged(DisplayID display, Size translation, double scale) {
  // Written this way round, the test also rejects NaN, which would spoil the divisions below.
  if (!(scale > 0)) return;
  const auto* dragged = placement(display);
  if (!dragged) return;
  const Point proposed{dragged->frame.minX() + translation.width / scale,
                       dragged->frame.minY() + translation.height / scale};
  // A mirror leaves this block only when it is out of the stack or its master is not in the list;
  // the drag is then marked as a split.
  if (dragged->mirrorOf) {
    // Inside its master's stack a mirror neither snaps nor shows guides.
    const auto* master = placement(*dragged->mirrorOf);
    if (master && !Arrangement::isOutOfStack(Rect(proposed, dragged->frame.size), master->frame)) {
      setDrag(Drag{display, proposed, {}, false});
      return;
    }
  }
  // The threshold is divided by the scale so that snapping feels equally strong at any zoom: 10 on
  // the canvas is 100 in display units at 0.1.
  const auto origin = snapped(*dragged, proposed, snappingDistance / scale);
  // The guides are computed from the snapped origin, so they show where the display would land.
  setDrag(Drag{display, origin, guides(Rect(origin, dragged->frame.size), masterFrames(display)),
               dragged->mirrorOf.has_value()});
}

void ArrangementModel::dragEnded() {
  if (!drag_) return;
  const auto ended = *drag_;
  // The preview is cleared before the change is made, so drag_ is already empty when perform()
  // reloads and emits signals.
  setDrag(std::nullopt);
  if (ended.splits) {
    split(ended.id, ended.origin);
    return;
  }
  // A mirror released inside its master's stack stays where it is.
  const auto* dragged = placement(ended.id);
  if (!dragged || !dragged->mirrorOf) drop(ended.id, ended.origin);
}

void ArrangementModel::dragCancelled() { setDrag(std::nullopt); }

// Dropping a mirror moves its master. The origins of all masters go to the service together, with
// only the target's replaced, and a drop on the current place sends nothing.
void ArrangementModel::drop(DisplayID display, Point origin) {
  const auto* own = placement(display);
  const auto* target = own && own->mirrorOf ? placement(*own->mirrorOf) : placement(display);
  if (!target) return;
  const auto place = snapped(*target, origin, 0);
  if (place == target->frame.origin) return;
  const auto id = target->id;
  auto origins = masterOrigins();
  origins[id] = place;
  const auto main = mainOr(id);
  perform("move display " + std::to_string(id), [&] { service_.apply(served(Arrangement::normalized(origins, main))); });
}

// Works in two steps, ending the mirroring and then placing the display, because a mirror has no
// entry of its own in masterOrigins(). When both succeed, onApplied runs twice, once from
// perform() and once at the end.
void ArrangementModel::split(DisplayID display, Point origin) {
  const auto* own = placement(display);
  if (!own || !own->mirrorOf) return;
  const auto master = *own->mirrorOf;
  if (!perform("split display " + std::to_string(display) + " from " + std::to_string(master),
               [&] { service_.setMirror(served(display), std::nullopt); }))
    return;
  // Recorded before the placement, so the split can be reverted even if the second step fails or
  // is skipped.
  setMirrorChange(MirrorChange{Uuid::random(), false, {MirrorLink{display, master}}});

  // Looked up again because perform() has reloaded the list; the display may also have gone in the
  // meantime.
  const auto* alone = placement(display);
  if (!alone || alone->mirrorOf) {
    logger_.notice("Display {} still reports mirroring after the split; left where the system put it", display);
    return;
  }
  auto origins = masterOrigins();
  origins[display] = snapped(*alone, origin, 0);
  try {
    service_.apply(served(Arrangement::normalized(origins, mainOr(display))));
  } catch (const std::exception& error) {
    logger_.error("Failed to place split display {}: {}", display, error.what());
    // The split itself has already succeeded, so a failed placement is only logged and lastError_
    // is not set.
    return;
  }
  reload();
  if (onApplied) onApplied();
}

}  // namespace tarnivox
