#pragma once
#include <string_view>

#include "Entities/Common/ServiceError.hpp"

namespace tarnivox {

// Why a display mode could not be applied: the system refused the configuration (with its
// code), or the display lists no mode with the requested number.
enum class DisplayModeErrorCase { failed, modeNotFound };
constexpr std::string_view errorTypeName(DisplayModeErrorCase) { return "DisplayModeError"; }
constexpr std::string_view errorCaseName(DisplayModeErrorCase c) {
  return c == DisplayModeErrorCase::failed ? "failed" : "modeNotFound";
}
using DisplayModeError = ServiceError<DisplayModeErrorCase>;

}  // namespace tarnivox
