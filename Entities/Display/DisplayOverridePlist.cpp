#include "Entities/Display/DisplayOverridePlist.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <memory>

#include <plist/plist.h>

namespace tarnivox::DisplayOverridePlist {
namespace {

constexpr const char* kVendorKey = "DisplayVendorID";
constexpr const char* kProductKey = "DisplayProductID";
constexpr const char* kDefaultResolutionKey = "default-resolution";

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::vector<std::string_view> keyPieces(std::string_view key) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= key.size()) {
    const auto dash = std::min(key.find('-', start), key.size());
    if (dash > start) pieces.push_back(key.substr(start, dash - start));
    start = dash + 1;
  }
  return pieces;
}

// A whole decimal number of type T, with an optional leading "+".
template <class T>
std::optional<T> readDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <class T>
std::optional<std::pair<T, T>> vendorAndProduct(std::string_view hardwareKey) {
  const auto pieces = keyPieces(hardwareKey);
  if (pieces.size() != 3) return std::nullopt;
  const auto vendor = readDecimal<T>(pieces[0]);
  const auto product = readDecimal<T>(pieces[1]);
  if (!vendor || !product) return std::nullopt;
  return std::pair{*vendor, *product};
}

std::string lowerHex(std::uint64_t value) {
  char buffer[17];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  return std::string(buffer, end);
}

// The property-list reader recurses once per nesting level: deeper lists are refused before
// they reach it. Real override files nest two or three levels.
constexpr std::size_t kMaxNesting = 64;

std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (const auto byte : bytes) value = value << 8 | byte;
  return value;
}

// Nesting of <array> and <dict> elements, counted up to just past `limit`.
std::size_t xmlNesting(std::span<const std::uint8_t> data, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '<') continue;
    std::size_t j = i + 1;
    const bool closing = j < data.size() && data[j] == '/';
    if (closing) ++j;
    const std::size_t nameStart = j;
    while (j < data.size() && std::isalpha(data[j])) ++j;
    const std::string_view name(reinterpret_cast<const char*>(data.data()) + nameStart, j - nameStart);
    if (name != "array" && name != "dict") continue;
    if (closing) {
      if (depth > 0) --depth;
      continue;
    }
    while (j < data.size() && data[j] != '>') ++j;
    if (j == data.size()) break;
    if (data[j - 1] != '/') deepest = std::max(deepest, ++depth);
    if (deepest > limit) break;
    i = j;
  }
  return deepest;
}

// Nesting of arrays, sets and dictionaries in a binary property list, counted up to just past
// `limit`; nothing when its tables are malformed or an object contains itself.
std::optional<std::size_t> binaryNesting(std::span<const std::uint8_t> data, std::size_t limit) {
  if (data.size() < 8 + 32) return std::nullopt;
  const auto trailer = data.last(32);
  const std::size_t offsetSize = trailer[6];
  const std::size_t refSize = trailer[7];
  const std::uint64_t objectCount = readBigEndian(trailer.subspan(8, 8));
  const std::uint64_t top = readBigEndian(trailer.subspan(16, 8));
  const std::uint64_t table = readBigEndian(trailer.subspan(24, 8));
  const std::size_t end = data.size() - 32;
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 || objectCount > end ||
      top >= objectCount || table > end || objectCount * offsetSize > end - table)
    return std::nullopt;

  struct Frame {
    std::size_t refs = 0;   // offset of the reference list
    std::uint64_t count = 0;
    std::uint64_t next = 0;
    std::size_t deepest = 0;  // deepest child seen so far
    std::uint64_t object = 0;
  };
  // The reference list of a container; a scalar has none.
  const auto frameFor = [&](std::uint64_t object) -> std::optional<Frame> {
    const std::uint64_t offset = readBigEndian(data.subspan(table + object * offsetSize, offsetSize));
    if (offset >= table) return std::nullopt;
    const std::uint8_t marker = data[offset];
    const unsigned type = marker >> 4;
    Frame frame{.object = object};
    if (type != 0xA && type != 0xC && type != 0xD) return frame;
    std::uint64_t count = marker & 0x0F;
    std::uint64_t at = offset + 1;
    if (count == 0x0F) {
      if (at >= table || (data[at] >> 4) != 1) return std::nullopt;
      const std::size_t length = std::size_t{1} << (data[at] & 0x0F);
      if (length > 8 || at + 1 + length > table) return std::nullopt;
      count = readBigEndian(data.subspan(at + 1, length));
      at += 1 + length;
    }
    if (count > table) return std::nullopt;
    if (type == 0xD) count *= 2;  // keys, then values
    if (count * refSize > table - at) return std::nullopt;
    frame.refs = at;
    frame.count = count;
    frame.deepest = 1;  // a container is one level even when empty
    return frame;
  };

  enum : std::uint8_t { kUnseen, kOpen, kDone };
  std::vector<std::uint8_t> state(objectCount, kUnseen);
  std::vector<std::size_t> nesting(objectCount, 0);
  std::vector<Frame> stack;
  const auto first = frameFor(top);
  if (!first) return std::nullopt;
  stack.push_back(*first);
  state[top] = kOpen;
  while (!stack.empty()) {
    auto& frame = stack.back();
    if (frame.next == frame.count) {
      const auto finished = frame;
      nesting[finished.object] = finished.deepest;
      state[finished.object] = kDone;
      stack.pop_back();
      if (stack.empty()) return finished.deepest;
      stack.back().deepest = std::max(stack.back().deepest, finished.deepest + 1);
      continue;
    }
    const std::uint64_t child = readBigEndian(data.subspan(frame.refs + frame.next * refSize, refSize));
    ++frame.next;
    if (child >= objectCount || state[child] == kOpen) return std::nullopt;
    if (state[child] == kDone) {
      frame.deepest = std::max(frame.deepest, nesting[child] + 1);
      continue;
    }
    if (stack.size() > limit) return stack.size();
    const auto childFrame = frameFor(child);
    if (!childFrame) return std::nullopt;
    state[child] = kOpen;
    stack.push_back(*childFrame);
  }
  return std::nullopt;
}

bool nestingWithinLimit(std::span<const std::uint8_t> data) {
  constexpr std::string_view kBinaryMagic = "bplist00";
  const bool binary = data.size() >= kBinaryMagic.size() &&
                      std::equal(kBinaryMagic.begin(), kBinaryMagic.end(), data.begin());
  if (!binary) return xmlNesting(data, kMaxNesting) <= kMaxNesting;
  const auto nesting = binaryNesting(data, kMaxNesting);
  return nesting && *nesting <= kMaxNesting;
}

PlistPtr parsePlist(std::span<const std::uint8_t> data) {
  if (data.empty() || data.size() > std::numeric_limits<std::uint32_t>::max() || !nestingWithinLimit(data))
    return nullptr;
  plist_t node = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()), &node);
  return PlistPtr(node);
}

// Sets `key`, first removing every entry under it: a base may list a key twice.
void replaceItem(plist_t dict, const char* key, plist_t value) {
  while (plist_dict_get_item(dict, key)) plist_dict_remove_item(dict, key);
  plist_dict_set_item(dict, key, value);
}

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

Mode Mode::fromJson(const Json& json) {
  json::requireObject(json, "DisplayOverridePlist.Mode");
  return Mode{json::required<std::int64_t>(json, "width"), json::required<std::int64_t>(json, "height"),
              json::required<std::int64_t>(json, "refreshRate")};
}

std::optional<std::string> path(std::string_view hardwareKey) {
  const auto ids = vendorAndProduct<std::uint32_t>(hardwareKey);
  if (!ids) return std::nullopt;
  return "DisplayVendorID-" + lowerHex(ids->first) + "/DisplayProductID-" + lowerHex(ids->second);
}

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
  if (data.size() < 10) return std::nullopt;
  return Mode{static_cast<std::int64_t>(readBigEndian(data.subspan(0, 4))),
              static_cast<std::int64_t>(readBigEndian(data.subspan(4, 4))),
              static_cast<std::int64_t>(readBigEndian(data.subspan(8, 2)))};
}

std::vector<std::uint8_t> make(const Mode& mode, std::string_view hardwareKey,
                               const std::optional<std::vector<std::uint8_t>>& base) {
  if (mode.width < 640 || mode.width > 16384 || mode.height < 480 || mode.height > 16384 || mode.refreshRate < 1 ||
      mode.refreshRate > 480)
    throw Error(Failure::badMode);
  const auto ids = vendorAndProduct<std::int64_t>(hardwareKey);
  if (!ids) throw Error(Failure::unknownDisplay);

  PlistPtr dict;
  if (base) {
    dict = parsePlist(*base);
    if (!dict || plist_get_node_type(dict.get()) != PLIST_DICT) throw Error(Failure::unreadableBase);
  } else {
    dict = PlistPtr(plist_new_dict());
  }
  replaceItem(dict.get(), kVendorKey, plist_new_uint(static_cast<std::uint64_t>(ids->first)));
  replaceItem(dict.get(), kProductKey, plist_new_uint(static_cast<std::uint64_t>(ids->second)));
  const auto value = encode(mode);
  replaceItem(dict.get(), kDefaultResolutionKey,
              plist_new_data(reinterpret_cast<const char*>(value.data()), value.size()));

  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(dict.get(), &xml, &length);
  if (!xml) throw Error(Failure::unreadableBase);
  std::vector<std::uint8_t> out(xml, xml + length);
  plist_to_xml_free(xml);
  return out;
}

std::optional<Mode> defaultResolution(std::span<const std::uint8_t> data) {
  const auto root = parsePlist(data);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  const plist_t entry = plist_dict_get_item(root.get(), kDefaultResolutionKey);
  if (!entry || plist_get_node_type(entry) != PLIST_DATA) return std::nullopt;
  char* bytes = nullptr;
  std::uint64_t length = 0;
  plist_get_data_val(entry, &bytes, &length);
  if (!bytes) return std::nullopt;
  const std::vector<std::uint8_t> value(bytes, bytes + length);
  std::free(bytes);
  return decode(value);
}

}  // namespace tarnivox::DisplayOverridePlist
