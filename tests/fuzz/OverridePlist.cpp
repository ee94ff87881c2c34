// Override property lists are read from disk (the system copy and earlier files): any bytes
// must be read or refused without a crash, in bounded time and memory. Each input is tried as
// a whole file and as the value of one entry of an otherwise valid dictionary, so that changes
// to nesting, comments, CDATA and instructions reach the reader's structure quickly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "Entities/Display/DisplayOverridePlist.hpp"

namespace {

void tryFile(std::span<const std::uint8_t> bytes) {
  using namespace tarnivox;
  (void)DisplayOverridePlist::defaultResolution(bytes);
  const DisplayOverridePlist::Mode mode{3840, 2160, 60};
  try {
    const auto file = DisplayOverridePlist::make(mode, "1552-41001-7", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // Whatever base was given, the written entry reads back.
    if (DisplayOverridePlist::defaultResolution(file) != mode) std::abort();
  } catch (const DisplayOverridePlist::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)tarnivox::DisplayOverridePlist::decode(bytes);
  tryFile(bytes);
  std::string embedded = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>value</key>)";
  embedded.append(reinterpret_cast<const char*>(data), size);
  embedded += "</dict></plist>";
  tryFile(std::span(reinterpret_cast<const std::uint8_t*>(embedded.data()), embedded.size()));
  return 0;
}
