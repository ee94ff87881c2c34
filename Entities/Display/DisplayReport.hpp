#pragma once
// The plain-text report of every online display that a user copies for a support request.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Display/DisplayLink.hpp"
#include "Entities/Display/DisplayMode.hpp"

namespace tarnivox::DisplayReport {

struct Entry {
  Display display;
  std::string hardwareKey;
  std::optional<DisplayHardwareInfo> info;
  std::optional<DisplayLink> link;
  std::vector<DisplayMode> modes;  // in the order to print
};

// `app` is the application's version text ("1.2 build 34"); `systemName` and `systemVersion`
// name the host operating system ("Linux", "6.1.0"). Numbers never follow the user's locale.
std::string text(const std::vector<Entry>& entries, std::string_view app, std::string_view systemName,
                 std::string_view systemVersion);

}  // namespace tarnivox::DisplayReport
