#pragma once
// This build's version and build number, named by the build (TARNIVOX_BUILD_NUMBER). One source
// holds them, so that a new build number compiles that source alone.
#include <string_view>

namespace tarnivox::BuildVersion {

extern const std::string_view version;
extern const std::string_view build;

}  // namespace tarnivox::BuildVersion
