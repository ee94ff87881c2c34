#include "App/PaintTrace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Features/MainWindow/MainWindowRouter.hpp"

namespace tarnivox {

void PaintTrace::installFromEnvironment() {
  const char* variable = std::getenv("TARNIVOX_TRACE_FD");
  if (!variable || !*variable) return;
  char* end = nullptr;
  const long descriptor = std::strtol(variable, &end, 10);
  if (*end != '\0' || descriptor < 3 || descriptor > 1 << 20) return;
  // Open, not passed on to the programs we start, and never holding up the window when full.
  if (::fcntl(static_cast<int>(descriptor), F_SETFD, FD_CLOEXEC) != 0) return;
  (void)::fcntl(static_cast<int>(descriptor), F_SETFL, O_NONBLOCK);
  QCoreApplication::instance()->installEventFilter(new PaintTrace(static_cast<int>(descriptor)));
}

PaintTrace::PaintTrace(int descriptor) : QObject(QCoreApplication::instance()), descriptor_(descriptor) {}

bool PaintTrace::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint || drawing_ || !watched->isWidgetType()) return false;
  const auto name = static_cast<QWidget*>(watched)->window()->objectName();
  if (name != QLatin1String(MainWindowRouter::windowID.data(), MainWindowRouter::windowID.size())) return false;
  drawing_ = true;
  began_ = std::chrono::steady_clock::now();
  // The rest of the pass paints before this runs.
  QMetaObject::invokeMethod(this, &PaintTrace::write, Qt::QueuedConnection);
  return false;
}

void PaintTrace::write() {
  drawing_ = false;
  if (descriptor_ < 0) return;
  char line[48];
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(began_.time_since_epoch()).count();
  const int length = std::snprintf(line, sizeof line, "paint %lld\n", static_cast<long long>(nanoseconds));
  // A full pipe loses this line; a closed one ends the trace.
  if (::write(descriptor_, line, static_cast<std::size_t>(length)) < 0 && errno != EAGAIN) descriptor_ = -1;
}

}  // namespace tarnivox
