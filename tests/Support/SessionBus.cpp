/*
 * Starts a PrivateBus in SetUp and publishes its address in both a process-wide string and the
 * environment.
 */
#include "Support/SessionBus.hpp"

#include "Support/PrivateBus.hpp"

namespace tarnivox::testing {

namespace {
QString& sharedAddress() {
  static QString address;
  return address;
}
}  // namespace

// Defined here, where PrivateBus is a complete type, as destroying the unique_ptr member requires.
SessionBus::SessionBus() = default;
SessionBus::~SessionBus() = default;

const QString& SessionBus::address() { return sharedAddress(); }

void SessionBus::SetUp() {
  daemon_ = std::make_unique<PrivateBus>();
  const QString& address = daemon_->address();
  if (address.isEmpty()) return;
  sharedAddress() = address;
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
}

void SessionBus::TearDown() { daemon_.reset(); }

}  // namespace tarnivox::testing
