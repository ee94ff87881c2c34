/*
 * Builds identity tables and looks colours up in tables, each channel independently.
 */
#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/Common/ClosedRange.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox {
namespace {

float sample(const std::vector<float>& table, float component) {
  const float x = unitLimited(component);
  // Must precede the size arithmetic, since size() - 1 would wrap around for an empty table.
  if (table.empty()) return x;
  const auto last = static_cast<float>(table.size() - 1);
  // With 256 entries, 0.5 gives 127.5 and so entry 128.
  const auto index = static_cast<std::size_t>(std::round(last * x));
  // A very large size can round up as a float, so the index is limited again.
  return table[std::min(index, table.size() - 1)];
}

}  // namespace

ChannelTables ChannelTables::linear(int count) {
  std::vector<float> table;
  if (count > 0) {
    table.reserve(static_cast<std::size_t>(count));
    // A single entry would otherwise divide 0 by 0; it becomes 0.
    const auto divisor = static_cast<float>(std::max(count - 1, 1));
    for (int i = 0; i < count; ++i) table.push_back(static_cast<float>(i) / divisor);
  }
  return {table, table, table};
}

ChannelTables::Components ChannelTables::apply(Components color) const {
  return {sample(red, color.red), sample(green, color.green), sample(blue, color.blue)};
}

}  // namespace tarnivox
