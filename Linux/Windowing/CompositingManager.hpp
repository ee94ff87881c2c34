#pragma once
// Whether a compositing manager runs on the X screen: one does while it owns the selection
// "_NET_WM_CM_S<n>" of screen n. Without one the server does not blend a window's alpha
// channel, so what a window leaves clear shows black; a clear window is then shaped instead.

struct xcb_connection_t;

namespace tarnivox::CompositingManager {

// Asked of the server behind `connection`, for its screen `screen`.
bool isRunning(xcb_connection_t* connection, int screen);
// For this process's own display. An X11 session asks its server; any other platform blends
// alpha itself (Wayland always composites, the offscreen platform paints into images).
bool isRunning();

}  // namespace tarnivox::CompositingManager
