#pragma once
// The machine's own ambient-light sensor on Linux, through the sensor proxy on the system bus
// (net.hadess.SensorProxy): listed while the proxy has a light sensor that reports in lux (one
// that reports in the vendor's own unit gives no lux and is not listed), read from the level the
// proxy sends while we hold a claim on the sensor.
//
// The claim follows the readers: the first reading asked for claims the sensor (ClaimLight), and
// when no reading has been asked for `claimLease`, the claim is released (ReleaseLight), as it
// is when the sensor goes and when this service ends. Until the proxy has granted the claim and
// sent a level after it, a reading gives nothing; a claim the proxy refuses gives no reading (the
// level it holds is not ours), is logged once and is asked for again only after `claimLease`. Listing claims nothing. A proxy that starts after this service,
// or a sensor it gains or loses, is followed (the bus name's owner, the proxy's properties) and
// told through onSensorsChanged. Everything is asked asynchronously; main thread only.
//
// Whether the built-in sensor is covered (the lid is closed) is not the proxy's to say: the
// composition gives a function that answers it.

#include <functional>
#include <memory>
#include <optional>

#include <QDBusServiceWatcher>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Brightness/AmbientLightSensor.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Linux/Common/BusAccess.hpp"

class QDBusPendingCallWatcher;

namespace tarnivox {

class SensorProxyLightSensor : public AmbientLightSensor {
 public:
  static constexpr const char* service = "net.hadess.SensorProxy";
  static constexpr const char* path = "/net/hadess/SensorProxy";
  static constexpr const char* interface = "net.hadess.SensorProxy";
  static constexpr Duration claimLease = std::chrono::seconds(10);

  // The system bus, or the bus at `systemBusAddress` when one is given. `lidClosed` answers
  // isCovered(); without one the sensor is never covered.
  SensorProxyLightSensor(Clock& clock, const QString& systemBusAddress = {}, std::function<bool()> lidClosed = {});
  ~SensorProxyLightSensor() override;
  SensorProxyLightSensor(const SensorProxyLightSensor&) = delete;
  SensorProxyLightSensor& operator=(const SensorProxyLightSensor&) = delete;

  std::vector<AmbientSensor> sensors() const override;
  std::optional<double> lux(const std::string& sensorID) const override;
  bool isCovered() const override;

  bool isClaimed() const { return claimed_; }
  // Whether the proxy has told its properties since it was last seen starting.
  bool hasAnswered() const { return answered_; }

 private:
  bool isListed() const;
  // Readings change what is claimed and asked: the state below is the readers' as much as ours.
  void fetch() const;
  void fetched(QDBusPendingCallWatcher& call) const;
  void take(const QVariantMap& properties) const;
  void signalled(const QDBusMessage& message) const;
  void claim() const;
  void claimAnswered(QDBusPendingCallWatcher& call) const;
  void release() const;
  void forgetSensor() const;
  // Tells onSensorsChanged when the listing differs from `wasListed`.
  void noticeListing(bool wasListed) const;

  Clock& clock_;
  std::function<bool()> lidClosed_;
  mutable OwnBusConnection bus_;
  std::unique_ptr<BusSignalRelay> relay_;
  std::unique_ptr<QDBusServiceWatcher> name_;
  mutable std::unique_ptr<QDBusPendingCallWatcher> pending_;
  mutable bool answered_ = false;
  mutable bool hasLight_ = false;
  mutable QString unit_;
  mutable std::optional<double> level_;
  mutable bool claimed_ = false;
  mutable std::unique_ptr<QDBusPendingCallWatcher> claiming_;
  mutable std::optional<Instant> refusedAt_;  // the last refused claim
  mutable Timer lease_;
  Logger log_{"AmbientLight"};
};

}  // namespace tarnivox

namespace tarnivox {

// The ambient-light sensor the application gives brightness sync on Linux.
inline std::unique_ptr<AmbientLightSensor> makeLinuxAmbientLightSensor(Clock& clock, const QString& systemBusAddress,
                                                                      std::function<bool()> lidClosed) {
  return std::make_unique<SensorProxyLightSensor>(clock, systemBusAddress, std::move(lidClosed));
}

}  // namespace tarnivox
