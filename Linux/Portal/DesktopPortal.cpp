/*
 * Carries one portal call from subscription to answer in `request`: it listens at the Request's
 * expected path, makes the call, then takes a Response already kept or suspends until one comes.
 * The relay, the waiting coroutine and a cancel meet in one shared Answer, and a cancel feeds it a
 * made-up Response, so that both endings run through the same code. The remaining functions build
 * the paths, close sessions without waiting, and read an interface's version with a blocking call.
 */
#include "Linux/Portal/DesktopPortal.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QRandomGenerator>

#include <atomic>
#include <memory>
#include <optional>

#include "Entities/Services/Common/MainThreadCompletion.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Platform/Common/BusCall.hpp"

namespace tarnivox::DesktopPortal {

namespace {

// A unique name such as ":1.42" becomes "1_42".
QString sender(const QDBusConnection& bus) {
  QString name = bus.baseService();
  if (name.startsWith(u':')) name.remove(0, 1);
  return name.replace(u'.', u'_');
}

// The Response of one Request: kept when it comes before it is waited for.
struct Answer {
  // Filled when a Response arrives while `complete` is empty; `request` looks here before it
  // suspends.
  std::optional<QDBusMessage> message;
  MainThreadCompletion<QDBusMessage>::Complete complete;

  void take(const QDBusMessage& received) {
    // The callback is emptied before it runs, so a second Response cannot complete the same wait
    // twice.
    if (complete) return std::exchange(complete, {})(received);
    if (!message) message = received;
  }
};

}  // namespace

QString newToken() {
  static std::atomic<unsigned> serial{0};
  // The serial alone keeps tokens apart within the process: the third one is "tarnivox_3_" and a
  // random number.
  return QStringLiteral("tarnivox_%1_%2").arg(++serial).arg(QRandomGenerator::global()->generate());
}

QString requestPath(const QDBusConnection& bus, const QString& token) {
  return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(path), sender(bus), token);
}

QString sessionPath(const QDBusConnection& bus, const QString& token) {
  return QStringLiteral("%1/session/%2/%3").arg(QLatin1String(path), sender(bus), token);
}

void PendingRequest::cancel(QDBusConnection bus) {
  // Nothing sets this back, so a cancelled handle is spent.
  cancelled_ = true;
  // The path is empty until the portal's reply has named the Request; a cancel before that just
  // leaves the flag, which `request` tests after the reply.
  if (!path_.isEmpty())
    bus.asyncCall(QDBusMessage::createMethodCall(QLatin1String(service), path_, QLatin1String(requestInterface),
                                                 QStringLiteral("Close")),
                  callTimeoutMs);
  path_.clear();
  // Taken out before it is called, as the call may resume `request`, which resets `endWait_`
  // itself.
  if (endWait_) std::exchange(endWait_, {})();
}

QCoro::Task<Response> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
                              std::shared_ptr<PendingRequest> pending) {
  Response response;
  if (pending && pending->isCancelled()) co_return response;
  const QString token = newToken();
  QString handle = requestPath(bus, token);
  // Shared, because the relay, `endWait_` and the wait below all hold it.
  auto answer = std::make_shared<Answer>();
  BusSignalRelay relay([answer](const QDBusMessage& message) { answer->take(message); });
  // The path is ours alone: the sender need not be looked up.
  const auto listen = [&](const QString& at) {
    return bus.connect(QString(), at, QLatin1String(requestInterface), QStringLiteral("Response"),
                       &relay, SLOT(received(QDBusMessage)));
  };
  listen(handle);
  // The options map is taken off the end, given the token and put back last; an empty list gets a
  // map of its own.
  auto options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);
  auto call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), interface, method);
  call.setArguments(arguments);
  const QDBusMessage reply = co_await awaitBusCall(bus, call, callTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    response.error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    co_return response;
  }
  // A portal older than the handle_token scheme names a Request of its own.
  const QString named = reply.arguments().value(0).value<QDBusObjectPath>().path();
  if (!named.isEmpty() && named != handle) {
    handle = named;
    listen(handle);
  }
  if (pending) {
    if (pending->isCancelled()) {
      // Ended while the call was on its way: the dialog it opened closes.
      pending->path_ = handle;
      pending->cancel(bus);
      co_return response;
    }
    pending->path_ = handle;
    pending->endWait_ = [answer, handle] {
      auto ended = QDBusMessage::createSignal(handle, QLatin1String(requestInterface), QStringLiteral("Response"));
      // Two values, like a real Response: fewer would be reported as an error below.
      ended.setArguments({Response::ended, QVariantMap()});
      answer->take(ended);
    };
  }
  QDBusMessage received;
  // The Response may have come while the call's reply was awaited.
  if (answer->message) {
    received = *answer->message;
  } else {
    auto wait = [answer](MainThreadCompletion<QDBusMessage>::Complete complete) { answer->complete = std::move(complete); };
    received = co_await MainThreadCompletion<QDBusMessage>(wait);
  }
  // The wait is over, so a later cancel has no Request to close and nobody to wake.
  if (pending) {
    pending->path_.clear();
    pending->endWait_ = nullptr;
  }
  const auto values = received.arguments();
  if (values.size() < 2) {
    response.error = QStringLiteral("the portal's Response carried no results");
    co_return response;
  }
  response.code = values.at(0).toUInt();
  const QVariant results = values.at(1);
  // A map that came over the bus is still marshalled and needs the cast; the one made by
  // `endWait_` is a plain QVariantMap.
  response.results = results.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(results.value<QDBusArgument>())
                                                         : results.toMap();
  co_return response;
}

void closeSession(QDBusConnection bus, const QString& session) {
  // Lets callers pass a session that was never made.
  if (session.isEmpty()) return;
  bus.asyncCall(QDBusMessage::createMethodCall(QLatin1String(service), session, QLatin1String(sessionInterface),
                                               QStringLiteral("Close")),
                callTimeoutMs);
}

std::optional<unsigned> interfaceVersion(QDBusConnection bus, const QString& interface, int timeoutMs) {
  auto ask = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  ask.setArguments({interface, QStringLiteral("version")});
  const auto reply = bus.call(ask, QDBus::Block, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  // Properties.Get wraps the value in a variant, which is opened here.
  const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
  bool ok = false;
  const unsigned version = value.toUInt(&ok);
  // A version of 0 counts as no interface, like a value that is not a number.
  if (!ok || version == 0) return std::nullopt;
  return version;
}

}  // namespace tarnivox::DesktopPortal
