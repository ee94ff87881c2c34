#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// One window that can be captured.
struct CaptureWindow {
  std::uint32_t id = 0;  // the window server's window number
  std::string title;
  std::string app;  // name of the owning application
  std::optional<DisplayID> display;
  std::int32_t processID = 0;

  friend bool operator==(const CaptureWindow&, const CaptureWindow&) = default;
};

}  // namespace tarnivox
