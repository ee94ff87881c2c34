#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

// A 128-bit universally unique identifier. Its text is the upper-case hyphenated form;
// parsing accepts either case.
class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  constexpr Uuid() = default;
  explicit constexpr Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A fresh random (version 4) identifier.
  static Uuid random();
  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" in any case; nothing for anything else.
  static std::optional<Uuid> parse(std::string_view text);

  std::string string() const;
  const Bytes& bytes() const { return bytes_; }

  friend auto operator<=>(const Uuid&, const Uuid&) = default;

  Json toJson() const { return string(); }
  static Uuid fromJson(const Json& value);

 private:
  Bytes bytes_{};
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::Uuid> {
  std::size_t operator()(const tarnivox::Uuid& uuid) const noexcept;
};
