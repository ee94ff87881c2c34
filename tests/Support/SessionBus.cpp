#include "Support/SessionBus.hpp"

#include <QProcess>

namespace tarnivox::testing {

namespace {
QString& sharedAddress() {
  static QString address;
  return address;
}
}  // namespace

SessionBus::SessionBus() = default;
SessionBus::~SessionBus() = default;

const QString& SessionBus::address() { return sharedAddress(); }

void SessionBus::SetUp() {
  daemon_ = std::make_unique<QProcess>();
  daemon_->start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
  if (!daemon_->waitForStarted(5'000)) return;
  QByteArray line;
  while (!line.contains('\n') && daemon_->waitForReadyRead(5'000)) line += daemon_->readAllStandardOutput();
  const QString address = QString::fromUtf8(line).trimmed();
  if (address.isEmpty()) return;
  sharedAddress() = address;
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
}

void SessionBus::TearDown() {
  if (!daemon_) return;
  daemon_->terminate();
  if (!daemon_->waitForFinished(2'000)) daemon_->kill();
  daemon_->waitForFinished(2'000);
  daemon_.reset();
}

}  // namespace tarnivox::testing
