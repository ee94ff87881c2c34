/*
 * Passes the gamma dimming service's table calls on to the desk's gamma interface. acceptsTables
 * rules out displays that get no table, tablesInEffect reads the current curves, and setTables and
 * restoreSystemTables write and reset them.
 */
#include "Platform/Brightness/DeskGammaTables.hpp"

#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"
#include "Platform/Display/SidecarCoreService.hpp"
#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

bool DeskGammaTables::acceptsTables(DisplayID display) const {
  const DisplayServer server(desk_);
  return server.vendorNumber(display) != VirtualScreenConfig::vendorID &&
         !SidecarCoreService::isSidecar(desk_, display) && gamma_.tableCapacity(display) > 0;
}

std::optional<ChannelTables> DeskGammaTables::tablesInEffect(DisplayID display) const {
  const std::uint32_t capacity = gamma_.tableCapacity(display);
  if (capacity == 0) return std::nullopt;
  ChannelTables tables{std::vector<float>(capacity), std::vector<float>(capacity), std::vector<float>(capacity)};
  std::uint32_t count = 0;
  // A non-zero status and a count of zero both mean that there is no usable table.
  if (gamma_.getTransferByTable(display, capacity, tables.red.data(), tables.green.data(), tables.blue.data(),
                                &count) != 0 ||
      count == 0)
    return std::nullopt;
  // The server may fill fewer entries than the capacity: with room for 256 and a count of 128, the
  // unused 128 zeros are cut off.
  for (auto* table : {&tables.red, &tables.green, &tables.blue}) table->resize(count);
  return tables;
}

std::int32_t DeskGammaTables::setTables(DisplayID display, const ChannelTables& tables) {
  // The red size is passed as the count for the three channels, so green and blue must be at least
  // as long.
  return gamma_.setTransferByTable(display, static_cast<std::uint32_t>(tables.red.size()), tables.red.data(),
                                   tables.green.data(), tables.blue.data());
}

void DeskGammaTables::restoreSystemTables() { gamma_.restoreColorSyncSettings(); }

}  // namespace tarnivox
