#pragma once
#include <vector>

namespace tarnivox {

// Red, green and blue transfer tables of single-precision values in 0...1, as the display
// gamma interface takes them: entry i is the output for input i/(count−1). Each channel is
// handled by itself, so the lengths may differ.
struct ChannelTables {
  struct Components {
    float red = 0;
    float green = 0;
    float blue = 0;
    friend bool operator==(const Components&, const Components&) = default;
  };

  std::vector<float> red;
  std::vector<float> green;
  std::vector<float> blue;

  // Identity tables of `count` entries per channel: entry i = i / max(count − 1, 1).
  // A count of 0 or below gives empty tables.
  static ChannelTables linear(int count);

  // Each component looked up in its own table at the nearest entry (halves away from zero),
  // the component first limited to 0...1 (NaN counts as 0). An empty table gives the limited
  // component itself.
  Components apply(Components color) const;

  friend bool operator==(const ChannelTables&, const ChannelTables&) = default;
};

}  // namespace tarnivox
