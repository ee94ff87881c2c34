/*
 * Runs the portal's three requests for a screen cast one after another, then fetches the PipeWire
 * socket in a separate call. The session path that comes out of the first request goes into the
 * later ones, so their order is fixed. The outcome travels in one Grant, filled step by step: it
 * ends with streams, or with a refusal or failure and its session closed and cleared. The socket
 * call takes the session of a successful grant, which must still be open.
 */
#include "Linux/Portal/PortalScreenCast.hpp"

#include <fcntl.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

#include <cerrno>
#include <cstring>

#include "Linux/Portal/DesktopPortal.hpp"
#include "Platform/Common/BusCall.hpp"

namespace tarnivox::PortalScreenCast {

namespace {

// The portal's source types and pointer modes.
constexpr unsigned monitorSources = 1;
// Unsigned because the portal expects these options as D-Bus type u; a plain int in a QVariant
// would be sent as i.
constexpr unsigned hiddenCursor = 1;
constexpr unsigned embeddedCursor = 2;
// Kept until the user revokes it.
constexpr unsigned persistUntilRevoked = 2;

// A missing property or another signature than (ii) gives nothing, so the caller can tell an
// unknown place from a real (0, 0).
std::optional<std::pair<int, int>> pairOf(const QVariant& value) {
  if (!value.canConvert<QDBusArgument>()) return std::nullopt;
  // Const matters here: QDBusArgument has reading and writing overloads of beginStructure, and
  // constness picks the reading one.
  const auto argument = value.value<QDBusArgument>();
  if (argument.currentSignature() != QLatin1String("(ii)")) return std::nullopt;
  int first = 0;
  int second = 0;
  argument.beginStructure();
  argument >> first >> second;
  argument.endStructure();
  return std::pair{first, second};
}

// The streams of Start's results: a(ua{sv}).
std::vector<Stream> streamsOf(const QVariant& value) {
  std::vector<Stream> streams;
  if (!value.canConvert<QDBusArgument>()) return streams;
  const auto argument = value.value<QDBusArgument>();
  // An unexpected type reads as no streams, which start() then turns into a failure.
  if (argument.currentSignature() != QLatin1String("a(ua{sv})")) return streams;
  argument.beginArray();
  while (!argument.atEnd()) {
    Stream stream;
    QVariantMap properties;
    argument.beginStructure();
    argument >> stream.node >> properties;
    argument.endStructure();
    // A position of (1920, 0) becomes QPoint(1920, 0). A stream without place or size is still
    // kept, since its node is what reaches it.
    if (const auto at = pairOf(properties.value(QStringLiteral("position")))) stream.position = QPoint(at->first, at->second);
    if (const auto size = pairOf(properties.value(QStringLiteral("size")))) stream.size = QSize(size->first, size->second);
    streams.push_back(stream);
  }
  argument.endArray();
  return streams;
}

// Ends `grant` without a grant: the user's refusal, or what failed at `step`.
Grant& failed(Grant& grant, const char* step, const DesktopPortal::Response& response, QDBusConnection& bus) {
  // An error text outranks the response code: only an answer without one can count as the user's
  // refusal. A "timeout" at Start, for example, is recorded as "Start failed: timeout".
  if (response.error.isEmpty() && response.code == DesktopPortal::Response::refused)
    grant.refused = true;
  else if (response.error.isEmpty())
    grant.failure = QStringLiteral("%1 ended without a grant (response %2)").arg(QLatin1String(step)).arg(response.code);
  else
    grant.failure = QStringLiteral("%1 failed: %2").arg(QLatin1String(step), response.error);
  // Close before clearing, as the path is what names the session to the portal.
  DesktopPortal::closeSession(bus, grant.session);
  grant.session.clear();
  return grant;
}

}  // namespace

// The parameters are taken by value because the coroutine suspends at each request, when
// references to a caller's temporaries could dangle. The same `pending` goes to all three
// requests, so it covers whichever one is under way.
QCoro::Task<Grant> start(QDBusConnection bus, Options options, std::shared_ptr<DesktopPortal::PendingRequest> pending) {
  Grant grant;
  const QString sessionToken = DesktopPortal::newToken();
  const QVariantMap create{{QStringLiteral("session_handle_token"), sessionToken}};
  const QVariantList createArguments{create};
  auto created = co_await DesktopPortal::request(bus, QLatin1String(interface), QStringLiteral("CreateSession"),
                                                 createArguments, pending);
  const QVariant handle = created.results.value(QStringLiteral("session_handle"));
  // A string by the portal's documentation; some portals send an object path.
  grant.session = handle.canConvert<QDBusObjectPath>() && handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                      ? handle.value<QDBusObjectPath>().path()
                      : handle.toString();
  // A granted request without a usable handle falls back to the path derived from the token sent
  // with it. Without a grant the session stays empty.
  if (grant.session.isEmpty() && created.isGranted()) grant.session = DesktopPortal::sessionPath(bus, sessionToken);
  if (!created.isGranted()) co_return failed(grant, "CreateSession", created, bus);

  QVariantMap select{{QStringLiteral("types"), monitorSources},
                     {QStringLiteral("multiple"), true},
                     {QStringLiteral("cursor_mode"), options.showsCursor ? embeddedCursor : hiddenCursor},
                     {QStringLiteral("persist_mode"), persistUntilRevoked}};
  // The key is left out entirely when there is no token, so that the portal asks the user.
  if (!options.restoreToken.isEmpty()) select.insert(QStringLiteral("restore_token"), options.restoreToken);
  const QVariantList selectArguments{QVariant::fromValue(QDBusObjectPath(grant.session)), select};
  auto selected = co_await DesktopPortal::request(bus, QLatin1String(interface), QStringLiteral("SelectSources"),
                                                  selectArguments, pending);
  if (!selected.isGranted()) co_return failed(grant, "SelectSources", selected, bus);

  // The empty string is the parent window: the portal's dialog is attached to none.
  const QVariantList startArguments{QVariant::fromValue(QDBusObjectPath(grant.session)), QString(), QVariantMap()};
  auto started =
      co_await DesktopPortal::request(bus, QLatin1String(interface), QStringLiteral("Start"), startArguments, pending);
  if (!started.isGranted()) co_return failed(grant, "Start", started, bus);
  grant.streams = streamsOf(started.results.value(QStringLiteral("streams")));
  grant.restoreToken = started.results.value(QStringLiteral("restore_token")).toString();
  // A granted Start without streams would otherwise pass isGranted(), so it is made a failure
  // here. The restore token read above stays in the grant.
  if (grant.streams.empty()) {
    grant.failure = QStringLiteral("Start granted no stream");
    DesktopPortal::closeSession(bus, grant.session);
    grant.session.clear();
  }
  co_return grant;
}

QCoro::Task<std::variant<OwnedDescriptor, std::string>> openPipeWireRemote(QDBusConnection bus, QString session) {
  // This method answers with the descriptor in its own reply, unlike the requests above, so a
  // plain bus call is awaited.
  auto call = QDBusMessage::createMethodCall(QLatin1String(DesktopPortal::service), QLatin1String(DesktopPortal::path),
                                             QLatin1String(interface), QStringLiteral("OpenPipeWireRemote"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(session)), QVariantMap()});
  const QDBusMessage reply = co_await awaitBusCall(bus, call, DesktopPortal::callTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage)
    co_return "OpenPipeWireRemote failed: " + (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
  // A reply without arguments gives a default value here, whose descriptor is invalid and is
  // caught by the next check.
  const auto handed = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
  if (!handed.isValid()) co_return std::string("OpenPipeWireRemote gave no socket");
  // The message's descriptor closes with it: the connection gets a copy of its own.
  const int fd = ::fcntl(handed.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) co_return std::string("cannot keep the PipeWire socket: ") + std::strerror(errno);
  co_return OwnedDescriptor(fd);
}

}  // namespace tarnivox::PortalScreenCast
