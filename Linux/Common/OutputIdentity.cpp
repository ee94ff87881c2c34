#include "Linux/Common/OutputIdentity.hpp"

#include <algorithm>
#include <array>

#include "Entities/Display/EDID.hpp"

namespace tarnivox {

namespace {

constexpr std::size_t kBaseBlock = 128;

std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char byte : bytes) {
    hash ^= static_cast<std::uint8_t>(byte);
    hash *= 16777619u;
  }
  return hash;
}

// The manufacturer id as the EDID stores it: three five-bit letters in one big-endian word.
std::uint32_t vendorNumber(const std::string& manufacturerID) {
  std::uint32_t word = 0;
  for (const char letter : manufacturerID) word = word << 5 | (static_cast<std::uint32_t>(letter - '@') & 0x1F);
  return word;
}

std::span<const std::uint8_t> baseBlock(std::span<const std::uint8_t> edid) {
  return edid.first(std::min(edid.size(), kBaseBlock));
}

constexpr char builtInName[] = "Встроенный экран";

}  // namespace

OutputIdentity outputIdentityOf(std::string_view outputName, std::span<const std::uint8_t> edid) {
  if (const auto parsed = EDID::parse(baseBlock(edid)))
    return {vendorNumber(parsed->manufacturerID), parsed->productCode, parsed->serialNumber, parsed->name};
  return {0, 0, fnv1a(outputName), std::nullopt};
}

std::string hardwareKeyOf(const OutputIdentity& identity) {
  return std::to_string(identity.vendor) + "-" + std::to_string(identity.model) + "-" + std::to_string(identity.serial);
}

bool isBuiltInPanel(std::string_view outputName) {
  constexpr std::array<std::string_view, 3> panels{"eDP", "LVDS", "DSI"};
  return std::any_of(panels.begin(), panels.end(),
                     [&](std::string_view prefix) { return outputName.starts_with(prefix); });
}

std::string systemNameOf(const OutputIdentity& identity, std::string_view outputName, bool builtIn) {
  if (identity.name) return *identity.name;
  return builtIn ? std::string(builtInName) : std::string(outputName);
}

DisplayID DisplayIDs::idFor(std::string_view outputName, std::span<const std::uint8_t> edid) {
  const auto block = baseBlock(edid);
  std::string key(outputName);
  key.push_back('\0');
  key.append(block.begin(), block.end());
  if (const auto found = ids_.find(key); found != ids_.end()) return found->second;
  DisplayID id = fnv1a(key);
  const auto taken = [&](DisplayID candidate) {
    return candidate == 0 ||
           std::any_of(ids_.begin(), ids_.end(), [candidate](const auto& entry) { return entry.second == candidate; });
  };
  while (taken(id)) ++id;
  ids_.emplace(std::move(key), id);
  return id;
}

}  // namespace tarnivox
