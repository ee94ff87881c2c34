/*
 * Turns a display by changing the rotation of its CRTC. The two queries work from the repository's
 * snapshot(), while setRotation takes its state from read(), edits one CRTC in a layout built from
 * that state and hands both to applyChange. It repeats the tests of isSupported itself, so a
 * caller that skipped the query gets an exception, not a half-made change.
 */
#include "Linux/RandR/RandRRotationService.hpp"

#include <algorithm>

#include "Linux/RandR/RandRChange.hpp"

namespace tarnivox {

namespace {

// Turns other than none that a CRTC offers.
bool turns(const RandRCrtc& crtc) { return (crtc.rotations & RandRRotation::rotations & ~RandRRotation::rotate0) != 0; }

}  // namespace

bool RandRRotationService::isSupported(DisplayID display) const {
  if (!repository_.isConfigurable()) return false;
  const auto screen = repository_.snapshot();
  const auto* crtc = screen ? screen->crtc(display) : nullptr;
  return crtc && !RandRDisplayRepository::isBuiltInOutput(screen->output(display)->name) && turns(*crtc);
}

std::int64_t RandRRotationService::rotation(DisplayID display) const {
  const auto screen = repository_.snapshot();
  const auto* crtc = screen ? screen->crtc(display) : nullptr;
  return crtc ? RandRRotation::degrees(crtc->rotation) : 0;
}

void RandRRotationService::setRotation(std::int64_t degrees, DisplayID display) {
  const auto bit = RandRRotation::bit(degrees);
  if (!bit || !repository_.isConfigurable()) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  const auto screen = repository_.read();
  const auto* crtc = screen ? screen->crtc(display) : nullptr;
  if (!crtc || RandRDisplayRepository::isBuiltInOutput(screen->output(display)->name) || !turns(*crtc) ||
      !(crtc->rotations & *bit))
    throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  auto layout = RandRLayout::of(screen->state);
  // Only the four angle bits are replaced; the bits outside the mask, the reflections, carry over.
  // A CRTC at 0x12 (90° plus 0x10) turned to 180° becomes 0x04 | 0x10 = 0x14.
  layout.crtcs[crtc->id].rotation = static_cast<std::uint16_t>(*bit | (crtc->rotation & ~RandRRotation::rotations));
  if (const auto refusal = applyChange(repository_.connection(), screen->state, layout)) {
    logger_.error("Display {} refused rotation to {}°: status {}", display, degrees, *refusal);
    throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  }
  logger_.notice("Rotated display {} to {}°", display, degrees);
}

}  // namespace tarnivox
