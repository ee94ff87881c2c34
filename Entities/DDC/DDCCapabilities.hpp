#pragma once
// The capabilities string a monitor reports over DDC/CI, reduced to what Tarnivox consults:
// its model text and the control codes it declares, each with its declared values.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Hash.hpp"
#include "Entities/DDC/VCPCode.hpp"

namespace tarnivox {

struct DDCCapabilities {
  std::optional<std::string> model;
  // Code -> declared values, in the order first seen, without repeats.
  std::map<std::uint8_t, std::vector<std::uint8_t>> vcp;

  // Nothing when the string has no "vcp" group. The text comes from the monitor: any bytes
  // are read without recursion and in linear time.
  static std::optional<DDCCapabilities> parse(std::string_view text);

  bool supports(VCPCode code) const;
  std::vector<std::uint8_t> values(VCPCode code) const;

  friend bool operator==(const DDCCapabilities&, const DDCCapabilities&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::DDCCapabilities> {
  std::size_t operator()(const tarnivox::DDCCapabilities& caps) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, caps.model);
    for (const auto& [code, values] : caps.vcp) {
      tarnivox::hashCombineAll(seed, code, values.size());
      for (const auto value : values) tarnivox::hashCombineAll(seed, value);
    }
    return seed;
  }
};
