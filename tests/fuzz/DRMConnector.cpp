// A DRM connector's sysfs files are the kernel's, but a driver words them as it likes and an EDID
// is whatever the monitor sent. The zero bytes of the input split it into a connector name (read
// as text), the connector's `status`, `enabled`, `modes`, the target of its `ddc` link, and then
// its `edid` (the rest, zero bytes and all). Any input must read without a crash, and what is
// read must be whole: an EDID of whole blocks with its header, a mode of positive sizes, an
// adapter named i2c-<n>.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Linux/DRM/DRMConnectors.hpp"
#include "ScratchFolder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  namespace fs = std::filesystem;
  static const fs::path root = fuzzing::scratchFolder("fuzz-drm-connector");
  static const fs::path connector = [] {
    const auto folder = root / "devices" / "card0" / "card0-DP-1";
    fs::create_directories(folder);
    fs::create_directories(root / "class" / "drm");
    fs::create_directory_symlink("../../devices/card0/card0-DP-1", root / "class" / "drm" / "card0-DP-1");
    return folder;
  }();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  const auto next = [&] {
    const std::size_t end = std::min(input.find('\0', std::min(at, input.size())), input.size());
    const auto piece = input.substr(std::min(at, input.size()), end - std::min(at, input.size()));
    at = end + 1;
    return piece;
  };

  if (const auto name = DRMText::parseConnectorName(next())) {
    if (name->type.empty() || !name->connector.starts_with(name->type + "-") || !name->card.starts_with("card"))
      std::abort();
  }
  for (const char* attribute : {"status", "enabled", "modes"})
    std::ofstream(connector / attribute, std::ios::binary | std::ios::trunc) << next();
  std::error_code error;
  fs::remove(connector / "ddc", error);
  if (const auto target = next(); !target.empty()) fs::create_symlink(fs::path(std::string(target)), connector / "ddc", error);
  std::ofstream(connector / "edid", std::ios::binary | std::ios::trunc) << input.substr(std::min(at, input.size()));

  const auto connectors = readDRMConnectors(root);
  if (connectors.size() != 1) std::abort();
  const auto& read = connectors.front();
  if (!read.edid.empty() &&
      (read.edid.size() % 128 != 0 || read.edid.size() > 128 * 256 || read.edid[0] != 0 || read.edid[1] != 0xFF))
    std::abort();
  if (read.mode && (read.mode->width <= 0 || read.mode->height <= 0)) std::abort();
  if (read.adapter && !DRMText::isAdapterName(*read.adapter)) std::abort();
  return 0;
}
