/*
 * Finds out whether a compositing manager is present by asking the X server who owns the screen's
 * selection. The overload without arguments settles non-X11 platforms itself and passes Qt's own
 * connection and the screen from DISPLAY to the other.
 */
#include "Linux/Windowing/CompositingManager.hpp"

#include <QGuiApplication>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

namespace tarnivox::CompositingManager {

namespace {

// The screen part of the display's name (":0.1" is screen 1); 0 when it names none.
int screenOfDisplay() {
  const QString name = qEnvironmentVariable("DISPLAY");
  const auto colon = name.lastIndexOf(':');
  // The search starts at the last colon, so dots in a host name don't count: "a.b:0" gives 0,
  // "a.b:0.1" gives 1.
  const auto dot = name.indexOf('.', colon < 0 ? 0 : colon);
  if (dot < 0) return 0;
  bool ok = false;
  const int screen = name.mid(dot + 1).toInt(&ok);
  return ok && screen >= 0 ? screen : 0;
}

}  // namespace

bool isRunning(xcb_connection_t* connection, int screen) {
  // Every failure on the way, from a broken connection to a missing reply, counts as no manager
  // running.
  if (!connection || xcb_connection_has_error(connection)) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  auto* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  const xcb_atom_t selection = atom->atom;
  // xcb allocates replies with malloc and leaves them to the caller, so each is freed once its
  // value is copied out.
  std::free(atom);
  // Asked only if it exists: nobody can own a selection no client has named.
  if (selection == XCB_ATOM_NONE) return false;
  auto* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  if (!owner) return false;
  const bool owned = owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return owned;
}

bool isRunning() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 && isRunning(x11->connection(), screenOfDisplay());
}

}  // namespace tarnivox::CompositingManager
