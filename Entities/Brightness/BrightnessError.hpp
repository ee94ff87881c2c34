#pragma once
// The failure of a brightness backend: failed(status the system returned) or unsupported (the
// display cannot be driven this way). No user text.

#include <string_view>

#include "Entities/Common/ServiceError.hpp"

namespace tarnivox {

enum class BrightnessErrorCase { failed, unsupported };
constexpr std::string_view errorTypeName(BrightnessErrorCase) { return "BrightnessError"; }
constexpr std::string_view errorCaseName(BrightnessErrorCase c) {
  return c == BrightnessErrorCase::failed ? "failed" : "unsupported";
}
using BrightnessError = ServiceError<BrightnessErrorCase>;

}  // namespace tarnivox
