// The saved gamma ramps are read back from the runtime folder at start, where anything may have
// replaced them: any bytes must read without a crash, and what is read must be safe to put on a
// CRTC (three equally long tables of 2...maximumSize 16-bit levels, each CRTC once) and write back
// to the same reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "Entities/Common/Json.hpp"
#include "Linux/CrtcGamma/SavedGammaRamps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SavedGammaRamps saved;
  try {
    saved = SavedGammaRamps::parse(text);
  } catch (const DecodingError&) {
    return 0;
  }
  if (saved.crtcs.size() > SavedGammaRamps::maximumCrtcs) std::abort();
  std::set<std::uint32_t> crtcs;
  for (const auto& crtc : saved.crtcs) {
    if (!crtc.original.isWellFormed() || crtc.original.size() > SavedGammaRamps::maximumSize) std::abort();
    if (!crtcs.insert(crtc.crtc).second) std::abort();
  }
  if (!(SavedGammaRamps::parse(saved.text()) == saved)) std::abort();
  return 0;
}
