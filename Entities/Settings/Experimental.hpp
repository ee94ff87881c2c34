#pragma once
#include <string_view>

namespace tarnivox {

// The switch of the experimental features: a Boolean in the settings under this key; a
// missing key means off. Read it as `store.boolValue(Experimental::defaultsKey)`.
struct Experimental {
  static constexpr std::string_view defaultsKey = "experimentalEnabled";
};

}  // namespace tarnivox
