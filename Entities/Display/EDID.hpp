#pragma once
// The parsed 128-byte base block of a display's EDID (VESA E-EDID 1.3 and 1.4).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnivox {

struct EDID {
  enum class Interface { analog, dvi, hdmi, displayPort, other };

  struct Size {
    std::int64_t width = 0;  // centimetres
    std::int64_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };

  // A detailed timing: active pixels and the refresh rate they give.
  struct Timing {
    std::int64_t width = 0;
    std::int64_t height = 0;
    double refreshRate = 0;
    friend bool operator==(const Timing&, const Timing&) = default;
  };

  std::string manufacturerID;
  std::uint16_t productCode = 0;
  std::uint32_t serialNumber = 0;
  std::optional<std::string> name;        // monitor-name descriptor
  std::optional<std::string> serialText;  // serial-number descriptor
  std::optional<std::int64_t> week;       // 1 to 54
  std::int64_t year = 0;
  std::string version;                    // "1.4"
  std::optional<Interface> interface;
  std::optional<Size> sizeCM;
  std::optional<Timing> preferred;        // the first detailed timing of the block

  // Nothing unless the bytes start with a valid base block (header and checksum); bytes
  // after the first 128 are ignored.
  static std::optional<EDID> parse(std::span<const std::uint8_t> bytes);
  // One 18-byte detailed timing descriptor; nothing for a short or clock-less one.
  static std::optional<Timing> timing(std::span<const std::uint8_t> descriptor);
  // The vendor's display name for a three-letter manufacturer id.
  static std::optional<std::string> vendorName(std::string_view manufacturerID);
  // Lower-case hex pairs, 16 to a line.
  static std::string hex(std::span<const std::uint8_t> bytes);

  // One monitor, whatever its timings or sizes: id, product, serial, name and year.
  friend bool operator==(const EDID& a, const EDID& b) {
    return a.manufacturerID == b.manufacturerID && a.productCode == b.productCode &&
           a.serialNumber == b.serialNumber && a.name == b.name && a.year == b.year;
  }
};

}  // namespace tarnivox
