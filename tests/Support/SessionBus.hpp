#pragma once
// A D-Bus session bus of the test's own: `dbus-daemon --session` started for the test process
// and stopped after it, its address in DBUS_SESSION_BUS_ADDRESS so that QtDBus and client
// programs (dbus-send) use it. Register it once per test program, before any test touches the
// bus:
//
//   const auto* bus = ::testing::AddGlobalTestEnvironment(new tarnivox::testing::SessionBus);
#include <memory>

#include <QString>

#include <gtest/gtest.h>

namespace tarnivox::testing {

class PrivateBus;

class SessionBus : public ::testing::Environment {
 public:
  SessionBus();
  ~SessionBus() override;
  void SetUp() override;
  void TearDown() override;

  // Empty when the daemon could not be started (the tests that need it then skip).
  static const QString& address();

 private:
  std::unique_ptr<PrivateBus> daemon_;
};

}  // namespace tarnivox::testing
