#pragma once
// The login session around the application, as systemd-logind reports it on the system bus:
//
// - sleep: the manager's PrepareForSleep(true) before the machine sleeps, (false) after it woke;
// - lock: the own session's Lock and Unlock signals (a request to the screen locker) and its
//   LockedHint property (the locker's own report);
// - another login: the own session's Active property, false while another session has the seat;
// - the lid: the manager's LidClosed property.
//
// The own session is found with GetSession("auto") (see Login1). Its state is read once found,
// and kept from the signals and PropertiesChanged after; until then the session counts as active,
// unlocked and awake, with the lid open. Nothing here changes the session.
//
// As an automation event source it reports what the desk's workspace reports for the same
// happenings: going to sleep sends the screens to sleep (`screens(asleep: true)`), waking is a
// clock event for the current minute followed by the screens waking (`screens(asleep: false)`).
//
// The bus is the one at `busAddress` (empty: the system bus). Main thread only.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Preset/AutomationEventSource.hpp"
#include "Entities/Services/Time/Clock.hpp"

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace tarnivox {

class LogindSession : public QObject, public AutomationEventSource {
  Q_OBJECT

 public:
  explicit LogindSession(Clock& clock, QString busAddress = {}, QObject* parent = nullptr);
  ~LogindSession() override;

  // Whether the bus could be reached at all.
  bool isConnected() const;
  // The own session's path once the manager named it, and its state was read.
  const QString& sessionPath() const { return sessionPath_; }
  bool hasReadSession() const { return sessionRead_; }
  bool hasReadManager() const { return managerRead_; }

  bool isAsleep() const { return asleep_; }
  bool isLocked() const { return locked_; }
  bool isActive() const { return active_; }
  bool isLidClosed() const { return lidClosed_; }

  // Each call starts a new observation, ended by dropping the stream.
  EventStream<AutomationEvent> events() override;

 signals:
  // Each only on a real change.
  void sleepChanged(bool asleep);
  void lockChanged(bool locked);
  void activeChanged(bool active);
  void lidChanged(bool closed);
  // After any of the four.
  void changed();

 private slots:
  void prepareForSleep(bool start);
  void lock();
  void unlock();
  void managerPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void sessionFound(const QString& path);
  void readProperties(const QString& path, const QString& interface, bool isSession);
  void apply(const QVariantMap& properties, bool isSession);
  void setAsleep(bool asleep);
  void setLocked(bool locked);
  void setActive(bool active);
  void setLidClosed(bool closed);
  void send(const AutomationEvent& event);

  Clock& clock_;
  QDBusConnection bus_{QString()};
  QString sessionPath_;
  bool sessionRead_ = false;
  bool managerRead_ = false;
  bool asleep_ = false;
  bool locked_ = false;
  bool active_ = true;
  bool lidClosed_ = false;
  std::vector<EventStream<AutomationEvent>::Sender> senders_;
  std::vector<std::unique_ptr<QDBusPendingCallWatcher>> pending_;
  Logger log_{"Session"};
};

}  // namespace tarnivox
