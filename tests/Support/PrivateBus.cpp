/*
 * Runs a dbus-daemon as a child process and takes its address from the first line it prints.
 */
#include "Support/PrivateBus.hpp"

#include <QProcess>

namespace tarnivox::testing {

PrivateBus::PrivateBus(const QProcessEnvironment& environment) : daemon_(std::make_unique<QProcess>()) {
  daemon_->setProcessEnvironment(environment);
  daemon_->start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
  if (!daemon_->waitForStarted(5'000)) return;
  // If the daemon prints nothing for 5 s or exits first, the loop ends and the address stays
  // empty.
  QByteArray line;
  while (!line.contains('\n') && daemon_->waitForReadyRead(5'000)) line += daemon_->readAllStandardOutput();
  address_ = QString::fromUtf8(line).trimmed();
}

PrivateBus::~PrivateBus() {
  daemon_->terminate();
  if (!daemon_->waitForFinished(2'000)) daemon_->kill();
  daemon_->waitForFinished(2'000);
}

}  // namespace tarnivox::testing
