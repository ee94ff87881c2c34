#pragma once
// Why a capture could not be made: a display or window that is not shareable, an application
// without windows, or no screen-capture access. No user text: `what()` is the generic English
// description of its kind and case, for the log.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class DisplayCaptureError : public std::runtime_error {
 public:
  enum class Case { sourceNotFound, windowNotFound, noAppWindows, noPermission };

  static DisplayCaptureError sourceNotFound(DisplayID display) { return {Case::sourceNotFound, display}; }
  static DisplayCaptureError windowNotFound(std::uint32_t window) { return {Case::windowNotFound, window}; }
  static DisplayCaptureError noAppWindows(std::int32_t pid) { return {Case::noAppWindows, pid}; }
  static DisplayCaptureError noPermission() { return {Case::noPermission, 0}; }

  Case kind() const { return case_; }
  std::int64_t value() const { return value_; }
  friend bool operator==(const DisplayCaptureError& a, const DisplayCaptureError& b) {
    return a.case_ == b.case_ && a.value_ == b.value_;
  }

 private:
  DisplayCaptureError(Case kind, std::int64_t value)
      : std::runtime_error("The operation couldn’t be completed. (Tarnivox.DisplayCaptureError error " +
                           std::to_string(static_cast<int>(kind)) + ".)"),
        case_(kind), value_(value) {}

  Case case_;
  std::int64_t value_;
};

}  // namespace tarnivox
