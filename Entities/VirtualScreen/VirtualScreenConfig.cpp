/*
 * Turns one virtual display definition into the modes, rates and physical size it is offered with,
 * and reads and writes lists of definitions as JSON. The constructor stores what it is given and
 * fills in only a missing density or serial, so modes() and rates() filter out unusable values
 * themselves. Stored text takes a stricter path: decode() parses the array and hands each element
 * to fromJson(), which throws on a bad field or size, and decode() then drops that element. The
 * hash at the end covers the same fields as the defaulted equality.
 */
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Common/IntegerRounding.hpp"

namespace tarnivox {
namespace {

const Logger log{"VirtualScreens"};

}  // namespace

const std::vector<double> VirtualScreenConfig::refreshRateChoices = {
    144, 120, 120000.0 / 1001, 90, 75, 60, 60000.0 / 1001, 50, 30, 30000.0 / 1001, 25, 24, 24000.0 / 1001};

VirtualScreenConfig::VirtualScreenConfig(Uuid id, std::string name, std::int64_t width, std::int64_t height,
                                         bool hiDPI, std::optional<std::int64_t> ppi, std::uint32_t productID,
                                         std::optional<std::uint32_t> serialNum,
                                         std::optional<std::vector<double>> refreshRates)
    : id_(id),
      name_(std::move(name)),
      width_(width),
      height_(height),
      hiDPI_(hiDPI),
      ppi_(ppi.value_or(hiDPI ? 218 : 110)),
      productID_(productID),
      serialNum_(serialNum ? *serialNum : stableSerial(id.string())),
      refreshRates_(std::move(refreshRates)) {}

std::uint32_t VirtualScreenConfig::stableSerial(std::string_view text) {
  std::uint32_t hash = 0x811C9DC5u;
  for (const char c : text) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // change the serial of non-ASCII text.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash == 0 ? 1 : hash;
}

VirtualScreenConfig VirtualScreenConfig::hiDPIBacking(PixelSize points, std::string name,
                                                      std::string_view hardwareKey) {
  // Points of 1440x900 give a 2880x1800 backing. The id is random, so two backings for one key
  // compare unequal although their serials match.
  return VirtualScreenConfig(Uuid::random(), std::move(name), points.width * 2, points.height * 2, true, 218,
                             hiDPIProductID, stableSerial("hidpi:" + std::string(hardwareKey)));
}

bool VirtualScreenConfig::isHiDPIBackingKey(std::string_view hardwareKey) {
  // The closing dash matters: without it a longer model number that merely begins with the same
  // digits would match too.
  static const std::string prefix = std::to_string(vendorID) + "-" + std::to_string(hiDPIProductID) + "-";
  return hardwareKey.starts_with(prefix);
}

std::vector<PixelSize> VirtualScreenConfig::modes() const {
  std::vector<PixelSize> table;
  // A definition without area offers no mode (and would divide by zero below).
  if (width_ <= 0 || height_ <= 0) return table;
  // With HiDPI the factors apply to points and the result is doubled back to pixels. For 2880x1800
  // the base is 1440; factor 0.875 gives 1260 wide, 787.5 high rounded to 788, and so a mode of
  // 2520x1576.
  const std::int64_t scale = hiDPI_ ? 2 : 1;
  const std::int64_t base = width_ / scale;
  static constexpr std::array<double, 5> factors = {1.0, 0.875, 5.0 / 6.0, 0.75, 2.0 / 3.0};
  for (const double factor : factors) {
    const std::int64_t w = roundedHalfAwayFromZero(static_cast<double>(base) * factor);
    std::int64_t h = roundedHalfAwayFromZero(static_cast<double>(w) * static_cast<double>(height_) / static_cast<double>(width_));
    // Heights are kept even: 1920x1080 at 0.875 gives 1680x945, which becomes 1680x946. HiDPI
    // needs no such step, as doubling makes both sides even.
    if (!hiDPI_ && h % 2 != 0) h += 1;
    // A very flat or narrow screen rounds a side to nothing: no mode the system could show.
    if (w < 1 || h < 1) continue;
    table.push_back({scale * w, scale * h});
  }
  // Marks where the computed modes end, so an extra is compared with those and not with earlier
  // extras. It is a count and not an iterator because push_back may reallocate the table.
  const auto tableEnd = static_cast<std::ptrdiff_t>(table.size());
  if (extraModes_) {
    for (const auto& extra : *extraModes_) {
      // An empty size is no mode the system could show.
      if (extra.width <= 0 || extra.height <= 0) continue;
      // An extra may equal the screen's size but not exceed it on either side.
      if (extra.width > width_ || extra.height > height_) continue;
      if (std::find(table.begin(), table.begin() + tableEnd, extra) != table.begin() + tableEnd) continue;
      table.push_back(extra);
    }
  }
  return table;
}

std::vector<double> VirtualScreenConfig::rates() const {
  std::vector<double> out;
  if (refreshRates_) {
    for (const double rate : *refreshRates_)
      if (rate > 0 && std::isfinite(rate) && std::find(out.begin(), out.end(), rate) == out.end())
        out.push_back(rate);
  }
  // NaN has to be gone by now, since std::sort needs a consistent ordering.
  std::sort(out.begin(), out.end(), std::greater<>());
  if (out.empty()) out.push_back(60);
  return out;
}

SizeInMillimeters VirtualScreenConfig::sizeInMillimeters() const {
  const auto ppi = static_cast<double>(ppi_);
  // Pixels over density gives inches, then millimetres: 2560 pixels at 110 ppi are about 591 mm.
  return {static_cast<double>(width_) / ppi * 25.4, static_cast<double>(height_) / ppi * 25.4};
}

Json VirtualScreenConfig::toJson() const {
  Json out{{"id", id_.string()}, {"name", name_},          {"width", width_},         {"height", height_},
           {"hiDPI", hiDPI_},    {"ppi", ppi_},            {"productID", productID_}, {"serialNum", serialNum_}};
  json::putOptional(out, "extraModes", extraModes_);
  if (refreshRates_) {
    // JSON has no infinite or undefined number: such a rate would be written as null and the
    // whole definition would be unreadable next time. It is no usable rate anyway.
    std::vector<double> finite;
    // A list with nothing finite is still written, as an empty array, and rates() answers 60 for
    // it before and after the round trip.
    std::copy_if(refreshRates_->begin(), refreshRates_->end(), std::back_inserter(finite),
                 [](double rate) { return std::isfinite(rate); });
    out["refreshRates"] = finite;
  }
  return out;
}

VirtualScreenConfig VirtualScreenConfig::fromJson(const Json& value) {
  json::requireObject(value, "VirtualScreenConfig");
  const auto width = json::required<std::int64_t>(value, "width");
  const auto height = json::required<std::int64_t>(value, "height");
  const auto ppi = json::required<std::int64_t>(value, "ppi");
  VirtualScreenConfig config(json::required<Uuid>(value, "id"), json::required<std::string>(value, "name"), width,
                             height, json::required<bool>(value, "hiDPI"), ppi,
                             json::required<std::uint32_t>(value, "productID"),
                             json::required<std::uint32_t>(value, "serialNum"),
                             json::optional<std::vector<double>>(value, "refreshRates"));
  config.extraModes_ = json::optional<std::vector<PixelSize>>(value, "extraModes");
  // The constructor accepts any size, so the limits are enforced here, before a caller can get
  // hold of the config.
  if (width <= 0 || height <= 0 || width > largestSide || height > largestSide)
    throw DecodingError("Virtual screen size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is outside 1..." + std::to_string(largestSide));
  if (ppi <= 0) throw DecodingError("Virtual screen density " + std::to_string(ppi) + " is not positive");
  return config;
}

std::string VirtualScreenConfig::encode(const std::vector<VirtualScreenConfig>& configs) {
  return json::encode(configs).dump();
}

std::vector<VirtualScreenConfig> VirtualScreenConfig::decode(std::string_view data) {
  // Parsing stays outside the try below: broken text fails the whole call, and only a single
  // element's failure is tolerated.
  const Json array = json::parse(data, maximumDepth);
  if (!array.is_array())
    throw DecodingError("Virtual screens: expected Array but found " + std::string(json::typeName(array)) +
                        " instead.");
  std::vector<VirtualScreenConfig> configs;
  for (const auto& element : array) {
    try {
      configs.push_back(fromJson(element));
    } catch (const DecodingError& error) {
      log.error("Skipped an unreadable virtual screen definition: {}", error.what());
    }
  }
  return configs;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::VirtualScreenConfig>::operator()(
    const tarnivox::VirtualScreenConfig& config) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, config.id(), config.name(), config.width(), config.height(), config.hiDPI(),
                           config.ppi(), config.productID(), config.serialNum());
  // Presence is hashed before the contents, so an absent list and an empty one, which compare
  // unequal, feed different input to the hash.
  tarnivox::hashCombineAll(seed, config.extraModes().has_value());
  if (config.extraModes())
    for (const auto& size : *config.extraModes()) tarnivox::hashCombineAll(seed, size);
  tarnivox::hashCombineAll(seed, config.refreshRates().has_value());
  if (config.refreshRates())
    for (const double rate : *config.refreshRates()) tarnivox::hashCombineAll(seed, rate);
  return seed;
}
