#pragma once

namespace tarnivox {

// Why extra brightness is not allowed now.
enum class XDRBoostBlock { sleep, locked, lowPower, thermal, disconnected };

}  // namespace tarnivox
