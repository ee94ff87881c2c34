#include "Linux/RandR/RandRDisplayControl.hpp"

#include <algorithm>
#include <limits>

#include "Linux/RandR/RandRChange.hpp"

namespace tarnivox {

namespace {

[[noreturn]] void fail(std::int32_t status) {
  throw DisplayConnectionError(DisplayConnectionErrorCase::failed, status);
}

}  // namespace

RandRDisplayControl::RandRDisplayControl(RandRDisplayRepository& repository) : repository_(repository) {
  if (!repository_.isConfigurable())
    logger_.error("Displays cannot be switched off on XWayland; soft disconnect disabled");
}

DisplayID RandRDisplayControl::mainDisplay() const {
  const auto screen = repository_.read();
  return screen ? screen->mainDisplay().value_or(0) : 0;
}

void RandRDisplayControl::setEnabled(bool enabled, DisplayID display) {
  if (!repository_.isConfigurable()) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  enabled ? enable(display) : disable(display);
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
  std::erase(setting.outputs, output->id);
  if (setting.outputs.empty()) setting = RandRCrtcSetting{};
  const bool primary = screen->state.primary == output->id;
  if (primary) {
    // The main display's part goes to the display at the origin, else the first that stays on.
    std::uint32_t next = 0;
    for (const auto other : screen->online) {
      if (other == output->id) continue;
      const auto* shown = screen->state.crtc(screen->state.output(other)->crtc);
      if (!next || (shown->x == 0 && shown->y == 0)) next = other;
    }
    layout.primary = next;
  }
  if (const auto refusal = applyChange(repository_.connection(), screen->state, layout)) fail(*refusal);
  off_[display] = Shown{crtc->id, crtc->mode, crtc->x, crtc->y, crtc->rotation, primary};
}

void RandRDisplayControl::enable(DisplayID display) {
  const auto screen = repository_.read();
  if (!screen) fail(RandRStatus::connectionLost);
  const auto* output = screen->output(display);
  if (!output) fail(RandRStatus::unknownDisplay);
  if (screen->crtc(display)) return;  // already on
  if (output->modes.empty()) fail(RandRStatus::unknownDisplay);
  const auto remembered = off_.contains(display) ? std::optional<Shown>(off_.at(display)) : std::nullopt;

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

  const auto mode = remembered && output->offers(remembered->mode) ? remembered->mode : output->modes.front();
  std::int64_t x = 0, y = 0;
  if (remembered) {
    x = remembered->x;
    y = remembered->y;
  } else {
    for (const auto& other : screen->state.crtcs)
      if (other.isOn()) x = std::max<std::int64_t>(x, std::int64_t(other.x) + other.width);
  }
  if (x > std::numeric_limits<std::int32_t>::max()) fail(RandRStatus::outsideScreen);
  const auto* offers = screen->state.crtc(crtc);
  const std::uint16_t rotation = remembered && (offers->rotations & remembered->rotation & RandRRotation::rotations)
                                     ? remembered->rotation
                                     : RandRRotation::rotate0;
  auto layout = RandRLayout::of(screen->state);
  layout.crtcs[crtc] = RandRLayout::setting(screen->state, mode, static_cast<std::int32_t>(x),
                                            static_cast<std::int32_t>(y), rotation, {output->id});
  if (remembered && remembered->primary) layout.primary = output->id;
  if (const auto refusal = applyChange(repository_.connection(), screen->state, layout)) fail(*refusal);
  off_.erase(display);
}

}  // namespace tarnivox
