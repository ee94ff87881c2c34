#pragma once
// The simulated desk's display server as the gamma dimming service's tables.

#include "Platform/Brightness/GammaTables.hpp"
#include "System/Gamma/DisplayGamma.hpp"

namespace tarnivox {

class DeskGammaTables : public GammaTables {
 public:
  explicit DeskGammaTables(DeskState& desk) : desk_(desk), gamma_(desk) {}

  bool acceptsTables(DisplayID display) const override;
  std::optional<ChannelTables> tablesInEffect(DisplayID display) const override;
  std::int32_t setTables(DisplayID display, const ChannelTables& tables) override;
  void restoreSystemTables() override;

 private:
  DeskState& desk_;
  DisplayGamma gamma_;
};

}  // namespace tarnivox
