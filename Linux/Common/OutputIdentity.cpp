/*
 * Turns what is known of a monitor, its output name with either raw EDID bytes or vendor, product
 * and serial texts, into the numbers it is recognised by. Both `outputIdentityOf` overloads fill
 * the same three 32-bit fields, and `hardwareKeyOf` writes those as text. `DisplayIDs::idFor`
 * works apart from them: it hashes the name and the EDID bytes themselves and remembers the ids it
 * gave. Wherever no number can be had the value comes from `fnv1a`, so another hash would give the
 * same monitors other keys and ids than earlier runs did.
 */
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
    // Through `uint8_t`, since a signed `char` from 0x80 up would be sign-extended and flip the
    // hash's upper bits too.
    hash ^= static_cast<std::uint8_t>(byte);
    hash *= 16777619u;
  }
  return hash;
}

// The manufacturer id as the EDID stores it: three five-bit letters in one big-endian word.
std::uint32_t vendorNumber(const std::string& manufacturerID) {
  std::uint32_t word = 0;
  // '@' comes just before 'A', so A is 1 and Z is 26: "ABC" gives 1 << 10 | 2 << 5 | 3 = 1091.
  for (const char letter : manufacturerID) word = word << 5 | (static_cast<std::uint32_t>(letter - '@') & 0x1F);
  return word;
}

std::span<const std::uint8_t> baseBlock(std::span<const std::uint8_t> edid) {
  // A shorter EDID is taken whole: `first` with more than the span holds is undefined.
  return edid.first(std::min(edid.size(), kBaseBlock));
}

constexpr char builtInName[] = "Встроенный экран";

}  // namespace

OutputIdentity outputIdentityOf(std::string_view outputName, std::span<const std::uint8_t> edid) {
  if (const auto parsed = EDID::parse(baseBlock(edid)))
    return {vendorNumber(parsed->manufacturerID), parsed->productCode, parsed->serialNumber, parsed->name};
  return {0, 0, fnv1a(outputName), std::nullopt};
}

namespace {

// A decimal or "0x" hexadecimal number, else the text's hash.
std::uint32_t numberOrHash(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const auto digits = hex ? text.substr(2) : text;
  std::uint64_t value = 0;
  // Nine decimal digits and eight hexadecimal ones always fit 32 bits, ten decimal ones may not.
  // "0x1A" gives 26; "0x", "12A" and longer texts are hashed whole.
  bool number = !digits.empty() && digits.size() <= (hex ? 8u : 9u);
  for (const char c : digits) {
    const int digit = c >= '0' && c <= '9'                ? c - '0'
                      : hex && c >= 'a' && c <= 'f'       ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                                          : -1;
    if (digit < 0) number = false;
    value = value * (hex ? 16 : 10) + std::uint64_t(std::max(digit, 0));
  }
  return number ? static_cast<std::uint32_t>(value) : fnv1a(text);
}

}  // namespace

OutputIdentity outputIdentityOf(std::string_view outputName, std::string_view vendor, std::string_view product,
                                std::string_view serial, std::string_view displayName) {
  const bool pnp = vendor.size() == 3 && std::all_of(vendor.begin(), vendor.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  OutputIdentity identity{pnp ? vendorNumber(std::string(vendor)) : (vendor.empty() ? 0 : fnv1a(vendor)),
                          product.empty() ? 0 : numberOrHash(product),
                          serial.empty() ? fnv1a(outputName) : numberOrHash(serial), std::nullopt};
  if (!displayName.empty()) identity.name = std::string(displayName);
  return identity;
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
  // The zero byte marks where the name ends, so name and EDID bytes cannot run together into
  // another pair's key.
  key.push_back('\0');
  key.append(block.begin(), block.end());
  if (const auto found = ids_.find(key); found != ids_.end()) return found->second;
  DisplayID id = fnv1a(key);
  const auto taken = [&](DisplayID candidate) {
    return candidate == 0 ||
           std::any_of(ids_.begin(), ids_.end(), [candidate](const auto& entry) { return entry.second == candidate; });
  };
  while (taken(id)) ++id;
  // Entries are never removed, so an unplugged monitor's id stays taken and is found again above.
  ids_.emplace(std::move(key), id);
  return id;
}

}  // namespace tarnivox
