#include "Platform/Common/Relaunch.hpp"

#include <QProcess>

namespace tarnivox {

Relaunch::Relaunch(QString executable, QStringList options, qint64 pid)
    : executable_(std::move(executable)), options_(std::move(options)), pid_(pid) {}

QString Relaunch::script(qint64 pid) {
  return QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done; exec \"$0\" \"$@\"").arg(pid);
}

bool Relaunch::operator()() const {
  QStringList arguments{QStringLiteral("-c"), script(pid_), executable_};
  arguments += options_;
  // A detached process is started in a new session, so it outlives this one's end.
  if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments)) {
    logger_.error("Could not start the shell that relaunches the application");
    return false;
  }
  logger_.notice("Relaunching once process {} has ended", pid_);
  if (onQuit) onQuit();
  return true;
}

}  // namespace tarnivox
