#pragma once
// Per-monitor override property lists: where a monitor's file lies, its "default-resolution"
// entry, and building and reading the file's contents.

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox::DisplayOverridePlist {

inline constexpr std::string_view root = "/Library/Displays/Contents/Resources/Overrides";
inline constexpr std::string_view systemRoot = "/System/Library/Displays/Contents/Resources/Overrides";

struct Mode {
  std::int64_t width = 0;  // pixels
  std::int64_t height = 0;
  std::int64_t refreshRate = 0;  // whole Hz

  Json toJson() const;
  static Mode fromJson(const Json& json);
  friend bool operator==(const Mode&, const Mode&) = default;
};

enum class Failure { badMode, unreadableBase, unknownDisplay };

// What make throws; no text, the feature that shows it words it.
class Error : public std::exception {
 public:
  explicit Error(Failure failure) : failure_(failure) {}
  Failure failure() const { return failure_; }
  const char* what() const noexcept override;

 private:
  Failure failure_;
};

// "DisplayVendorID-<hex>/DisplayProductID-<hex>" for a hardware key "vendor-product-serial";
// nothing when the key does not have that form.
std::optional<std::string> path(std::string_view hardwareKey);

// The 12-byte "default-resolution" value.
std::vector<std::uint8_t> encode(const Mode& mode);
std::optional<Mode> decode(std::span<const std::uint8_t> data);

// The whole file as an XML property list, on top of the system copy's contents when given;
// throws Error.
std::vector<std::uint8_t> make(const Mode& defaultResolution, std::string_view hardwareKey,
                               const std::optional<std::vector<std::uint8_t>>& base);

// The "default-resolution" entry of a file's contents; nothing when it is not there.
std::optional<Mode> defaultResolution(std::span<const std::uint8_t> data);

}  // namespace tarnivox::DisplayOverridePlist

template <>
struct std::hash<tarnivox::DisplayOverridePlist::Mode> {
  std::size_t operator()(const tarnivox::DisplayOverridePlist::Mode& m) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, m.width, m.height, m.refreshRate);
    return seed;
  }
};
