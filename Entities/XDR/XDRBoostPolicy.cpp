/*
 * Checks the conditions one by one and reports the first that forbids boost, so the order decides
 * which reason is given.
 */
#include "Entities/XDR/XDRBoostPolicy.hpp"

namespace tarnivox::XDRBoostPolicy {

std::optional<XDRBoostBlock> block(const XDRConditions& conditions, bool isConnected) {
  if (!isConnected) return XDRBoostBlock::disconnected;
  if (conditions.isAsleep) return XDRBoostBlock::sleep;
  if (conditions.isLocked) return XDRBoostBlock::locked;
  if (conditions.isLowPowerMode) return XDRBoostBlock::lowPower;
  // Relies on the levels being declared in rising order.
  if (conditions.thermal >= ThermalLevel::serious) return XDRBoostBlock::thermal;
  return std::nullopt;
}

}  // namespace tarnivox::XDRBoostPolicy
