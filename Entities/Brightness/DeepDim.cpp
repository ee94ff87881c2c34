#include "Entities/Brightness/DeepDim.hpp"

namespace tarnivox::DeepDim {

float multiplier(Brightness depth) { return 1.0f - 0.97f * depth.value(); }

bool applies(std::optional<BrightnessBackend> backend) {
  return backend == BrightnessBackend::hardware || backend == BrightnessBackend::ddc;
}

std::optional<Brightness> next(bool up, bool fine, float level, Brightness deep, bool canEnter) {
  if (deep.value() > 0) return deep.stepped(!up, fine);
  // NaN compares false here, so an unreadable level never enters.
  if (up || !canEnter || !(level <= entryLevel)) return std::nullopt;
  return deep.stepped(true, fine);
}

}  // namespace tarnivox::DeepDim
