/*
 * Reads and replaces the gamma tables that each display keeps in its GammaRamp. Writes fill only
 * the application's tables and leave the system's alone, so a restore just drops the written ones
 * and current() falls back. The calls that get and set tables require an online display, while the
 * test hooks accept one that is merely on the desk.
 */
#include "System/Gamma/DisplayGamma.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarnivox {

namespace {

const Desk::Display* onlineDisplay(const Desk& desk, DisplayID id) {
  const auto* display = desk.display(id);
  return display && desk.isOnline(*display) ? display : nullptr;
}

// Each pointer must lead to at least count readable floats; setTransferByTable checks count
// against the capacity before calling this.
std::vector<float> limitedCopy(const float* values, std::uint32_t count) {
  std::vector<float> out(values, values + count);
  // NaN is tested first because clamp would let it through, its comparisons all being false.
  // Infinities end at 0 or 1.
  for (float& value : out) value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  return out;
}

}  // namespace

std::uint32_t DisplayGamma::tableCapacity(DisplayID display) const {
  return desk_.read([&](const Desk& desk) {
    const auto* found = onlineDisplay(desk, display);
    return found ? found->gamma.capacity : 0u;
  });
}

std::int32_t DisplayGamma::getTransferByTable(DisplayID display, std::uint32_t capacity, float* red, float* green,
                                              float* blue, std::uint32_t* count) const {
  if (!red || !green || !blue || !count) return DeskStatus::illegalArgument;
  return desk_.read([&](const Desk& desk) {
    const auto* found = onlineDisplay(desk, display);
    if (!found || found->gamma.capacity == 0) return DeskStatus::illegalArgument;
    const ChannelTables tables = found->gamma.current();
    // The smallest size wins, so neither the caller's buffers nor a shorter table is overrun:
    // capacity 100 against 256-entry tables copies 100.
    const auto n = std::min<std::size_t>(
        {capacity, tables.red.size(), tables.green.size(), tables.blue.size()});
    std::copy_n(tables.red.begin(), n, red);
    std::copy_n(tables.green.begin(), n, green);
    std::copy_n(tables.blue.begin(), n, blue);
    *count = static_cast<std::uint32_t>(n);
    return DeskStatus::success;
  });
}

std::int32_t DisplayGamma::setTransferByTable(DisplayID display, std::uint32_t count, const float* red,
                                              const float* green, const float* blue) {
  if (!red || !green || !blue) return DeskStatus::illegalArgument;
  const auto status = desk_.modify([&](Desk& desk, auto&) {
    auto* found = desk.display(display);
    // With capacity 256, counts 2 to 256 pass while 1 and 257 fail. A display with capacity 0
    // accepts no count.
    if (!found || !desk.isOnline(*found) || count < 2 || count > found->gamma.capacity)
      return DeskStatus::illegalArgument;
    // Comes after the argument checks, so a bad count reports illegalArgument even on a refusing
    // display.
    if (found->gamma.refuses) return DeskStatus::failure;
    found->gamma.written = ChannelTables{limitedCopy(red, count), limitedCopy(green, count), limitedCopy(blue, count)};
    return DeskStatus::success;
  });
  // Refused writes are journalled with their status; calls with a null table returned earlier and
  // leave no entry.
  desk_.record("gamma table " + std::to_string(display) + " " + std::to_string(count) +
               (status == DeskStatus::success ? "" : " refused " + std::to_string(status)));
  return status;
}

void DisplayGamma::restoreColorSyncSettings() {
  desk_.modify([](Desk& desk, auto&) {
    // Offline displays are reset as well, and the refuses flag stays as it was.
    for (auto& display : desk.displays) display.gamma.written.reset();
  });
  desk_.record("restore ColorSync settings");
}

std::optional<ChannelTables> DisplayGamma::tablesInEffect(DisplayID display) const {
  return desk_.read([&](const Desk& desk) -> std::optional<ChannelTables> {
    // No online check here, so a test can inspect a display that getTransferByTable would reject.
    const auto* found = desk.display(display);
    if (!found) return std::nullopt;
    return found->gamma.current();
  });
}

bool DisplayGamma::hasWrittenTables(DisplayID display) const {
  return desk_.read([&](const Desk& desk) {
    const auto* found = desk.display(display);
    return found && found->gamma.written.has_value();
  });
}

void DisplayGamma::setRefusesTables(DisplayID display, bool refuses) {
  desk_.modify([&](Desk& desk, auto&) {
    if (auto* found = desk.display(display)) found->gamma.refuses = refuses;
  });
}

}  // namespace tarnivox
