#pragma once
// Qt's own warnings go to standard error through its message handler. A platform plug-in without
// a window manager (the offscreen one) warns "This plugin does not support raise()" and the like
// for every window shown: those say nothing a user could act on and are dropped; every other
// message goes on to the handler that was installed before.

#include <QString>

namespace tarnivox::QtMessageFilter {

// Whether Qt's message is the plug-in's notice that it lacks a window operation.
bool isUnsupportedWindowOperation(const QString& message);

// Installs the filter in front of the current handler, once per process.
void install();

}  // namespace tarnivox::QtMessageFilter
