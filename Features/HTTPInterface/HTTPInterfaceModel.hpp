#pragma once
// The local HTTP interface's settings and its request handling: the switch
// ("httpInterfaceEnabled"), the port ("httpInterfacePort", 1024…65535, 55780 by default) and the
// bearer token. The token lives in the credential store only; it is never written to the
// settings or the log, and it is compared in constant time (HTTPControl).
//
// Any local process can send requests, so refusals are logged at most once a second: the first
// at once, the rest of that second counted in one line when it ends.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "Entities/Command/HTTPControl.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Command/HTTPCommandServer.hpp"
#include "Entities/Services/Credentials/CredentialStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class HTTPInterfaceModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
  Q_PROPERTY(qint64 port READ port WRITE setPort NOTIFY portChanged)

 public:
  // Runs an accepted route: the command, or the display listing.
  using RouteHandler = std::function<QCoro::Task<ControlProtocol::Reply>(HTTPControl::Route route)>;

  static constexpr std::string_view enabledKey = "httpInterfaceEnabled";
  static constexpr std::string_view portKey = "httpInterfacePort";
  // Where an earlier version kept the token in the clear; read once, then deleted.
  static constexpr std::string_view legacyTokenKey = "httpInterfaceToken";
  // The token's item in the credential store.
  static constexpr std::string_view tokenItem = "http-interface-token";
  static constexpr std::int64_t lowestPort = 1024;
  static constexpr std::int64_t highestPort = 65535;
  static constexpr Duration refusalLogInterval = std::chrono::seconds(1);

  HTTPInterfaceModel(HTTPCommandServer& server, SettingsStore& defaults, CredentialStore& credentials, Clock& clock,
                     RouteHandler handler, QObject* parent = nullptr);

  bool isEnabled() const { return isEnabled_; }
  void setEnabled(bool enabled);
  std::int64_t port() const { return port_; }
  // A port outside 1024…65535 is refused: the previous one stays.
  void setPort(std::int64_t port);
  const std::string& token() const { return token_; }
  // A new token; the next request is checked against it, without restarting the listener.
  void regenerateToken();
  const std::optional<std::string>& error() const { return error_; }

  // "Порт <n> недоступен: возможно, его занимает другое приложение".
  static std::string portMessage(std::int64_t port);

 signals:
  void isEnabledChanged();
  void portChanged();
  void tokenChanged();
  void errorChanged();

 private:
  void apply();
  void setToken(std::string token);
  void setError(std::optional<std::string> error);
  void logRefusal(std::int64_t status);
  void closeRefusalInterval();
  static QCoro::Task<Bytes> answer(QPointer<HTTPInterfaceModel> self, Bytes request);

  bool isEnabled_ = false;
  std::int64_t port_ = HTTPControl::defaultPort;
  std::string token_;
  std::optional<std::string> error_;
  HTTPCommandServer& server_;
  RouteHandler handler_;
  SettingsStore& defaults_;
  CredentialStore& credentials_;
  Clock& clock_;
  // Refusals not logged yet, by status, and the end of the interval that counts them.
  std::map<std::int64_t, std::size_t> unloggedRefusals_;
  Timer refusalInterval_;
  Logger logger_{"HTTP"};
};

}  // namespace tarnivox
