#pragma once
// The application's own windows as a capture facility lists them: under the window server's
// numbers, front to back, then (unless only those on screen are asked for) the hidden ones, so
// that a feature can name its own windows to leave out of a stream.

#include <vector>

#include "System/Capture/ScreenCapture.hpp"

namespace tarnivox {

class WindowServer;

std::vector<WindowListEntry> ownWindowList(const WindowServer* windows, bool onScreenOnly);

}  // namespace tarnivox
