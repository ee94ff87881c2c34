#pragma once
#include <string_view>

namespace tarnivox {

// Why extra brightness is not allowed now.
enum class XDRBoostBlock { sleep, locked, lowPower, thermal, disconnected };

// The case's name, as the log writes it.
constexpr std::string_view caseName(XDRBoostBlock block) {
  switch (block) {
    case XDRBoostBlock::sleep: return "sleep";
    case XDRBoostBlock::locked: return "locked";
    case XDRBoostBlock::lowPower: return "lowPower";
    case XDRBoostBlock::thermal: return "thermal";
    case XDRBoostBlock::disconnected: return "disconnected";
  }
  return "unknown";
}

}  // namespace tarnivox
