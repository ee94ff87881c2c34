#pragma once
// The one definition from which every virtual display is created: the user's virtual screens,
// the HiDPI backing of a real display and the studio's tiles.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Common/PixelSize.hpp"

namespace tarnivox {

struct SizeInMillimeters {
  double width = 0;
  double height = 0;
  friend bool operator==(const SizeInMillimeters&, const SizeInMillimeters&) = default;
};

class VirtualScreenConfig {
 public:
  static constexpr std::uint32_t vendorID = 45917;         // 0xB35D: every virtual display of ours
  static constexpr std::uint32_t screenProductID = 22099;  // 0x5653: the user's virtual screens
  static constexpr std::uint32_t hiDPIProductID = 18500;   // 0x4844: HiDPI backing displays
  static constexpr std::uint32_t studioProductID = 21332;  // 0x5354: studio tiles
  // The rates offered to the user, highest first.
  static const std::vector<double> refreshRateChoices;
  // A stored definition wider or taller than this is refused when read: twice the width of the
  // widest panel in use (an 8K panel's backing) still fits.
  static constexpr std::int64_t largestSide = 16384;

  // A missing ppi becomes 218 with HiDPI and 110 without; a missing serial is derived from the
  // id's text so that the system recognises the display again.
  VirtualScreenConfig(Uuid id, std::string name, std::int64_t width, std::int64_t height, bool hiDPI,
                      std::optional<std::int64_t> ppi, std::uint32_t productID,
                      std::optional<std::uint32_t> serialNum = std::nullopt,
                      std::optional<std::vector<double>> refreshRates = std::nullopt);

  // 32-bit FNV-1a over the UTF-8 bytes; 0 becomes 1.
  static std::uint32_t stableSerial(std::string_view text);
  // The 2x backing display behind HiDPI scaling of a real display of `points` size; its serial
  // is the same in every run for the same hardware key.
  static VirtualScreenConfig hiDPIBacking(PixelSize points, std::string name, std::string_view hardwareKey);
  // Whether a display's hardware key ("vendor-model-serial") names one of our HiDPI backings.
  static bool isHiDPIBackingKey(std::string_view hardwareKey);

  const Uuid& id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }
  bool hiDPI() const { return hiDPI_; }
  std::int64_t ppi() const { return ppi_; }
  std::uint32_t productID() const { return productID_; }
  std::uint32_t serialNum() const { return serialNum_; }
  const std::optional<std::vector<PixelSize>>& extraModes() const { return extraModes_; }
  void setExtraModes(std::optional<std::vector<PixelSize>> modes) { extraModes_ = std::move(modes); }
  const std::optional<std::vector<double>>& refreshRates() const { return refreshRates_; }
  void setRefreshRates(std::optional<std::vector<double>> rates) { refreshRates_ = std::move(rates); }

  // The mode sizes in pixels offered to the system, in table order.
  std::vector<PixelSize> modes() const;
  // The rates every mode is offered at, highest first; [60] when none is usable.
  std::vector<double> rates() const;
  SizeInMillimeters sizeInMillimeters() const;

  friend bool operator==(const VirtualScreenConfig&, const VirtualScreenConfig&) = default;

  Json toJson() const;
  // Strict: besides the JSON form, a definition must have a positive ppi and sides between 1
  // and largestSide pixels.
  static VirtualScreenConfig fromJson(const Json& value);

  // The stored list: a JSON array of definitions.
  static std::string encode(const std::vector<VirtualScreenConfig>& configs);
  // Throws DecodingError when the data is no JSON array; an unreadable definition is skipped
  // with a log line so that one bad entry does not lose the others.
  static std::vector<VirtualScreenConfig> decode(std::string_view data);
  // The stored list is nested this deep at most (list, screen, extra modes, mode); deeper text is
  // refused before it is read.
  static constexpr std::size_t maximumDepth = 8;

 private:
  Uuid id_;
  std::string name_;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  bool hiDPI_ = false;
  std::int64_t ppi_ = 0;
  std::uint32_t productID_ = 0;
  std::uint32_t serialNum_ = 0;
  std::optional<std::vector<PixelSize>> extraModes_;
  std::optional<std::vector<double>> refreshRates_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::VirtualScreenConfig> {
  std::size_t operator()(const tarnivox::VirtualScreenConfig& config) const noexcept;
};
