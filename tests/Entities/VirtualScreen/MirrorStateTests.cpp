/*
 * Pins the table by which a MirrorState chooses to proceed, recover or refuse when HiDPI is
 * requested, given the number of the expected backing screen.
 */
#include <gtest/gtest.h>

#include "Entities/VirtualScreen/MirrorState.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {
namespace {

using Decision = MirrorState::HiDPIDecision;
using Master = MirrorState::Master;

TEST(MirrorStateTests, HiDPIDecision) {
  constexpr std::uint32_t backing = 0xABCD1234;
  struct Case {
    MirrorState state;
    Decision decision;
  };
  // With the first flag off the answer is proceed. With both flags on it is refuse, even for a
  // matching master. With just the first on, an unknown or missing master, or an online one
  // matching both vendor and backing number, can be recovered; a mismatch in either is refused.
  const Case cases[] = {
      {{false, false, std::nullopt}, Decision::proceed},
      {{true, false, std::nullopt}, Decision::recover},
      {{true, true, std::nullopt}, Decision::refuse},
      {{true, true, Master::online(VirtualScreenConfig::vendorID, backing)}, Decision::refuse},
      {{true, false, Master::missing()}, Decision::recover},
      {{true, false, Master::online(VirtualScreenConfig::vendorID, backing)}, Decision::recover},
      {{true, false, Master::online(VirtualScreenConfig::vendorID, backing + 1)}, Decision::refuse},
      {{true, false, Master::online(0x10AC, backing)}, Decision::refuse},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].state.hiDPIDecision(backing), cases[i].decision) << "case " << i;
}

}  // namespace
}  // namespace tarnivox
