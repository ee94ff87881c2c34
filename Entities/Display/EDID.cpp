/*
 * Decodes the base block of an EDID into plain fields. The parser checks length, header and
 * checksum before it reads any field, then takes the fixed fields and walks the four descriptor
 * slots. Each slot is tried as a detailed timing first and as a text descriptor after that. The
 * vendor lookup and the hex dump stand apart from parsing, and the tables are constants.
 */
#include "Entities/Display/EDID.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {
namespace {

constexpr std::array<std::uint8_t, 8> kHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// The 18-byte slots lie back to back: 54 + 18 = 72, and the last ends at byte 125, just before the
// extension count.
constexpr std::array<std::size_t, 4> kDescriptorSlots = {54, 72, 90, 108};
constexpr std::uint8_t kMonitorNameTag = 0xFC;
constexpr std::uint8_t kSerialTextTag = 0xFF;

// Several codes may share one name, as ACI and AUS do. The array size is written out, so it must
// grow with the list.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> kVendors = {{
    {"ACI", "ASUS"},          {"ACR", "Acer"},          {"AOC", "AOC"},
    {"APP", "Apple"},         {"AUO", "AU Optronics"},  {"AUS", "ASUS"},
    {"BNQ", "BenQ"},          {"BOE", "BOE"},           {"CMN", "Chimei Innolux"},
    {"DEL", "Dell"},          {"EIZ", "EIZO"},          {"ENC", "EIZO"},
    {"GBT", "Gigabyte"},      {"GSM", "LG"},            {"HPN", "HP"},
    {"HWP", "HP"},            {"IVM", "iiyama"},        {"LEN", "Lenovo"},
    {"LGD", "LG Display"},    {"MEI", "Panasonic"},     {"MSI", "MSI"},
    {"MST", "MStar"},         {"NEC", "NEC"},           {"PHL", "Philips"},
    {"SAM", "Samsung"},       {"SDC", "Samsung Display"}, {"SHP", "Sharp"},
    {"SNY", "Sony"},          {"VSC", "ViewSonic"},     {"XMI", "Xiaomi"},
    {"HKC", "HKC"},
}};

// Text of a monitor-name or serial descriptor: up to the first line feed, invalid UTF-8
// replaced, spaces and tabs trimmed.
std::string descriptorText(std::span<const std::uint8_t> slot) {
  // The text takes bytes 5 to 17 of the slot; a full 13-character text has no line feed, and the
  // whole field is then used.
  const auto field = slot.subspan(5, 13);
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0x0A});
  const std::string raw(field.begin(), end);
  std::string text = unicode::repairedUTF8(raw);
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Bit 7 of byte 20 separates digital from analog input. The low four bits name the digital
// interface just from version 1.4 on, so an older digital display gives nothing.
std::optional<EDID::Interface> interfaceOf(std::span<const std::uint8_t> block) {
  const std::uint8_t input = block[20];
  if ((input & 0x80) == 0) return EDID::Interface::analog;
  if (!(block[18] == 1 && block[19] >= 4)) return std::nullopt;
  switch (input & 0x0F) {
    case 0: return std::nullopt;
    case 1: return EDID::Interface::dvi;
    case 2:
    case 3: return EDID::Interface::hdmi;
    case 5: return EDID::Interface::displayPort;
    default: return EDID::Interface::other;
  }
}

}  // namespace

std::optional<EDID> EDID::parse(std::span<const std::uint8_t> bytes) {
  // The length is tested first, as the header comparison and the 128-byte view both rely on it.
  if (bytes.size() < 128 || !std::equal(kHeader.begin(), kHeader.end(), bytes.begin())) return std::nullopt;
  const auto block = bytes.first(128);
  unsigned sum = 0;
  for (const auto byte : block) sum += byte;
  if (sum % 256 != 0) return std::nullopt;

  EDID edid;
  // Three five-bit letters are packed in a big-endian word, with 1 standing for A. For 0x10AC the
  // groups are 4, 5 and 12, which gives "DEL".
  const unsigned word = static_cast<unsigned>(block[8]) << 8 | block[9];
  for (const int shift : {10, 5, 0}) edid.manufacturerID.push_back(static_cast<char>(((word >> shift) & 0x1F) | 0x40));
  // Unlike the manufacturer word, the product code and serial number are little-endian.
  edid.productCode = static_cast<std::uint16_t>(block[10] | block[11] << 8);
  edid.serialNumber = static_cast<std::uint32_t>(block[12]) | static_cast<std::uint32_t>(block[13]) << 8 |
                      static_cast<std::uint32_t>(block[14]) << 16 | static_cast<std::uint32_t>(block[15]) << 24;
  if (block[16] >= 1 && block[16] <= 54) edid.week = block[16];
  edid.year = 1990 + block[17];
  edid.version = std::to_string(block[18]) + "." + std::to_string(block[19]);
  edid.interface = interfaceOf(block);
  // A zero in either byte means no physical size is given, so the field stays unset.
  if (block[21] != 0 && block[22] != 0) edid.sizeCM = Size{block[21], block[22]};

  for (const auto offset : kDescriptorSlots) {
    const auto slot = block.subspan(offset, 18);
    if (const auto t = timing(slot)) {
      // The first timing wins; later ones are still skipped as text.
      if (!edid.preferred) edid.preferred = t;
      continue;
    }
    if (slot[3] != kMonitorNameTag && slot[3] != kSerialTextTag) continue;
    auto text = descriptorText(slot);
    // A blank text leaves the field as it was, while a later non-blank one with the same tag
    // replaces it.
    if (text.empty()) continue;
    (slot[3] == kMonitorNameTag ? edid.name : edid.serialText) = std::move(text);
  }
  return edid;
}

std::optional<EDID::Timing> EDID::timing(std::span<const std::uint8_t> d) {
  if (d.size() < 18 || (d[0] == 0 && d[1] == 0)) return std::nullopt;
  // The upper four bits of each size sit in a shared byte: 0x80 in byte 2 and 0x70 in byte 4 give
  // 128 + 7 × 256 = 1920.
  const std::int64_t width = d[2] + (d[4] >> 4) * 256;
  const std::int64_t height = d[5] + (d[7] >> 4) * 256;
  const std::int64_t hBlank = d[3] + (d[4] & 0x0F) * 256;
  const std::int64_t vBlank = d[6] + (d[7] & 0x0F) * 256;
  // The clock is stored in units of 10 kHz. A value of 14850 is 148.5 MHz, and with totals of 2200
  // by 1125 it gives 60 Hz.
  const double clock = (d[0] + d[1] * 256) * 10000.0;
  const std::int64_t total = (width + hBlank) * (height + vBlank);
  return Timing{width, height, total == 0 ? 0.0 : clock / static_cast<double>(total)};
}

std::optional<std::string> EDID::vendorName(std::string_view manufacturerID) {
  for (const auto& [code, name] : kVendors)
    if (code == manufacturerID) return std::string(name);
  return std::nullopt;
}

std::string EDID::hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(i % 16 == 0 ? '\n' : ' ');
    // Two digits and the terminator snprintf writes; just the digits are appended.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    out.append(pair, 2);
  }
  return out;
}

}  // namespace tarnivox
