// EDIDs come from the display (or from a user's override file): the parser and the patch
// rewriter must take any bytes without reading or writing out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <span>
#include <vector>

#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Display/EDID.hpp"
#include "Entities/Display/EDIDPatch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  std::vector<std::uint8_t> bytes(data, data + size);
  // Random bytes rarely carry the header and checksum; supply both for half the inputs so that
  // the fields and the rewriting get exercised.
  if (bytes.size() >= 128 && (bytes[127] & 1)) {
    const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    const unsigned sum = std::accumulate(bytes.begin(), bytes.begin() + 127, 0u);
    bytes[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
  }
  const auto edid = EDID::parse(bytes);
  const DisplayHardwareInfo info(bytes, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  if (info.edidBytes.has_value() != edid.has_value()) std::abort();
  (void)EDID::hex(bytes);
  if (size >= 18) (void)EDID::timing(std::span(bytes).first(18));

  const EDIDPatch patches[] = {
      EDIDPatch{.forceRGB = true},
      EDIDPatch{.name = "Desk", .size = EDIDPatch::Size{60, 34}, .extraTimings = {{1920, 1080, 60}, {1280, 720, 60}}},
      EDIDPatch{.extraTimings = {{2560, 1440, 60}}, .native = EDIDPatch::Timing{1920, 1080, 60}},
  };
  for (const auto& patch : patches) {
    try {
      const auto out = patch.apply(bytes);
      if (out.size() % 128 != 0 || out.size() < bytes.size() || !EDID::parse(out)) std::abort();
    } catch (const EDIDPatch::Error&) {
    }
  }
  (void)EDIDPatch::advertisesYCbCr(bytes);
  return 0;
}
