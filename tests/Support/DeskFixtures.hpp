#pragma once
#include <filesystem>
#include <string>

namespace tarnivox::testing {

// The path of a fixture desk file in tests/desks/.
inline std::string deskFixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "desks" / name).string();
}

}  // namespace tarnivox::testing
