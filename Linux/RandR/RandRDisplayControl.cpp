/*
 * Switches single displays off and on by editing a copy of the current layout and passing it to
 * applyChange. disable keeps what the display showed, and where it stood beside a neighbour, in
 * off_; enable uses that entry to put it back and erases it once the change went through. Failures
 * leave as DisplayConnectionError carrying a RandRStatus or the server's status.
 */
#include "Linux/RandR/RandRDisplayControl.hpp"

#include <algorithm>
#include <limits>

#include "Linux/RandR/RandRChange.hpp"

namespace tarnivox {

namespace {

[[noreturn]] void fail(std::int32_t status) {
  throw DisplayConnectionError(DisplayConnectionErrorCase::failed, status);
}

bool mirrors(const RandRCrtc& a, const RandRCrtc& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

RandRDisplayControl::RandRDisplayControl(RandRDisplayRepository& repository) : repository_(repository) {}

void RandRDisplayControl::sayWhyUnsupported() const {
  if (!repository_.isConfigurable())
    logger_.error("Displays cannot be switched off on XWayland; soft disconnect disabled");
}

DisplayID RandRDisplayControl::mainDisplay() const {
  // 0 stands for no main display, whether there is no snapshot or the snapshot names none.
  const auto screen = repository_.snapshot();
  return screen ? screen->mainDisplay().value_or(0) : 0;
}

void RandRDisplayControl::setEnabled(bool enabled, DisplayID display) {
  if (!repository_.isConfigurable()) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  enabled ? enable(display) : disable(display);
  // Reached when enable or disable did not throw, which includes a display that already was in the
  // wanted state.
  logger_.notice("Display {} {}", display, enabled ? "connected" : "disconnected");
}

void RandRDisplayControl::disable(DisplayID display) {
  const auto screen = repository_.read();
  if (!screen) fail(RandRStatus::connectionLost);
  const auto* output = screen->output(display);
  if (!output) fail(RandRStatus::unknownDisplay);
  const auto* crtc = screen->crtc(display);
  if (!crtc) return;  // already off
  if (screen->online.size() <= 1) fail(RandRStatus::lastDisplay);

  auto layout = RandRLayout::of(screen->state);
  auto& setting = layout.crtcs[crtc->id];
  // A CRTC may feed several outputs. It goes off when this was its last one; otherwise it keeps
  // showing the others.
  std::erase(setting.outputs, output->id);
  if (setting.outputs.empty()) setting = RandRCrtcSetting{};
  const bool primary = screen->state.primary == output->id;
  // The main display's part goes to the display at the origin, else the first that stays on;
  // this display's place is kept from the display it mirrors, else from that one too.
  const auto shownOf = [&](std::uint32_t other) { return screen->state.crtc(screen->state.output(other)->crtc); };
  // An output ID of 0 means none found yet. `next` starts as the first other display and is
  // replaced by one at the origin, while `neighbour` stays with the first mirror found. The loop
  // reads `shown` directly, so it relies on each online output having a CRTC.
  std::uint32_t next = 0, neighbour = 0;
  for (const auto other : screen->online) {
    if (other == output->id) continue;
    const auto* shown = shownOf(other);
    if (!next || (shown->x == 0 && shown->y == 0)) next = other;
    if (!neighbour && mirrors(*shown, *crtc)) neighbour = other;
  }
  if (!neighbour) neighbour = next;
  const RandRCrtc* neighbourShown = neighbour ? shownOf(neighbour) : nullptr;
  if (primary) layout.primary = next;
  if (const auto refusal = applyChange(repository_.connection(), screen->state, layout)) fail(*refusal);
  // Stored after the change succeeded, so a refused one leaves off_ as it was. The values come
  // from the state read before the change, not from the edited layout.
  Shown was{crtc->id, crtc->mode, crtc->x, crtc->y, crtc->rotation, primary};
  if (neighbourShown) {
    was.neighbour = neighbour;
    // The place is kept as an offset because the neighbour may move meanwhile. A display at x = 0
    // whose neighbour stood at 1280 stores -1280.
    was.fromNeighbourX = crtc->x - neighbourShown->x;
    was.fromNeighbourY = crtc->y - neighbourShown->y;
  }
  off_[display] = was;
}

void RandRDisplayControl::enable(DisplayID display) {
  const auto screen = repository_.read();
  if (!screen) fail(RandRStatus::connectionLost);
  const auto* output = screen->output(display);
  if (!output) fail(RandRStatus::unknownDisplay);
  if (screen->crtc(display)) return;  // already on
  if (output->modes.empty()) fail(RandRStatus::unknownDisplay);
  const auto found = off_.find(display);
  const Shown* remembered = found != off_.end() ? &found->second : nullptr;  // erased only once placed

  // A CRTC is free when it is off, holds no outputs and is among those this output can use.
  const auto isFree = [&](std::uint32_t id) {
    const auto* crtc = screen->state.crtc(id);
    return crtc && !crtc->isOn() && crtc->outputs.empty() &&
           std::find(output->crtcs.begin(), output->crtcs.end(), id) != output->crtcs.end();
  };
  std::uint32_t crtc = 0;
  if (remembered && isFree(remembered->crtc)) crtc = remembered->crtc;
  for (const auto candidate : output->crtcs)
    if (!crtc && isFree(candidate)) crtc = candidate;
  if (!crtc) fail(RandRStatus::noFreeCrtc);

  // The old mode may no longer be offered, and then the output's first mode is taken; the check
  // above made sure there is one.
  const auto mode = remembered && output->offers(remembered->mode) ? remembered->mode : output->modes.front();
  const auto* offers = screen->state.crtc(crtc);
  // The CRTC found may not be the remembered one, so the old rotation is used only if this CRTC
  // supports it. isFree has already shown that `offers` is not null.
  const std::uint16_t rotation = remembered && (offers->rotations & remembered->rotation & RandRRotation::rotations)
                                     ? remembered->rotation
                                     : RandRRotation::rotate0;
  auto layout = RandRLayout::of(screen->state);
  auto setting = RandRLayout::setting(screen->state, mode, 0, 0, rotation, {output->id});

  // Right of the others: a display this run did not switch off, or one whose place is taken.
  std::int64_t right = 0;
  for (const auto& other : screen->state.crtcs)
    if (other.isOn()) right = std::max<std::int64_t>(right, std::int64_t(other.x) + other.width);
  // The default place starts at the right edge of the rightmost display: with one display 1920
  // wide at 0 and one 1280 wide at 1920, x is 3200.
  std::int64_t x = right, y = 0;
  if (remembered) {
    x = remembered->x;
    y = remembered->y;
    // Beside the display it was kept from, wherever that stands now.
    const auto* neighbour = remembered->neighbour ? screen->state.output(remembered->neighbour) : nullptr;
    const auto* shown = neighbour ? screen->state.crtc(neighbour->crtc) : nullptr;
    const bool beside = shown && shown->isOn();
    if (beside) {
      x = std::int64_t(shown->x) + remembered->fromNeighbourX;
      y = std::int64_t(shown->y) + remembered->fromNeighbourY;
    }
    // A mirror comes back onto its master's place; any other display only where nothing stands.
    const bool mirror = beside && remembered->fromNeighbourX == 0 && remembered->fromNeighbourY == 0;
    // The comparisons are strict, so displays that merely touch do not overlap: one starting at x
    // = 1920 fits beside one that covers 0 to 1920.
    const auto overlaps = [&](const RandRCrtc& other) {
      return other.isOn() && x < std::int64_t(other.x) + other.width && std::int64_t(other.x) < x + setting.width() &&
             y < std::int64_t(other.y) + other.height && std::int64_t(other.y) < y + setting.height();
    };
    if (!mirror && std::any_of(screen->state.crtcs.begin(), screen->state.crtcs.end(), overlaps)) {
      x = right;
      y = 0;
    }
  }
  // X's screen starts at 0, 0: a place left of or above it shifts every display by as much.
  const std::int64_t shiftX = std::max<std::int64_t>(0, -x), shiftY = std::max<std::int64_t>(0, -y);
  // With the neighbour now at 0 and an offset of -1280, x is -1280 and shiftX is 1280: the
  // neighbour moves to 1280 and this display lands at 0. The sums are checked in 64 bits before
  // they are narrowed.
  for (auto& [id, other] : layout.crtcs) {
    if (!other.isOn()) continue;
    if (std::int64_t(other.x) + shiftX > std::numeric_limits<std::int32_t>::max() ||
        std::int64_t(other.y) + shiftY > std::numeric_limits<std::int32_t>::max())
      fail(RandRStatus::outsideScreen);
    other.x = static_cast<std::int32_t>(other.x + shiftX);
    other.y = static_cast<std::int32_t>(other.y + shiftY);
  }
  x += shiftX;
  y += shiftY;
  if (x > std::numeric_limits<std::int32_t>::max() || y > std::numeric_limits<std::int32_t>::max())
    fail(RandRStatus::outsideScreen);
  setting.x = static_cast<std::int32_t>(x);
  setting.y = static_cast<std::int32_t>(y);
  layout.crtcs[crtc] = std::move(setting);
  // The primary output changes back only if this display held it when it was switched off.
  if (remembered && remembered->primary) layout.primary = output->id;
  if (const auto refusal = applyChange(repository_.connection(), screen->state, layout)) fail(*refusal);
  // Erased last: a refused change has thrown by now, so another attempt still finds the old place.
  // `remembered` points into this entry and must not be used afterwards.
  off_.erase(display);
}

}  // namespace tarnivox
