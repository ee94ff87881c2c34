/*
 * Puts a filter before Qt's current message handler that drops one kind of warning and forwards
 * the rest.
 */
#include "Platform/Log/QtMessageFilter.hpp"

#include <QtGlobal>

namespace tarnivox::QtMessageFilter {

namespace {

QtMessageHandler previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && isUnsupportedWindowOperation(message)) return;
  if (previous) previous(type, context, message);
}

}  // namespace

bool isUnsupportedWindowOperation(const QString& message) {
  return message.startsWith(QLatin1String("This plugin does not support "));
}

void install() {
  static const bool installed = [] {
    // Must run only once: a second call would store the filter as its own predecessor and make it
    // recurse.
    previous = qInstallMessageHandler(filter);
    return true;
  }();
  (void)installed;
}

}  // namespace tarnivox::QtMessageFilter
