/*
 * Works on one reading of the X screen at a time: a change copies the reading into a RandRLayout,
 * edits the copy and hands both to applyChange, which returns a status when it refuses. apply and
 * setMirror end in report, which turns a status other than 0 into an exception. mirrorMasters
 * derives the mirror sets afresh from the CRTC places, helped by mirrored_, so the methods agree
 * on who mirrors whom. mirrored_ and resizedMasters_ hold what a later stop needs, and a change is
 * recorded there only once it was accepted.
 */
#include "Linux/RandR/RandRArrangementService.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Linux/RandR/RandRChange.hpp"
#include "Linux/RandR/RandRMirrorModes.hpp"

namespace tarnivox {

namespace {

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

constexpr std::int64_t minPlace = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t maxPlace = std::numeric_limits<std::int32_t>::max();

// Has to run before a double is cast, because converting NaN, infinity or a value out of range to
// an integer is undefined. Both limits are exact as doubles.
bool fitsInt32(double value) {
  return std::isfinite(value) && value >= static_cast<double>(minPlace) && value <= static_cast<double>(maxPlace);
}

}  // namespace

// Groups the displays by the top-left corner of their CRTC; size plays no part in the grouping.
// The result maps each mirror to its master, so masters and displays standing alone have no entry.
// Example: displays 1 (1920x1080) and 2 (2560x1440) stand at 0, 0 and neither is recorded or
// primary; 2 has the larger area, so the result is {1: 2}.
std::map<DisplayID, DisplayID> RandRArrangementService::mirrorMasters(
    const RandRDisplayRepository::Screen& screen) const {
  // Displays shown at one place, in list order.
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<DisplayID>> places;
  for (const auto output : screen.online) {
    const auto id = *screen.id(output);
    const auto* crtc = screen.crtc(id);
    places[{crtc->x, crtc->y}].push_back(id);
  }
  const auto primary = screen.id(screen.state.primary);
  std::map<DisplayID, DisplayID> masters;
  for (const auto& entry : places) {
    const auto& members = entry.second;
    if (members.size() < 2) continue;
    const auto in = [&](DisplayID id) { return std::find(members.begin(), members.end(), id) != members.end(); };
    std::optional<DisplayID> master;
    // A record counts only while its master stands at this place too, so one left from a set that
    // was broken up elsewhere is passed over. With several fitting records the first in list order
    // decides.
    for (const auto member : members)
      if (const auto found = mirrored_.find(member); !master && found != mirrored_.end() && in(found->second.master))
        master = found->second.master;
    if (!master && primary && in(*primary)) master = primary;
    if (!master) {
      const auto area = [&](DisplayID id) {
        const auto* crtc = screen.crtc(id);
        return std::uint64_t(crtc->width) * crtc->height;
      };
      master = *std::max_element(members.begin(), members.end(),
                                 [&](DisplayID a, DisplayID b) { return area(a) < area(b); });
    }
    for (const auto member : members)
      if (member != *master) masters[member] = *master;
  }
  return masters;
}

std::vector<DisplayPlacement> RandRArrangementService::placements() const {
  const auto screen = repository_.snapshot();
  if (!screen) return {};
  const auto main = screen->mainDisplay();
  const auto* mainCrtc = main ? screen->crtc(*main) : nullptr;
  // Without a main display the origin stays at X's own 0, 0. With the main display at X 1920, one
  // at X 0 is placed at -1920.
  const double originX = mainCrtc ? mainCrtc->x : 0, originY = mainCrtc ? mainCrtc->y : 0;
  const auto masters = mirrorMasters(*screen);
  std::vector<DisplayPlacement> out;
  for (const auto& display : repository_.displays(*screen)) {
    const auto* output = screen->output(display.id());
    const auto* crtc = screen->crtc(display.id());
    const std::int64_t degrees = RandRRotation::degrees(crtc->rotation);
    std::optional<Size> physical;
    // The millimetres describe the unturned monitor, so a quarter turn swaps them: 600 by 340 at
    // 90 degrees becomes 340 by 600. A size of 0 leaves the physical size empty.
    if (output->mmWidth > 0 && output->mmHeight > 0)
      physical = degrees % 180 == 0 ? Size{double(output->mmWidth), double(output->mmHeight)}
                                    : Size{double(output->mmHeight), double(output->mmWidth)};
    const auto master = masters.find(display.id());
    out.emplace_back(display.id(), hardwareKeyOf(RandRDisplayRepository::identity(*output)), display.name(),
                     display.isBuiltIn(), main == display.id(),
                     Rect(crtc->x - originX, crtc->y - originY, crtc->width, crtc->height), physical,
                     master == masters.end() ? std::nullopt : std::optional<DisplayID>(master->second), degrees,
                     /*isVirtual=*/false, /*notch=*/std::nullopt, display.systemName());
  }
  return out;
}

void RandRArrangementService::apply(const std::map<DisplayID, Point>& origins, bool permanently) {
  std::string action = "apply origins";
  for (const auto& [id, point] : origins)
    action += (action.back() == 's' ? " " : ", ") + std::to_string(id) + ": (" + number(point.x) + ", " +
              number(point.y) + ")";
  if (!permanently) action += " for the session";
  if (!repository_.isConfigurable()) return report(RandRStatus::unsupported, action);
  for (const auto& [id, point] : origins)
    if (!fitsInt32(std::round(point.x)) || !fitsInt32(std::round(point.y)))
      return report(RandRStatus::outsideScreen, action);

  const auto screen = repository_.read();
  if (!screen) return report(RandRStatus::connectionLost, action);
  const auto main = screen->mainDisplay();
  const auto* mainCrtc = main ? screen->crtc(*main) : nullptr;
  const std::int64_t originX = mainCrtc ? mainCrtc->x : 0, originY = mainCrtc ? mainCrtc->y : 0;
  const auto masters = mirrorMasters(*screen);

  // Every CRTC's new place in the main display's coordinates, mirrors with their masters.
  std::map<std::uint32_t, std::pair<std::int64_t, std::int64_t>> places;
  // Displays that `origins` does not name are listed too, because the shift below has to move them
  // along to keep the distances.
  for (const auto& crtc : screen->state.crtcs)
    if (crtc.isOn()) places[crtc.id] = {crtc.x - originX, crtc.y - originY};
  std::optional<DisplayID> atOrigin;
  for (const auto& [id, point] : origins) {
    const auto* crtc = screen->crtc(id);
    if (!crtc) return report(RandRStatus::unknownDisplay, action);
    const auto x = static_cast<std::int64_t>(std::round(point.x)), y = static_cast<std::int64_t>(std::round(point.y));
    // Places belong to CRTCs, so displays sharing one move together, and the last of them in
    // `origins` decides.
    places[crtc->id] = {x, y};
    // Mirrors follow their master's new place, except one that is given an origin of its own.
    for (const auto& [mirror, master] : masters)
      if (master == id && !origins.contains(mirror)) places[screen->crtc(mirror)->id] = {x, y};
    // A mirror that ends at 0, 0 is not made the primary.
    if (x == 0 && y == 0 && !masters.contains(id)) atOrigin = id;
  }
  // X's screen starts at 0, 0: shift every place by the same amount.
  std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
  // Example: the main display is at 0, 0 and the other is asked to go to -1920, 0. Then left is
  // -1920 and top is 0, so the other lands at X 0 and the main one at X 1920, with the distance
  // between them unchanged.
  for (const auto& [crtc, place] : places) {
    left = std::min(left, place.first);
    top = std::min(top, place.second);
  }
  auto layout = RandRLayout::of(screen->state);
  for (const auto& [crtc, place] : places) {
    auto& setting = layout.crtcs[crtc];
    // Neither can be negative after the shift, so only the upper bound is checked before the cast.
    const auto x = place.first - left, y = place.second - top;
    if (x > std::numeric_limits<std::int32_t>::max() || y > std::numeric_limits<std::int32_t>::max())
      return report(RandRStatus::outsideScreen, action);
    setting.x = static_cast<std::int32_t>(x);
    setting.y = static_cast<std::int32_t>(y);
  }
  // The display that ends at the origin is the main one.
  if (atOrigin && atOrigin != main) layout.primary = screen->output(*atOrigin)->id;
  // Places X cannot hold are refused as asked, before the desktop settles.
  const auto& state = screen->state;
  if (const auto refusal =
          planChange(RandRLayout::of(state), layout, state.minWidth, state.minHeight, state.maxWidth, state.maxHeight)
              .refusal)
    return report(*refusal, action);
  report(applyChange(repository_.connection(), screen->state, layout).value_or(0), action);
}

void RandRArrangementService::setMirror(DisplayID display, std::optional<DisplayID> master) {
  const std::string action =
      "mirror " + std::to_string(display) + " of " + (master ? std::to_string(*master) : std::string("nothing"));
  if (!repository_.isConfigurable()) return report(RandRStatus::unsupported, action);
  const auto screen = repository_.read();
  if (!screen) return report(RandRStatus::connectionLost, action);
  const auto* crtc = screen->crtc(display);
  const auto* masterCrtc = master ? screen->crtc(*master) : nullptr;
  // Past this check both displays are known to have a CRTC, which startMirror and stopMirror rely
  // on without checking again.
  if (!crtc || (master && (!masterCrtc || *master == display))) return report(RandRStatus::unknownDisplay, action);
  if (master) return startMirror(*screen, display, *master, action);
  stopMirror(*screen, display, action);
}

// Fits the whole set again, not just the new mirror: the master, its present mirrors and `display`
// all get modes from mirrorModes and are put at the master's corner. The master has to stay first
// in `outputs`, because the uses of front() below mean it.
void RandRArrangementService::startMirror(const RandRDisplayRepository::Screen& screen, DisplayID display,
                                          DisplayID master, const std::string& action) {
  const auto* crtc = screen.crtc(display);
  const auto* output = screen.output(display);
  const auto* masterCrtc = screen.crtc(master);
  if (masterCrtc->id == crtc->id) return report(0, action);  // one CRTC shows both already
  // The master's place, at one size with the master and the mirrors it has.
  std::vector<const RandROutput*> outputs{screen.output(master)};
  std::vector<DisplayID> others;
  for (const auto& [mirror, itsMaster] : mirrorMasters(screen))
    if (itsMaster == master && mirror != display) {
      outputs.push_back(screen.output(mirror));
      others.push_back(mirror);
    }
  outputs.push_back(output);
  const auto modes = mirrorModes(screen.state, outputs, masterCrtc->mode);
  if (!modes) return report(RandRStatus::noCommonMode, action);

  auto layout = RandRLayout::of(screen.state);
  const auto place = [&](const RandRCrtc& shown, std::uint32_t outputId, std::uint16_t rotation) {
    layout.crtcs[shown.id] = RandRLayout::setting(screen.state, modes->at(outputId), masterCrtc->x, masterCrtc->y,
                                                  rotation, shown.outputs);
  };
  const std::uint16_t turn = masterCrtc->rotation & RandRRotation::rotations;
  // The new mirror takes the master's turn where its CRTC supports it, and otherwise keeps its own
  // rotation.
  place(*crtc, output->id, (crtc->rotations & turn) ? turn : crtc->rotation);
  place(*masterCrtc, outputs.front()->id, masterCrtc->rotation);
  for (const auto other : others) place(*screen.crtc(other), screen.output(other)->id, screen.crtc(other)->rotation);
  if (screen.state.primary == output->id) layout.primary = outputs.front()->id;
  const auto refusal = applyChange(repository_.connection(), screen.state, layout);
  // `screen` still holds the places from before the change. A display at 1920, 0 beside a master
  // at 0, 0 is kept as 1920, 0. Moved on to a master at 4480, 0, it is kept as 0 + 1920 - 4480 =
  // -2560, which still leads back to X 1920.
  if (!refusal) {
    // How it stood, to go back there when it stops; and the master's own mode while it shows another.
    Mirrored was{master, crtc->mode, std::int64_t(crtc->x) - masterCrtc->x, std::int64_t(crtc->y) - masterCrtc->y};
    // Moving from one master to another keeps where it stood before it first mirrored.
    if (const auto before = mirrored_.find(display); before != mirrored_.end())
      if (const auto* old = screen.crtc(before->second.master))
        was = {master, before->second.mode, old->x + before->second.fromMasterX - masterCrtc->x,
               old->y + before->second.fromMasterY - masterCrtc->y};
    mirrored_[display] = was;
    // When master and mirror swap roles the old record has to go: with two opposite records,
    // mirrorMasters would follow whichever display is listed first.
    if (const auto back = mirrored_.find(master); back != mirrored_.end() && back->second.master == display)
      mirrored_.erase(back);
    const auto shared = modes->at(outputs.front()->id);
    if (others.empty()) resizedMasters_.erase(master);  // a set that ended elsewhere leaves nothing to put back
    if (shared != masterCrtc->mode && !resizedMasters_.contains(master))
      resizedMasters_[master] = {masterCrtc->mode, shared};
  }
  report(refusal.value_or(0), action);
}

// Serves a mirror and also a master leaving its own set; the latter has no entry in `masters`, so
// it is placed like a mirror without a record. The order of steps matters: the master's mode goes
// back first, then a CRTC and a mode are chosen, and the place is then checked against the layout
// as changed so far.
void RandRArrangementService::stopMirror(const RandRDisplayRepository::Screen& screen, DisplayID display,
                                         const std::string& action) {
  const auto* crtc = screen.crtc(display);
  const auto* output = screen.output(display);
  const auto masters = mirrorMasters(screen);
  const auto itsMaster = masters.find(display);
  const bool mirrored = itsMaster != masters.end() || std::any_of(masters.begin(), masters.end(), [&](const auto& m) {
                          return m.second == display;
                        });
  // Nothing to undo on the screen, so this counts as success and only a stale record is dropped.
  if (!mirrored) {
    mirrored_.erase(display);
    return report(0, action);
  }
  auto layout = RandRLayout::of(screen.state);
  const auto record = mirrored_.find(display);
  const RandRCrtc* masterCrtc = itsMaster != masters.end() ? screen.crtc(itsMaster->second) : nullptr;
  const bool remembered = record != mirrored_.end() && masterCrtc && record->second.master == itsMaster->second;

  // The master shows its own mode again once nothing mirrors it, unless it was changed meanwhile.
  const bool lastMirror = masterCrtc && std::none_of(masters.begin(), masters.end(), [&](const auto& m) {
                            return m.second == itsMaster->second && m.first != display;
                          });
  const auto resized = lastMirror ? resizedMasters_.find(itsMaster->second) : resizedMasters_.end();
  if (resized != resizedMasters_.end() && masterCrtc->mode == resized->second.shown &&
      screen.output(itsMaster->second)->offers(resized->second.own)) {
    auto& setting = layout.crtcs[masterCrtc->id];
    setting = RandRLayout::setting(screen.state, resized->second.own, setting.x, setting.y, setting.rotation,
                                   setting.outputs);
  }

  // Its own CRTC, or a free one when it shares its CRTC with the master.
  std::uint32_t own = crtc->id;
  if (crtc->outputs.size() > 1) {
    const auto free = std::find_if(output->crtcs.begin(), output->crtcs.end(), [&](std::uint32_t id) {
      const auto* candidate = screen.state.crtc(id);
      return candidate && !candidate->isOn() && candidate->outputs.empty();
    });
    if (free == output->crtcs.end()) return report(RandRStatus::noFreeCrtc, action);
    own = *free;
    // Without this, both CRTCs would claim the output in the new layout.
    std::erase(layout.crtcs[crtc->id].outputs, output->id);
  }
  // Back to the mode it had, where it stood beside its master when it began to mirror here
  // unless another display stands there now; otherwise right of the others. The desktop then
  // settles around it.
  auto mode = remembered && output->offers(record->second.mode) ? record->second.mode : crtc->mode;
  // The shared CRTC's mode may be one this output does not offer; the first mode it lists is taken
  // then.
  if (!output->offers(mode) && own != crtc->id) mode = output->modes.empty() ? 0 : output->modes.front();
  const auto rotation = own == crtc->id ? crtc->rotation : RandRRotation::rotate0;
  const auto placed = [&](std::int64_t x, std::int64_t y) {
    return RandRLayout::setting(screen.state, mode, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                rotation, {output->id});
  };
  // Two rectangles overlap when each begins before the other ends, on both axes. Touching edges
  // are free: beside a display 1920 wide at X 0 and at the same height, X 1920 is free and X 1919
  // is taken. The sums are 64-bit, since a place near the int32 limit plus a width would overflow.
  const auto taken = [&](const RandRCrtcSetting& wanted) {
    return std::any_of(layout.crtcs.begin(), layout.crtcs.end(), [&](const auto& entry) {
      const auto& [id, other] = entry;
      return id != own && other.isOn() && wanted.x < std::int64_t(other.x) + other.width() &&
             other.x < std::int64_t(wanted.x) + wanted.width() && wanted.y < std::int64_t(other.y) + other.height() &&
             other.y < std::int64_t(wanted.y) + wanted.height();
    });
  };
  std::optional<RandRCrtcSetting> setting;
  if (remembered) {
    const auto x = std::int64_t(masterCrtc->x) + record->second.fromMasterX;
    const auto y = std::int64_t(masterCrtc->y) + record->second.fromMasterY;
    // A place left of or above the screen's corner is shifted back when the desktop settles.
    if (fitsInt32(static_cast<double>(x)) && fitsInt32(static_cast<double>(y)) && !taken(placed(x, y)))
      setting = placed(x, y);
  }
  if (!setting) {
    // Finds the rightmost edge in use: displays 1920 and 2560 wide, side by side from X 0, give
    // 4480. It is checked against the limit before `placed` narrows it to 32 bits.
    std::int64_t right = 0;
    for (const auto& [id, other] : layout.crtcs)
      if (id != own && other.isOn()) right = std::max(right, std::int64_t(other.x) + other.width());
    if (right > maxPlace) return report(RandRStatus::outsideScreen, action);
    setting = placed(right, crtc->y);
  }
  if (own == crtc->id) setting->outputs = crtc->outputs;
  layout.crtcs[own] = *setting;
  const auto refusal = applyChange(repository_.connection(), screen.state, layout);
  if (!refusal) {
    mirrored_.erase(display);
    if (resized != resizedMasters_.end()) resizedMasters_.erase(resized);
  }
  report(refusal.value_or(0), action);
}

// Code 0 is success and returns; any other code throws, so a caller of apply or setMirror learns
// of a refusal only through the exception.
void RandRArrangementService::report(std::int32_t code, const std::string& action) const {
  if (code == 0) {
    logger_.notice("Did {}", action);
    return;
  }
  logger_.error("Failed to {}: RandR status {}", action, code);
  throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, code);
}

}  // namespace tarnivox
