/*
 * Converts between the float channel tables an application supplies and the 16-bit ramps a CRTC
 * holds. Going in, each channel is resampled to the CRTC's size, scaled and rounded; going out,
 * each level is divided by full scale. Nothing is kept between calls.
 */
#include "Linux/CrtcGamma/GammaRamps.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox {

namespace {

constexpr float fullScale = 65535.0f;

// NaN is caught first because clamp would pass it through, and rounding it has no defined result.
float limited(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// `table` read at x in 0...1.
float sample(const std::vector<float>& table, double x) {
  if (table.empty()) return static_cast<float>(x);
  if (table.size() == 1) return limited(table.front());
  const double position = x * static_cast<double>(table.size() - 1);
  // At x = 1 the position is the last index, so low stops one entry earlier and the fraction
  // becomes 1, which keeps low + 1 inside the table.
  const auto low = std::min(static_cast<std::size_t>(position), table.size() - 2);
  const double fraction = position - static_cast<double>(low);
  const double a = limited(table[low]);
  const double b = limited(table[low + 1]);
  return static_cast<float>(a + (b - a) * fraction);
}

std::vector<std::uint16_t> fittedChannel(const std::vector<float>& table, std::size_t size, float scale) {
  std::vector<std::uint16_t> out(size);
  const float factor = limited(scale);
  // A single entry divides by 1 instead of 0 and so reads the table's start.
  const double last = size > 1 ? static_cast<double>(size - 1) : 1.0;
  for (std::size_t i = 0; i < size; ++i) {
    const float value = sample(table, static_cast<double>(i) / last) * factor;
    // Table {0, 0.5, 1} fitted to 5 entries: entry 1 reads position 0.5, gives 0.25 and is stored
    // as 16384.
    out[i] = static_cast<std::uint16_t>(std::lround(limited(value) * fullScale));
  }
  return out;
}

std::vector<float> channelTable(const std::vector<std::uint16_t>& ramp) {
  std::vector<float> out(ramp.size());
  std::transform(ramp.begin(), ramp.end(), out.begin(),
                 [](std::uint16_t value) { return static_cast<float>(value) / fullScale; });
  return out;
}

}  // namespace

GammaRamps GammaRamps::fitted(const ChannelTables& tables, std::size_t size, ChannelTables::Components scale) {
  return {fittedChannel(tables.red, size, scale.red), fittedChannel(tables.green, size, scale.green),
          fittedChannel(tables.blue, size, scale.blue)};
}

ChannelTables GammaRamps::tables() const { return {channelTable(red), channelTable(green), channelTable(blue)}; }

}  // namespace tarnivox
