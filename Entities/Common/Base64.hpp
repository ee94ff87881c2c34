#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnivox {

using Bytes = std::vector<std::uint8_t>;

// Standard base64 with padding.
std::string base64Encode(const Bytes& bytes);
// Nothing when the text is not valid padded base64.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace tarnivox
