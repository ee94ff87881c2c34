#pragma once
// The hardware facts of one display: its parsed EDID and bytes joined with what the I/O
// registry reports, the EDID's fields winning.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Display/EDID.hpp"

namespace tarnivox {

struct DisplayHardwareInfo {
  std::optional<EDID> edid;
  std::optional<std::vector<std::uint8_t>> edidBytes;  // present only with a parsed edid
  std::optional<std::string> productName;
  std::optional<std::string> manufacturerID;
  std::optional<std::string> serial;
  std::optional<std::int64_t> week;
  std::optional<std::int64_t> year;

  DisplayHardwareInfo() = default;
  DisplayHardwareInfo(std::optional<std::vector<std::uint8_t>> edidBytes, std::optional<std::string> productName,
                      std::optional<std::string> manufacturerID, std::optional<std::string> serial,
                      std::optional<std::int64_t> week, std::optional<std::int64_t> year);

  // Nothing worth showing; week and bytes alone do not count.
  bool isEmpty() const;

  friend bool operator==(const DisplayHardwareInfo&, const DisplayHardwareInfo&) = default;
};

}  // namespace tarnivox
