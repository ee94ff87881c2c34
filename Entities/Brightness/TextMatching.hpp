#pragma once
// Case-insensitive text comparisons for matching display and device names.

#include <string>
#include <string_view>

namespace tarnivox::text {

// Full Unicode lower-casing, independent of the user's locale.
std::string lowercased(std::string_view text);
// Whether `text` contains `part`, ignoring case under the user's locale.
bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part);

}  // namespace tarnivox::text
