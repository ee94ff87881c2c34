#pragma once
// On Linux: the simulated desk's device tree only; real EDIDs come from RandR's EDID property or DRM's edid file.
// What the display services read of the I/O registry: the framebuffer classes, the port name
// of an entry (its parent's name up to the first ":"), a framebuffer's product attributes and
// the rule that ties product attributes to a display.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Entities/Common/Json.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/IORegistry/RegistryPlane.hpp"

namespace tarnivox::IORegistry {

inline constexpr std::array<std::string_view, 2> framebufferClasses = {"IOMobileFramebufferShim", "AppleCLCD2"};

// dispext1:dcpext1 gives dispext1; nothing without a parent or a name with a piece.
std::optional<std::string> parentPort(const RegistryPlane::Entry& entry);
// "ProductAttributes" inside "DisplayAttributes", when both are dictionaries.
std::optional<Json> productAttributes(const RegistryPlane::Entry& framebuffer);
// Same vendor and model, and serials that agree (0 on either side agrees with any).
bool matches(const Json& attributes, DisplayID display, const DisplayServer& server);

// A number property as an integer; nothing when absent or not a number.
std::optional<std::int64_t> integer(const Json& dictionary, std::string_view key);
// A text property; nothing when absent or not text.
std::optional<std::string> text(const Json& dictionary, std::string_view key);

}  // namespace tarnivox::IORegistry
