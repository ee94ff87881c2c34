/*
 * Describes the application's own windows as window list entries, and turns any window list into
 * shareable windows.
 */
#include "System/Capture/ScreenCapture.hpp"

#include <unistd.h>

#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

constexpr std::string_view ownBundleID = "io.tarnivox.Tarnivox";

}  // namespace

std::int32_t ScreenCapture::processID() { return static_cast<std::int32_t>(::getpid()); }

std::vector<WindowListEntry> ScreenCapture::ownWindows(const WindowServer& server, bool onScreenOnly) {
  std::vector<WindowListEntry> list;
  for (auto* window : server.orderedWindows())
    list.push_back({window->windowNumber(), processID(), "Tarnivox", window->level(), window->frame(), true,
                    window->windowTitle().toStdString(), std::string(ownBundleID)});
  // The first pass marks its windows as on screen without asking them. This one adds just those
  // that report otherwise, so they end up last, in the order the server keeps its windows.
  if (!onScreenOnly)
    for (auto* window : server.windows())
      if (!window->isOnScreen())
        list.push_back({window->windowNumber(), processID(), "Tarnivox", window->level(), window->frame(), false,
                        window->windowTitle().toStdString(), std::string(ownBundleID)});
  return list;
}

std::vector<ShareableWindow> ScreenCapture::shareableWindows(const std::vector<WindowListEntry>& list) {
  std::vector<ShareableWindow> windows;
  // The values go in by position, and ShareableWindow orders its members differently from
  // WindowListEntry (layer follows onScreen), so a change to its member order must be carried over
  // here.
  for (const auto& entry : list)
    windows.push_back({entry.number, entry.ownerPID, entry.ownerName, entry.bounds, entry.onScreen, entry.layer,
                       entry.title, entry.bundleID});
  return windows;
}

}  // namespace tarnivox
