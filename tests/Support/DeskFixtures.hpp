#pragma once
#include <filesystem>
#include <string>

#include "Support/SourcePath.hpp"

namespace tarnivox::testing {

// The path of a fixture desk file in tests/desks/.
inline std::string deskFixture(const std::string& name) {
  return (sourcePath(__FILE__).parent_path().parent_path() / "desks" / name).string();
}

}  // namespace tarnivox::testing
