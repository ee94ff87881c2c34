#include "Linux/Common/KernelFiles.hpp"

#include <cstdlib>
#include <fstream>

namespace tarnivox {

const std::filesystem::path& sysfsRoot() {
  static const std::filesystem::path root = [] {
    const char* named = std::getenv("TARNIVOX_SYSFS_ROOT");
    return std::filesystem::path(named && *named ? named : "/sys");
  }();
  return root;
}

std::optional<std::string> readAttribute(const std::filesystem::path& file, std::size_t limit) {
  // Only a regular file (through links): a pipe or a device in its place would hold the reader.
  // The size is not checked, since sysfs gives every attribute the size of a page.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(limit));
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace tarnivox
