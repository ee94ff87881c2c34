#pragma once
// Menus and popovers for assistive technologies. They are windows of their own that close on
// the first click elsewhere (popups), and Qt leaves popups out of the application's windows, so
// a screen reader walking the application never meets them. Here the application lists every
// popup that is open, and a popover reads as a dialog named after what it shows.

#include <QString>

class QWidget;

namespace tarnivox {

// From now on the application's element lists the open popups (menus, popovers) after its
// windows. Call once, first thing after the application object is made: the application's
// element is made once, the first time anything asks for it.
void listPopupsForAccessibility();

// `popup`, a popup window, reads as a dialog named `name` whose parent is the application
// (where it is listed). Call before it is shown.
void presentAsPopover(QWidget& popup, const QString& name);

}  // namespace tarnivox
