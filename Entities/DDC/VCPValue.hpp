#pragma once
// One reading of a DDC/CI control: the present value and the largest the monitor accepts.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tarnivox {

struct VCPValue {
  std::uint16_t current = 0;
  std::uint16_t maximum = 0;

  friend bool operator==(const VCPValue&, const VCPValue&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::VCPValue> {
  std::size_t operator()(const tarnivox::VCPValue& v) const noexcept {
    return std::hash<std::uint32_t>{}((std::uint32_t{v.current} << 16) | v.maximum);
  }
};
