// Mode conditions are read from the presets file and studio settings: any bytes must be read
// or refused without a crash, and what is read must write back to an equal condition.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "Entities/Display/ModeCondition.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  try {
    const auto condition = ModeCondition::fromJson(json::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    const DisplayMode mode{1, 1920, 1080, condition.width(), condition.height(), 60, true};
    if (condition.kind() == ModeCondition::Kind::resolution && !condition.matches(mode)) std::abort();
    (void)title(std::vector{condition, ModeCondition::aspectAtLeast(16, 9)});
    if (ModeCondition::fromJson(condition.toJson()) != condition) std::abort();
  } catch (const DecodingError&) {
  }
  return 0;
}
