// The autostart entry is read back from the user's folder, where anything may stand, and a
// program's path may hold any bytes: reading any text must not crash, and an entry written for
// any path keeps its five lines (nothing of the path starts a line of its own). The installed
// applications' entries are read the same way, and reading a value's escapes never lengthens it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Settings/DesktopEntry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)DesktopEntry::isHidden(text);
  for (const auto& [key, value] : DesktopEntry::mainGroup(text))
    if (DesktopEntry::unescaped(value).size() > value.size()) std::abort();
  const auto entry = DesktopEntry::autostart("Tarnivox", text);
  if (std::count(entry.begin(), entry.end(), '\n') != 5 || DesktopEntry::isHidden(entry)) std::abort();
  return 0;
}
