/*
 * Builds and reads the property list that gives a monitor its default resolution. make() checks
 * the mode and hardware key, starts from the base or an empty dictionary, replaces three entries
 * and writes XML; defaultResolution() parses such data and decodes the one entry. Both parse
 * through parsePlist, which applies the size limits before libplist sees the data. make() reports
 * failure by throwing Error, while the readers return nothing.
 */
#include "Entities/Display/DisplayOverridePlist.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>

#include <plist/plist.h>

#include "Entities/Display/PropertyListLimits.hpp"

namespace tarnivox::DisplayOverridePlist {
namespace {

constexpr const char* kVendorKey = "DisplayVendorID";
constexpr const char* kProductKey = "DisplayProductID";
constexpr const char* kDefaultResolutionKey = "default-resolution";

// Freeing the root frees the whole tree, so nodes inside a dictionary must not be freed separately
// or used after the owner is gone.
struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Empty pieces are dropped, so "1--2-3" gives the same three pieces as "1-2-3".
std::vector<std::string_view> keyPieces(std::string_view key) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= key.size()) {
    // Without a further dash, find returns npos; clamping it to the size yields the last piece and
    // then moves `start` past the end, which stops the loop.
    const auto dash = std::min(key.find('-', start), key.size());
    if (dash > start) pieces.push_back(key.substr(start, dash - start));
    start = dash + 1;
  }
  return pieces;
}

// A whole decimal number of type T, with an optional leading "+".
template <class T>
std::optional<T> readDecimal(std::string_view text) {
  // std::from_chars does not accept a leading plus, so it is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Refuses a second sign and any minus, which std::from_chars would accept for signed types.
  // Parsed numbers are therefore never negative.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out-of-range numbers and trailing characters both fail, so "12a" gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The third piece must exist but is not parsed, so a serial need not be a number. T sets the
// accepted range: path() reads 32-bit unsigned numbers, make() 64-bit signed ones.
template <class T>
std::optional<std::pair<T, T>> vendorAndProduct(std::string_view hardwareKey) {
  const auto pieces = keyPieces(hardwareKey);
  if (pieces.size() != 3) return std::nullopt;
  const auto vendor = readDecimal<T>(pieces[0]);
  const auto product = readDecimal<T>(pieces[1]);
  if (!vendor || !product) return std::nullopt;
  return std::pair{*vendor, *product};
}

// Sixteen digits hold any 64-bit value. No terminator is written, so the string is built from the
// end pointer.
std::string lowerHex(std::uint64_t value) {
  char buffer[17];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  return std::string(buffer, end);
}

// Each byte pushes the earlier ones up by eight bits: 0F 00 gives 15 x 256 = 3840. More than eight
// bytes would lose the first ones.
std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (const auto byte : bytes) value = value << 8 | byte;
  return value;
}

PlistPtr parsePlist(std::span<const std::uint8_t> data) {
  if (!PropertyListLimits::admits(data)) return nullptr;
  plist_t node = nullptr;
  // The result code is not needed: a failed parse leaves the node null, and callers test the
  // returned pointer.
  plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()), &node);
  return PlistPtr(node);
}

// Sets `key`, first removing every entry under it: a base may list a key twice.
void replaceItem(plist_t dict, const char* key, plist_t value) {
  while (plist_dict_get_item(dict, key)) plist_dict_remove_item(dict, key);
  // The dictionary takes ownership of the value here, so callers must not free it.
  plist_dict_set_item(dict, key, value);
}

// The shift starts at the top byte and ends at 0, so four bytes of 3840 come out as 00 00 0F 00.
// Bits above the requested width are dropped without an error.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}


}  // namespace

const char* Error::what() const noexcept {
  switch (failure_) {
    case Failure::badMode: return "mode out of range";
    case Failure::unreadableBase: return "unreadable base property list";
    case Failure::unknownDisplay: return "unknown display";
  }
  return "display override failed";
}

Json Mode::toJson() const { return Json{{"width", width}, {"height", height}, {"refreshRate", refreshRate}}; }

// Checks presence and type only; the range is checked in make().
Mode Mode::fromJson(const Json& json) {
  json::requireObject(json, "DisplayOverridePlist.Mode");
  return Mode{json::required<std::int64_t>(json, "width"), json::required<std::int64_t>(json, "height"),
              json::required<std::int64_t>(json, "refreshRate")};
}

// The numbers are written as lower-case hex without padding: "1000-2000-3" gives
// "DisplayVendorID-3e8/DisplayProductID-7d0".
std::optional<std::string> path(std::string_view hardwareKey) {
  const auto ids = vendorAndProduct<std::uint32_t>(hardwareKey);
  if (!ids) return std::nullopt;
  return "DisplayVendorID-" + lowerHex(ids->first) + "/DisplayProductID-" + lowerHex(ids->second);
}

// Lays out width, height and rate in 4, 4 and 2 bytes, followed by two fixed bytes. 3840x2160 at
// 60 Hz gives 00 00 0F 00, 00 00 08 70, 00 3C, FF FF. Values are not checked here, so they must
// already fit.
std::vector<std::uint8_t> encode(const Mode& mode) {
  std::vector<std::uint8_t> out;
  out.reserve(12);
  putBigEndian(out, static_cast<std::uint64_t>(mode.width), 4);
  putBigEndian(out, static_cast<std::uint64_t>(mode.height), 4);
  putBigEndian(out, static_cast<std::uint64_t>(mode.refreshRate), 2);
  out.push_back(0xFF);
  out.push_back(0xFF);
  return out;
}

std::optional<Mode> decode(std::span<const std::uint8_t> data) {
  // Ten bytes hold the three numbers; whatever follows is ignored, and the numbers are not
  // range-checked.
  if (data.size() < 10) return std::nullopt;
  return Mode{static_cast<std::int64_t>(readBigEndian(data.subspan(0, 4))),
              static_cast<std::int64_t>(readBigEndian(data.subspan(4, 4))),
              static_cast<std::int64_t>(readBigEndian(data.subspan(8, 2)))};
}

std::vector<std::uint8_t> make(const Mode& mode, std::string_view hardwareKey,
                               const std::optional<std::vector<std::uint8_t>>& base) {
  // These bounds also ensure that each number fits its field in encode(). They are tested first,
  // so a bad mode is reported before a bad key or base.
  if (mode.width < 640 || mode.width > 16384 || mode.height < 480 || mode.height > 16384 || mode.refreshRate < 1 ||
      mode.refreshRate > 480)
    throw Error(Failure::badMode);
  const auto ids = vendorAndProduct<std::int64_t>(hardwareKey);
  if (!ids) throw Error(Failure::unknownDisplay);

  PlistPtr dict;
  if (base) {
    dict = parsePlist(*base);
    // Only a dictionary can take the entries below. Its other entries are kept and carried into
    // the result.
    if (!dict || plist_get_node_type(dict.get()) != PLIST_DICT) throw Error(Failure::unreadableBase);
  } else {
    dict = PlistPtr(plist_new_dict());
  }
  // The cast keeps the value, because readDecimal lets no negative number through.
  replaceItem(dict.get(), kVendorKey, plist_new_uint(static_cast<std::uint64_t>(ids->first)));
  replaceItem(dict.get(), kProductKey, plist_new_uint(static_cast<std::uint64_t>(ids->second)));
  const auto value = encode(mode);
  // libplist copies the bytes, so `value` need only live until this call returns.
  replaceItem(dict.get(), kDefaultResolutionKey,
              plist_new_data(reinterpret_cast<const char*>(value.data()), value.size()));

  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(dict.get(), &xml, &length);
  if (!xml) throw Error(Failure::unreadableBase);
  // The XML buffer belongs to libplist, so it is copied before being released.
  std::vector<std::uint8_t> out(xml, xml + length);
  plist_to_xml_free(xml);
  // Never a file that would be refused when read back (a base near the size limit grows when
  // written as indented XML, and characters in CDATA become references).
  if (!PropertyListLimits::admits(out)) throw Error(Failure::unreadableBase);
  return out;
}

std::optional<Mode> defaultResolution(std::span<const std::uint8_t> data) {
  const auto root = parsePlist(data);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  // A borrowed node inside `root`: it is not freed here and is valid only while `root` lives.
  const plist_t entry = plist_dict_get_item(root.get(), kDefaultResolutionKey);
  if (!entry || plist_get_node_type(entry) != PLIST_DATA) return std::nullopt;
  char* bytes = nullptr;
  std::uint64_t length = 0;
  // Hands back a newly allocated copy, which this function has to free once the bytes are in the
  // vector.
  plist_get_data_val(entry, &bytes, &length);
  if (!bytes) return std::nullopt;
  const std::vector<std::uint8_t> value(bytes, bytes + length);
  std::free(bytes);
  return decode(value);
}

}  // namespace tarnivox::DisplayOverridePlist
