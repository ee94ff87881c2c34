#pragma once
// The Accessibility facility of the simulated desk, as far as moving other applications'
// windows goes: per process its "AXWindows", and per window "AXMinimized", "AXFullScreen",
// "AXPosition" and "AXSize"; writing a position or size moves the desk's window. Everything
// answers only while the process is trusted, which the desk keyboard's Accessibility flag
// decides (`isTrusted`, given by whoever builds the facility). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class AccessibilityElements {
 public:
  AccessibilityElements(DeskState& desk, std::function<bool()> isTrusted)
      : desk_(desk), isTrusted_(std::move(isTrusted)) {}

  bool isProcessTrusted() const { return isTrusted_ && isTrusted_(); }

  // The windows of a process (their ids); none when not trusted.
  std::optional<std::vector<std::uint32_t>> windows(std::int32_t pid) const;
  std::optional<bool> isMinimized(std::uint32_t window) const;
  std::optional<bool> isFullScreen(std::uint32_t window) const;
  std::optional<Point> position(std::uint32_t window) const;
  std::optional<Size> size(std::uint32_t window) const;
  // False when not trusted or the window is gone.
  bool setPosition(std::uint32_t window, Point position);
  bool setSize(std::uint32_t window, Size size);

 private:
  template <class T, class Read>
  std::optional<T> attribute(std::uint32_t window, Read read) const;
  bool edit(std::uint32_t window, const std::function<void(CaptureDesk::Window&)>& change, const std::string& journal);

  DeskState& desk_;
  std::function<bool()> isTrusted_;
};

}  // namespace tarnivox
