#pragma once
// Why installing or removing a display override file failed: a relative path of the wrong form
// (nothing was run), the privileged step could not be started, the user cancelled the
// administrator prompt, or the step failed (no permission to write).

#include <string_view>

#include "Entities/Common/ServiceError.hpp"

namespace tarnivox {

enum class DisplayOverrideWriteErrorCase { fileWriteInvalidFileName, launchFailed, cancelled, fileWriteNoPermission };
constexpr std::string_view errorTypeName(DisplayOverrideWriteErrorCase) { return "DisplayOverrideWriteError"; }
constexpr std::string_view errorCaseName(DisplayOverrideWriteErrorCase c) {
  switch (c) {
    case DisplayOverrideWriteErrorCase::fileWriteInvalidFileName: return "fileWriteInvalidFileName";
    case DisplayOverrideWriteErrorCase::launchFailed: return "launchFailed";
    case DisplayOverrideWriteErrorCase::cancelled: return "cancelled";
    case DisplayOverrideWriteErrorCase::fileWriteNoPermission: return "fileWriteNoPermission";
  }
  return "fileWriteNoPermission";
}
using DisplayOverrideWriteError = ServiceError<DisplayOverrideWriteErrorCase>;

}  // namespace tarnivox
