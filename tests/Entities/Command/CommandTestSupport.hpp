#pragma once
// What the command tests share: one preset's ID, and bytes on the wire read back as text.

#include <string>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Uuid.hpp"

namespace tarnivox::command_test {

inline const Uuid kPresetID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

inline std::string text(const Bytes& data) { return std::string(data.begin(), data.end()); }

}  // namespace tarnivox::command_test
