#include "Entities/VirtualScreen/MirrorState.hpp"

#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

MirrorState::HiDPIDecision MirrorState::hiDPIDecision(std::uint32_t backingSerial) const {
  // Already a mirroring source: mirroring it again would break the other mirrors.
  if (hasMirrors) return HiDPIDecision::refuse;
  if (!master) return inMirrorSet ? HiDPIDecision::recover : HiDPIDecision::proceed;
  if (master->kind == Master::Kind::missing) return HiDPIDecision::recover;
  // Still mirroring a backing of its own from before.
  if (master->vendor == VirtualScreenConfig::vendorID && master->serial == backingSerial)
    return HiDPIDecision::recover;
  return HiDPIDecision::refuse;
}

}  // namespace tarnivox
