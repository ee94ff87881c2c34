#pragma once
#include <optional>

#include "Entities/XDR/XDRBoostBlock.hpp"
#include "Entities/XDR/XDRConditions.hpp"

namespace tarnivox::XDRBoostPolicy {

// The reason boost is blocked, first match in the order disconnected, sleep, locked, low power,
// serious or critical thermal state; nothing when boost is allowed.
std::optional<XDRBoostBlock> block(const XDRConditions& conditions, bool isConnected);

}  // namespace tarnivox::XDRBoostPolicy
