/*
 * Lists the quarter-turn rotations open to a display and defines the error for unsupported ones.
 * The two naming functions ignore their argument's value; its enum type alone selects the
 * overload.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "Entities/Common/ServiceError.hpp"

namespace tarnivox {

struct DisplayRotation {
  // The rotations a display can be given, in degrees.
  static constexpr std::array<std::int64_t, 4> all{0, 90, 180, 270};
};

enum class DisplayRotationErrorCase { unsupported };
constexpr std::string_view errorTypeName(DisplayRotationErrorCase) { return "DisplayRotationError"; }
constexpr std::string_view errorCaseName(DisplayRotationErrorCase) { return "unsupported"; }
using DisplayRotationError = ServiceError<DisplayRotationErrorCase>;

}  // namespace tarnivox
