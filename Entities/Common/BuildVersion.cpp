/*
 * Holds the two strings that the build supplies as macros.
 */
#include "Entities/Common/BuildVersion.hpp"

namespace tarnivox::BuildVersion {

const std::string_view version = TARNIVOX_VERSION;
const std::string_view build = TARNIVOX_BUILD_NUMBER;

}  // namespace tarnivox::BuildVersion
