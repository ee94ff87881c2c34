/*
 * Names the failures of the display services for a shared error template. Each service has an enum
 * of cases, and overloads of errorTypeName and errorCaseName, picked at compile time by the enum's
 * type, turn a case into text. The alias after them binds that enum to ServiceError. The functions
 * are constexpr and return views of string literals, so nothing here owns memory or keeps state.
 */
#pragma once
// The errors of the display services. Cases taking a code carry the system's status.

#include <string_view>

#include "Entities/Common/ServiceError.hpp"

namespace tarnivox {

enum class DisplayArrangementErrorCase { configurationFailed };
constexpr std::string_view errorTypeName(DisplayArrangementErrorCase) { return "DisplayArrangementError"; }
// The argument is ignored because the enum has a single case; a second case would need a real
// choice here.
constexpr std::string_view errorCaseName(DisplayArrangementErrorCase) { return "configurationFailed"; }
using DisplayArrangementError = ServiceError<DisplayArrangementErrorCase>;

enum class DisplayConnectionErrorCase { failed, unsupported };
constexpr std::string_view errorTypeName(DisplayConnectionErrorCase) { return "DisplayConnectionError"; }
// Anything other than failed reads as "unsupported", so a third case must be given its own branch
// here.
constexpr std::string_view errorCaseName(DisplayConnectionErrorCase c) {
  return c == DisplayConnectionErrorCase::failed ? "failed" : "unsupported";
}
using DisplayConnectionError = ServiceError<DisplayConnectionErrorCase>;

enum class SignalFormatErrorCase { failed, unsupported };
constexpr std::string_view errorTypeName(SignalFormatErrorCase) { return "SignalFormatError"; }
constexpr std::string_view errorCaseName(SignalFormatErrorCase c) {
  return c == SignalFormatErrorCase::failed ? "failed" : "unsupported";
}
using SignalFormatError = ServiceError<SignalFormatErrorCase>;

enum class VirtualDisplayErrorCase { configurationFailed, unsupported, creationFailed, settingsRejected };
constexpr std::string_view errorTypeName(VirtualDisplayErrorCase) { return "VirtualDisplayError"; }
constexpr std::string_view errorCaseName(VirtualDisplayErrorCase c) {
  switch (c) {
    case VirtualDisplayErrorCase::configurationFailed: return "configurationFailed";
    case VirtualDisplayErrorCase::unsupported: return "unsupported";
    case VirtualDisplayErrorCase::creationFailed: return "creationFailed";
    case VirtualDisplayErrorCase::settingsRejected: return "settingsRejected";
  }
  // Reached just for a value outside the four enumerators; it keeps control from running off the
  // end of a non-void function.
  return "unsupported";
}
using VirtualDisplayError = ServiceError<VirtualDisplayErrorCase>;

// The failure of installing or removing an EDID override: the I/O status of the failed call,
// or the status meaning "unsupported" when the facility is missing.
enum class OverrideErrorCase { status };
constexpr std::string_view errorTypeName(OverrideErrorCase) { return "OverrideError"; }
constexpr std::string_view errorCaseName(OverrideErrorCase) { return "status"; }
using OverrideError = ServiceError<OverrideErrorCase>;

}  // namespace tarnivox
