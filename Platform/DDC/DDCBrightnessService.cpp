/*
 * Answers brightness as the cached raw value over the monitor's maximum. Setting a level changes
 * the cache first, then starts a write that nobody awaits; it needs a cached reading with a
 * nonzero maximum.
 */
#include "Platform/DDC/DDCBrightnessService.hpp"

#include <cmath>

#include "Entities/DDC/DDCBrightnessCache.hpp"
#include "Entities/DDC/DDCErrorText.hpp"

namespace tarnivox {

std::optional<Brightness> DDCBrightnessService::brightness(DisplayID display) const {
  const auto it = cache_.find(display);
  if (it == cache_.end() || it->second.maximum == 0) return std::nullopt;
  return Brightness(static_cast<float>(it->second.current) / static_cast<float>(it->second.maximum));
}

void DDCBrightnessService::setBrightness(Brightness level, DisplayID display) {
  const auto it = cache_.find(display);
  if (it == cache_.end() || it->second.maximum == 0) throw DDCError::unsupported();
  // Rounds to the nearest raw step: 0.5 of a maximum of 255 is 127.5, sent as 128.
  const auto raw = static_cast<std::uint16_t>(
      std::lround(static_cast<double>(level.value()) * static_cast<double>(it->second.maximum)));
  it->second.current = raw;
  setAt_[display] = ++generation_;
  (void)send(raw, display);
}

QCoro::Task<void> DDCBrightnessService::send(std::uint16_t raw, DisplayID display) {
  std::optional<DDCError> failure;
  try {
    co_await ddc_.write(VCPCode::brightness, raw, display);
  } catch (const DDCError& error) {
    failure = error;
  }
  // The failure ends here, and the cache keeps the level that failed.
  if (failure) logger_.error("DDC brightness write on {} failed: {}", display, ddcErrorText(*failure));
}

QCoro::Task<void> DDCBrightnessService::refresh() {
  // Taken before the first wait, so a level set during the reads gets a number above start.
  const std::int64_t start = generation_;
  std::map<DisplayID, VCPValue> fresh;
  const auto displays = co_await ddc_.controllableDisplays();
  for (const auto display : displays) {
    std::optional<DDCError> failure;
    try {
      fresh[display] = co_await ddc_.read(VCPCode::brightness, display);
    } catch (const DDCError& error) {
      // The display stays out of fresh, and the loop goes on.
      failure = error;
    }
    if (failure) logger_.error("DDC brightness read on {} failed: {}", display, ddcErrorText(*failure));
  }
  cache_ = DDCBrightnessCache::merge(cache_, fresh, setAt_, start);
}

}  // namespace tarnivox
