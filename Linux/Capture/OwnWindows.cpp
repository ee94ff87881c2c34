/*
 * Builds the capture list in two passes over the window server's windows: the ordered ones, marked
 * as on screen, then on request those that report themselves off screen.
 */
#include "Linux/Capture/OwnWindows.hpp"

#include <string>

#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

std::vector<WindowListEntry> ownWindowList(const WindowServer* windows, bool onScreenOnly) {
  static const std::string ownBundleID = "io.tarnivox.Tarnivox";
  std::vector<WindowListEntry> list;
  // Without a window server the result is an empty list, not a failure.
  if (windows == nullptr) return list;
  for (auto* window : windows->orderedWindows())
    list.push_back({window->windowNumber(), ScreenCapture::processID(), "Tarnivox", window->level(), window->frame(), true,
                    window->windowTitle().toStdString(), ownBundleID});
  // Windows on screen are skipped here so that none the first pass listed appears twice.
  if (!onScreenOnly)
    for (auto* window : windows->windows())
      if (!window->isOnScreen())
        list.push_back({window->windowNumber(), ScreenCapture::processID(), "Tarnivox", window->level(), window->frame(),
                        false, window->windowTitle().toStdString(), ownBundleID});
  return list;
}

}  // namespace tarnivox
