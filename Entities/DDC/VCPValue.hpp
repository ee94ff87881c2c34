#pragma once
// One reading of a DDC/CI control: the present value and the largest the monitor accepts.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Entities/Common/Hash.hpp"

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
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, v.current, v.maximum);
    return seed;
  }
};
