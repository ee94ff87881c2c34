#pragma once
// The user's choice of how the HUD is drawn, stored under "hudLook"; absent (or a stored text
// that names no look) means the system's own HUD.

#include <array>
#include <optional>
#include <string_view>

namespace tarnivox {

class HUDLook {
 public:
  enum Case { compact, scale };
  static constexpr std::string_view defaultsKey = "hudLook";
  static constexpr std::array<Case, 2> allCases{compact, scale};

  constexpr HUDLook(Case value) : value_(value) {}  // NOLINT(google-explicit-constructor)
  constexpr operator Case() const { return value_; }  // NOLINT(google-explicit-constructor)

  constexpr std::string_view rawValue() const { return value_ == compact ? "compact" : "scale"; }
  static constexpr std::optional<HUDLook> fromRawValue(std::string_view text) {
    for (const auto look : allCases)
      if (HUDLook(look).rawValue() == text) return HUDLook(look);
    return std::nullopt;
  }

 private:
  Case value_;
};

}  // namespace tarnivox
