#include "Linux/RandR/RandRArrangementService.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Linux/RandR/RandRChange.hpp"

namespace tarnivox {

namespace {

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

bool fitsInt32(double value) {
  return std::isfinite(value) && value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

std::int64_t rightEdgeOfOthers(const RandRDisplayRepository::Screen& screen, std::uint32_t except) {
  std::int64_t right = 0;
  for (const auto& crtc : screen.state.crtcs)
    if (crtc.isOn() && crtc.id != except) right = std::max<std::int64_t>(right, std::int64_t(crtc.x) + crtc.width);
  return right;
}

}  // namespace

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
    for (const auto member : members)
      if (const auto found = mirrored_.find(member); !master && found != mirrored_.end() && in(found->second))
        master = found->second;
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
  const auto screen = repository_.read();
  if (!screen) return {};
  const auto main = screen->mainDisplay();
  const auto* mainCrtc = main ? screen->crtc(*main) : nullptr;
  const double originX = mainCrtc ? mainCrtc->x : 0, originY = mainCrtc ? mainCrtc->y : 0;
  const auto masters = mirrorMasters(*screen);
  std::vector<DisplayPlacement> out;
  for (const auto& display : repository_.displays(*screen)) {
    const auto* output = screen->output(display.id());
    const auto* crtc = screen->crtc(display.id());
    const std::int64_t degrees = RandRRotation::degrees(crtc->rotation);
    std::optional<Size> physical;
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
  for (const auto& crtc : screen->state.crtcs)
    if (crtc.isOn()) places[crtc.id] = {crtc.x - originX, crtc.y - originY};
  std::optional<DisplayID> atOrigin;
  for (const auto& [id, point] : origins) {
    const auto* crtc = screen->crtc(id);
    if (!crtc) return report(RandRStatus::unknownDisplay, action);
    const auto x = static_cast<std::int64_t>(std::round(point.x)), y = static_cast<std::int64_t>(std::round(point.y));
    places[crtc->id] = {x, y};
    for (const auto& [mirror, master] : masters)
      if (master == id && !origins.contains(mirror)) places[screen->crtc(mirror)->id] = {x, y};
    if (x == 0 && y == 0 && !masters.contains(id)) atOrigin = id;
  }
  // X's screen starts at 0, 0: shift every place by the same amount.
  std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
  for (const auto& [crtc, place] : places) {
    left = std::min(left, place.first);
    top = std::min(top, place.second);
  }
  auto layout = RandRLayout::of(screen->state);
  for (const auto& [crtc, place] : places) {
    auto& setting = layout.crtcs[crtc];
    const auto x = place.first - left, y = place.second - top;
    if (x > std::numeric_limits<std::int32_t>::max() || y > std::numeric_limits<std::int32_t>::max())
      return report(RandRStatus::outsideScreen, action);
    setting.x = static_cast<std::int32_t>(x);
    setting.y = static_cast<std::int32_t>(y);
  }
  // The display that ends at the origin is the main one.
  if (atOrigin && atOrigin != main) layout.primary = screen->output(*atOrigin)->id;
  report(applyChange(repository_.connection(), screen->state, layout).value_or(0), action);
}

void RandRArrangementService::setMirror(DisplayID display, std::optional<DisplayID> master) {
  const std::string action =
      "mirror " + std::to_string(display) + " of " + (master ? std::to_string(*master) : std::string("nothing"));
  if (!repository_.isConfigurable()) return report(RandRStatus::unsupported, action);
  const auto screen = repository_.read();
  if (!screen) return report(RandRStatus::connectionLost, action);
  const auto* crtc = screen->crtc(display);
  const auto* output = screen->output(display);
  const auto* masterCrtc = master ? screen->crtc(*master) : nullptr;
  if (!crtc || (master && (!masterCrtc || *master == display))) return report(RandRStatus::unknownDisplay, action);
  auto layout = RandRLayout::of(screen->state);

  if (master) {
    // The master's place, with the mode of the master's size whose rate is nearest.
    std::uint32_t mode = crtc->mode;
    const auto* shown = screen->state.mode(masterCrtc->mode);
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto id : output->modes) {
      const auto* candidate = screen->state.mode(id);
      if (!shown || !candidate || candidate->width != shown->width || candidate->height != shown->height) continue;
      const double distance = std::abs(candidate->refreshRate() - shown->refreshRate());
      if (distance < bestDistance) {
        bestDistance = distance;
        mode = id;
      }
    }
    const std::uint16_t turn = masterCrtc->rotation & RandRRotation::rotations;
    const std::uint16_t rotation = (crtc->rotations & turn) ? turn : crtc->rotation;
    if (masterCrtc->id == crtc->id) return report(0, action);  // one CRTC shows both already
    layout.crtcs[crtc->id] =
        RandRLayout::setting(screen->state, mode, masterCrtc->x, masterCrtc->y, rotation, crtc->outputs);
    if (screen->state.primary == output->id) layout.primary = screen->output(*master)->id;
  } else {
    const auto masters = mirrorMasters(*screen);
    const bool mirrored = masters.contains(display) || std::any_of(masters.begin(), masters.end(),
                                                                   [&](const auto& m) { return m.second == display; });
    if (!mirrored) {
      mirrored_.erase(display);
      return report(0, action);
    }
    const auto right = rightEdgeOfOthers(*screen, crtc->id);
    if (right > std::numeric_limits<std::int32_t>::max()) return report(RandRStatus::outsideScreen, action);
    if (crtc->outputs.size() > 1) {
      // It shares its CRTC: it goes on a free one of its own.
      const auto free = std::find_if(output->crtcs.begin(), output->crtcs.end(), [&](std::uint32_t id) {
        const auto* candidate = screen->state.crtc(id);
        return candidate && !candidate->isOn() && candidate->outputs.empty();
      });
      if (free == output->crtcs.end()) return report(RandRStatus::noFreeCrtc, action);
      auto rest = crtc->outputs;
      std::erase(rest, output->id);
      layout.crtcs[crtc->id].outputs = rest;
      const auto mode = output->offers(crtc->mode) ? crtc->mode : output->modes.empty() ? 0 : output->modes.front();
      layout.crtcs[*free] = RandRLayout::setting(screen->state, mode, static_cast<std::int32_t>(right), crtc->y,
                                                 RandRRotation::rotate0, {output->id});
    } else {
      layout.crtcs[crtc->id].x = static_cast<std::int32_t>(right);
    }
  }
  const auto refusal = applyChange(repository_.connection(), screen->state, layout);
  if (!refusal) {
    if (master) {
      mirrored_[display] = *master;
      if (const auto back = mirrored_.find(*master); back != mirrored_.end() && back->second == display)
        mirrored_.erase(back);
    } else {
      mirrored_.erase(display);
    }
  }
  report(refusal.value_or(0), action);
}

void RandRArrangementService::report(std::int32_t code, const std::string& action) const {
  if (code == 0) {
    logger_.notice("Did {}", action);
    return;
  }
  logger_.error("Failed to {}: RandR status {}", action, code);
  throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, code);
}

}  // namespace tarnivox
