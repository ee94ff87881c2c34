#pragma once
// The capabilities string a monitor reports over DDC/CI, reduced to what Tarnivox consults:
// its model text and the control codes it declares, each with its declared values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
