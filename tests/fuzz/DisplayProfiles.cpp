// Remembered display sets come from the user-defaults store and from imported settings files:
// any bytes must be read or refused without a crash; what is read writes back equal, and
// planning and capturing over it, with the remembered desk connected again, never fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Restore/DisplayProfiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  try {
    auto profiles = DisplayProfiles::fromJson(json::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (DisplayProfiles::fromJson(profiles.toJson()) != profiles) std::abort();
    if (profiles.profiles.empty()) return 0;

    // The first remembered desk, connected again as it was remembered (mirrors by member index).
    const auto& members = profiles.profiles.front().members;
    std::vector<DisplayState> states;
    for (std::size_t i = 0; i < members.size() && i < 16; ++i) {
      const auto& m = members[i];
      std::optional<DisplayID> mirrorOf;
      if (m.mirrorOf && *m.mirrorOf >= 0 && *m.mirrorOf < 16) mirrorOf = static_cast<DisplayID>(*m.mirrorOf + 1);
      DisplayPlacement placement(static_cast<DisplayID>(i + 1), m.identity.hardwareKey, m.identity.name,
                                 m.identity.isBuiltIn, m.isMain, Rect(m.origin, {100, 100}), std::nullopt, mirrorOf, 0,
                                 false, std::nullopt);
      std::vector<DisplayMode> modes;
      for (const auto& [native, saved] : m.modes)
        modes.push_back(DisplayMode{static_cast<std::int32_t>(modes.size()), saved.width, saved.height,
                                    saved.pixelWidth, saved.pixelHeight, saved.refreshRate, true});
      states.push_back(DisplayState{placement, std::nullopt, modes, std::nullopt});
    }
    const auto plan = profiles.plan(states, {1});
    if (plan && plan->changesMain && plan->origins.empty()) std::abort();
    profiles.capture(states);
    if (profiles.profiles.size() > DisplayProfiles::limit) std::abort();
  } catch (const DecodingError&) {
  }
  return 0;
}
