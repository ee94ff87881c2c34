/*
 * Makes the D-Bus calls that drive a Mutter screen cast and turns their replies into a path or an
 * error text. The order is the caller's to keep: createSession() gives the path that the record
 * calls, start() and stop() take as `session`. The calls that make an object share askForPath(),
 * and no state is kept here between calls.
 */
#include "Linux/Mutter/MutterScreenCast.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include "Platform/Common/BusCall.hpp"

namespace tarnivox::MutterScreenCast {

namespace {

// Mutter's cursor modes: 0 hidden, 1 drawn into the picture, 2 sent beside it.
constexpr quint32 cursorHidden = 0;
constexpr quint32 cursorEmbedded = 1;

// Empty means success. A failure cannot read as one, since the ": " is there even when both name
// and message are empty.
QString errorOf(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ReplyMessage) return {};
  return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

// Exactly one of path and error comes back filled, so a caller may test either. Bus and message
// are taken by value so that the coroutine's frame holds them across the wait.
QCoro::Task<PathAnswer> askForPath(QDBusConnection bus, QDBusMessage message) {
  const QDBusMessage reply = co_await awaitBusCall(std::move(bus), std::move(message), callTimeoutMs);
  PathAnswer answer{{}, errorOf(reply)};
  if (answer.error.isEmpty()) {
    const auto arguments = reply.arguments();
    if (!arguments.isEmpty() && arguments.front().canConvert<QDBusObjectPath>())
      answer.path = arguments.front().value<QDBusObjectPath>().path();
    if (answer.path.isEmpty()) answer.error = QStringLiteral("Mutter answered without an object path");
  }
  co_return answer;
}

}  // namespace

QCoro::Task<PathAnswer> createSession(QDBusConnection bus) {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                QString::fromLatin1(interface), QStringLiteral("CreateSession"));
  // The method takes a dictionary of options; with none to give, an empty one is still sent so
  // that the signature matches.
  message << QVariantMap();
  co_return co_await askForPath(std::move(bus), std::move(message));
}

QCoro::Task<PathAnswer> recordVirtual(QDBusConnection bus, QString session) {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), session,
                                                QString::fromLatin1(sessionInterface), QStringLiteral("RecordVirtual"));
  message << QVariantMap{{QStringLiteral("cursor-mode"), QVariant::fromValue(cursorEmbedded)},
                         {QStringLiteral("is-platform"), true}};
  co_return co_await askForPath(std::move(bus), std::move(message));
}

QCoro::Task<PathAnswer> recordMonitor(QDBusConnection bus, QString session, QString connector, bool drawsPointer) {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), session,
                                                QString::fromLatin1(sessionInterface), QStringLiteral("RecordMonitor"));
  // fromValue keeps the quint32, so the mode travels as D-Bus's unsigned type; a plain int would
  // go as a signed one.
  message << connector
          << QVariantMap{{QStringLiteral("cursor-mode"), QVariant::fromValue(drawsPointer ? cursorEmbedded : cursorHidden)}};
  co_return co_await askForPath(std::move(bus), std::move(message));
}

QCoro::Task<QString> start(QDBusConnection bus, QString session) {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), session,
                                                QString::fromLatin1(sessionInterface), QStringLiteral("Start"));
  const QDBusMessage reply = co_await awaitBusCall(std::move(bus), std::move(message), callTimeoutMs);
  co_return errorOf(reply);
}

void stop(QDBusConnection bus, const QString& session) {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), session,
                                                QString::fromLatin1(sessionInterface), QStringLiteral("Stop"));
  // No reply is read, so an error answer, as for a session that has already ended, does not reach
  // the caller.
  bus.send(message);
}

}  // namespace tarnivox::MutterScreenCast
