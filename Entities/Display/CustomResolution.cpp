/*
 * Converts a hand-added size in points to pixels, checks it against a pixel limit, and reads and
 * writes it as JSON. The pixel figures in pixels() and problem() come from the same saturating
 * multiplication, so a side too large to double stays huge instead of wrapping round. Reading JSON
 * checks no ranges; a stored size is judged only when problem() is called on it.
 */
#include "Entities/Display/CustomResolution.hpp"

#include <limits>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/IntegerRounding.hpp"
#include "Entities/Display/ResolutionGroup.hpp"

namespace tarnivox {
namespace {

// factor × side, saturating: a stored side too large to double needs more pixels than any display has.
std::int64_t scaled(std::int64_t side, std::int64_t factor) {
  std::int64_t product = 0;
  // The builtin returns true when the product does not fit. The factor is 1 or 2, so the sign of
  // the side alone tells which end of the range to return.
  if (__builtin_mul_overflow(side, factor, &product))
    return side > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return product;
}

}  // namespace

std::string CustomResolution::id() const { return ResolutionGroup::idFor(width, height, hiDPI); }

PixelSize CustomResolution::pixels() const {
  const std::int64_t factor = hiDPI ? 2 : 1;
  return {scaled(width, factor), scaled(height, factor)};
}

bool CustomResolution::matches(const ResolutionGroup& group) const {
  return width == group.width && height == group.height && hiDPI == group.isHiDPI;
}

// The checks run in order and the first failure is the one reported, so an odd size that is also
// too large comes back as too large.
std::optional<CustomResolution::Problem> CustomResolution::problem(PixelSize maxPixels) const {
  if (width < minimum.width || height < minimum.height) return Problem::tooSmall();
  const std::int64_t factor = hiDPI ? 2 : 1;
  // The limit is in pixels, so the doubled size is compared and the answer is divided back into
  // points. With a limit of 3840x2160, 2560x1440 HiDPI needs 5120x2880 and is refused, with
  // 1920x1080 as the largest that fits.
  if (maxPixels.width < scaled(width, factor) || maxPixels.height < scaled(height, factor))
    return Problem::tooLarge({maxPixels.width / factor, maxPixels.height / factor});
  // With HiDPI the doubled pixel sides are even whatever the points are, so odd sides matter only
  // without it.
  if (!hiDPI && (width % 2 != 0 || height % 2 != 0)) return Problem::odd();
  return std::nullopt;
}

std::int64_t CustomResolution::heightForWidth(std::int64_t width, Ratio ratio) {
  // Multiplying as doubles before dividing keeps the fraction for the rounding: 1366 at 16:9 gives
  // 768.375, which rounds to 768.
  return evenedUp(roundedHalfAwayFromZero(static_cast<double>(ratio.height) * static_cast<double>(width) /
                                          static_cast<double>(ratio.width)));
}

Json CustomResolution::toJson() const { return Json{{"width", width}, {"height", height}, {"hiDPI", hiDPI}}; }

CustomResolution CustomResolution::fromJson(const Json& value) {
  json::requireObject(value, "CustomResolution");
  return {json::required<std::int64_t>(value, "width"), json::required<std::int64_t>(value, "height"),
          json::required<bool>(value, "hiDPI")};
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::CustomResolution>::operator()(
    const tarnivox::CustomResolution& resolution) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, resolution.width, resolution.height, resolution.hiDPI);
  return seed;
}
