#pragma once
// The desktop portal on the session bus (org.freedesktop.portal.Desktop) and its request scheme:
// a method that may ask the user answers at once with a Request object, and later with that
// object's Response signal (0: granted, 1: the user refused, 2: ended another way) and its
// results. The Request's path is known before the call
// (/org/freedesktop/portal/desktop/request/<sender>/<handle_token>, the sender being the bus's
// unique name without its colon, dots made underscores), so its signal is listened for first and
// none is missed; a session's path is made the same way from its session_handle_token. The wait
// for a Response has no bound: it waits for the user. Main thread only.

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace tarnivox::DesktopPortal {

inline constexpr char service[] = "org.freedesktop.portal.Desktop";
inline constexpr char path[] = "/org/freedesktop/portal/desktop";
inline constexpr char requestInterface[] = "org.freedesktop.portal.Request";
inline constexpr char sessionInterface[] = "org.freedesktop.portal.Session";
// The portal answers a call itself at once (the user's answer comes in the Response); one that
// takes this long will not come.
inline constexpr int callTimeoutMs = 10000;

// A fresh handle token: letters, digits and underscores, never the same twice in this process.
QString newToken();
// Where the portal puts the Request or Session of `token` for the caller on `bus`.
QString requestPath(const QDBusConnection& bus, const QString& token);
QString sessionPath(const QDBusConnection& bus, const QString& token);

struct Response {
  static constexpr unsigned granted = 0;
  static constexpr unsigned refused = 1;
  static constexpr unsigned ended = 2;

  unsigned code = ended;
  QVariantMap results;
  // The call itself failed (no portal, no such method): the bus error's name and message.
  QString error;

  bool isGranted() const { return error.isEmpty() && code == granted; }
};

// A request its owner may end while the user is asked: `cancel` closes the portal's dialog
// (Request.Close, after which the portal sends no Response) and the request answers `ended` at
// once; a request made later with the handle answers `ended` without asking. Main thread only.
class PendingRequest {
 public:
  void cancel(QDBusConnection bus);
  bool isCancelled() const { return cancelled_; }

 private:
  friend QCoro::Task<Response> request(QDBusConnection, QString, QString, QVariantList,
                                        std::shared_ptr<PendingRequest>);
  bool cancelled_ = false;
  QString path_;  // the Request awaited now
  std::function<void()> endWait_;
};

// Calls `method` of the portal's `interface` with `arguments`, whose last is the options map (a
// handle_token is added to it), and awaits the Request's Response; `pending` (may be null) lets
// the caller end it.
QCoro::Task<Response> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
                              std::shared_ptr<PendingRequest> pending = nullptr);

// Ends a portal session without waiting for the answer.
void closeSession(QDBusConnection bus, const QString& session);

// The version of `interface` the portal offers, or nothing when it offers none (no portal, or a
// portal without it). Asked once, at start, bounded by `timeoutMs`: the caller's thread waits.
std::optional<unsigned> interfaceVersion(QDBusConnection bus, const QString& interface, int timeoutMs);

}  // namespace tarnivox::DesktopPortal
