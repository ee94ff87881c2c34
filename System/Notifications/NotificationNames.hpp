#pragma once
// The names of the notifications the desk's stand-ins post (System/Notifications).

#include <string_view>

namespace tarnivox::notification {

// The application's own centre.
inline constexpr std::string_view screenParametersChanged = "NSApplicationDidChangeScreenParametersNotification";
inline constexpr std::string_view powerStateChanged = "NSProcessInfoPowerStateDidChangeNotification";
inline constexpr std::string_view thermalStateChanged = "NSProcessInfoThermalStateDidChangeNotification";

// The workspace's centre.
inline constexpr std::string_view willSleep = "NSWorkspaceWillSleepNotification";
inline constexpr std::string_view screensDidSleep = "NSWorkspaceScreensDidSleepNotification";
inline constexpr std::string_view didWake = "NSWorkspaceDidWakeNotification";
inline constexpr std::string_view screensDidWake = "NSWorkspaceScreensDidWakeNotification";
inline constexpr std::string_view sessionDidResignActive = "NSWorkspaceSessionDidResignActiveNotification";
inline constexpr std::string_view sessionDidBecomeActive = "NSWorkspaceSessionDidBecomeActiveNotification";

// The distributed centre (any process may post these).
inline constexpr std::string_view screenIsLocked = "com.apple.screenIsLocked";
inline constexpr std::string_view screenIsUnlocked = "com.apple.screenIsUnlocked";
inline constexpr std::string_view displayProfilesChanged = "ColorSyncDisplayDeviceProfilesNotification";

}  // namespace tarnivox::notification
