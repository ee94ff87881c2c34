// The protected configuration is read from the user-defaults store and from imported settings
// files: any bytes must be read or refused without a crash, what is read writes back equal,
// and drift against it never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Protection/ConfigurationSnapshot.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  try {
    const auto snapshot =
        ConfigurationSnapshot::fromJson(json::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (ConfigurationSnapshot::fromJson(snapshot.toJson()) != snapshot) std::abort();

    // Every remembered display online at its remembered origin, first one main.
    std::vector<DisplayState> states;
    DisplayID id = 1;
    if (snapshot.arrangement)
      for (const auto& [key, origin] : snapshot.arrangement->origins) {
        DisplayPlacement placement(id, key, key, false, id == 1, Rect(origin, {10, 10}), std::nullopt, std::nullopt, 0,
                                   false, std::nullopt);
        std::vector<DisplayMode> modes;
        if (const auto saved = snapshot.modes.find(key); saved != snapshot.modes.end())
          modes.push_back(DisplayMode{1, saved->second.width, saved->second.height, saved->second.pixelWidth,
                                      saved->second.pixelHeight, saved->second.refreshRate, true});
        states.push_back(DisplayState{placement, std::nullopt, modes, std::nullopt});
        if (++id > 16) break;
      }
    (void)ConfigurationSnapshot::drift(states, snapshot);
    (void)ConfigurationSnapshot::capture(states, {}, {}, snapshot);
  } catch (const DecodingError&) {
  }
  return 0;
}
