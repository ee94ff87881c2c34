/*
 * Holds the switch, port and bearer token of the local HTTP interface, runs the listener to match,
 * and answers its requests. A change of the switch or an accepted port is stored and ends in
 * `apply`, which starts or stops the server. Requests come back through `answer`, which reads the
 * token each time, so a new token needs no restart. The server's callbacks hold a `QPointer`, as
 * they may be called after the model is gone.
 */
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

namespace {

bool isAcceptablePort(std::int64_t port) {
  return port >= HTTPInterfaceModel::lowestPort && port <= HTTPInterfaceModel::highestPort;
}

}  // namespace

HTTPInterfaceModel::HTTPInterfaceModel(HTTPCommandServer& server, SettingsStore& defaults,
                                       CredentialStore& credentials, Clock& clock, RouteHandler handler,
                                       QObject* parent)
    : QObject(parent),
      server_(server),
      handler_(std::move(handler)),
      defaults_(defaults),
      credentials_(credentials),
      clock_(clock) {
  isEnabled_ = defaults_.boolValue(enabledKey);
  const auto stored = defaults_.integerValue(portKey, HTTPControl::defaultPort);
  // A stored port out of range, such as 80, gives the default for this run; the stored value is
  // not rewritten.
  port_ = isAcceptablePort(stored) ? stored : HTTPControl::defaultPort;

  try {
    // A store that throws leaves the token empty and does not stop the construction.
    token_ = credentials_.secret(tokenItem).value_or("");
  } catch (const std::exception& failure) {
    logger_.error("HTTP token could not be read: {}", failure.what());
  }
  // A token an earlier version left in the settings moves to the credential store, and the
  // settings entry goes whatever the store holds.
  if (defaults_.contains(legacyTokenKey)) {
    const auto legacy = defaults_.stringValue(legacyTokenKey);
    if (token_.empty() && !legacy.empty()) setToken(legacy);
    defaults_.remove(legacyTokenKey);
  }
  apply();
}

void HTTPInterfaceModel::setEnabled(bool enabled) {
  // An unchanged value sends no signal but still reaches `apply`, so switching on again clears the
  // error and tries the port anew.
  assignIfChanged(isEnabled_, enabled, [&] { emit isEnabledChanged(); });
  defaults_.setValue(enabledKey, PropertyValue(enabled));
  // A token already held survives switching off and on. A missing one is made before `apply`, so
  // the listener does not start with an empty token.
  if (isEnabled_ && token_.empty()) setToken(HTTPControl::newToken());
  apply();
}

void HTTPInterfaceModel::setPort(std::int64_t port) {
  if (port == port_) return;
  // Entering 80 while 55780 is set emits `portChanged` twice, first with 80, then with 55780; the
  // setting and the listener stay as they are.
  if (!isAcceptablePort(port)) {
    // Observers see the entry and the return to the previous port.
    const auto previous = port_;
    port_ = port;
    emit portChanged();
    port_ = previous;
    emit portChanged();
    return;
  }
  port_ = port;
  emit portChanged();
  defaults_.setValue(portKey, PropertyValue(port));
  apply();
}

void HTTPInterfaceModel::regenerateToken() { setToken(HTTPControl::newToken()); }

std::string HTTPInterfaceModel::portMessage(std::int64_t port) {
  return "Порт " + std::to_string(port) + " недоступен: возможно, его занимает другое приложение";
}

void HTTPInterfaceModel::apply() {
  // Cleared before the start, since a failure below sets the error again, either by exception or
  // through `onFailure`.
  setError(std::nullopt);
  if (!isEnabled_) {
    server_.stop();
    return;
  }
  // Copied so that a late failure names the port that was tried, even if `port_` has changed
  // since.
  const auto port = port_;
  auto onFailure = [self = QPointer<HTTPInterfaceModel>(this), port](std::string text) {
    if (!self) return;
    self->logger_.error("HTTP listener on {} failed: {}", port, text);
    self->setError(portMessage(port));
  };
  auto handler = [self = QPointer<HTTPInterfaceModel>(this)](Bytes request) { return answer(self, std::move(request)); };
  try {
    server_.start(port, std::move(handler), std::move(onFailure));
  } catch (const std::exception& failure) {
    logger_.error("HTTP listener failed: {}", failure.what());
    setError(portMessage(port));
  }
}

QCoro::Task<Bytes> HTTPInterfaceModel::answer(QPointer<HTTPInterfaceModel> self, Bytes request) {
  if (!self) co_return HTTPControl::response(404, "");
  auto decision = HTTPControl::route(request, self->token_);
  if (const auto* rejection = std::get_if<HTTPControl::Rejection>(&decision)) {
    const auto status = HTTPControl::status(*rejection);
    self->logRefusal(status);
    co_return HTTPControl::response(status, "");
  }
  // The model may be destroyed while the route runs, so the handler is copied out first and `self`
  // is not touched after the `co_await`.
  const auto handler = self->handler_;
  const auto reply = co_await handler(std::get<HTTPControl::Route>(std::move(decision)));
  co_return HTTPControl::response(reply);
}

// Of five refusals within a second the first is logged here and the other four are counted for
// `closeRefusalInterval`.
void HTTPInterfaceModel::logRefusal(std::int64_t status) {
  if (refusalInterval_) {
    ++unloggedRefusals_[status];
    return;
  }
  logger_.notice("HTTP request refused with {}", status);
  refusalInterval_ = clock_.schedule(refusalLogInterval, [this] { closeRefusalInterval(); });
}

// Logs the refusals counted in the interval that ends; an interval with some opens the next, so
// that a steady flood gives one line a second.
void HTTPInterfaceModel::closeRefusalInterval() {
  // Reset before the check: after a quiet interval no timer is left, and the next refusal is
  // logged at once again.
  refusalInterval_.reset();
  if (unloggedRefusals_.empty()) return;
  std::string counts;
  // The map is sorted by status, so two refusals with 401 and one with 404 read "2 with 401, 1
  // with 404".
  for (const auto& [status, count] : unloggedRefusals_) {
    if (!counts.empty()) counts += ", ";
    counts += std::to_string(count) + " with " + std::to_string(status);
  }
  unloggedRefusals_.clear();
  logger_.notice("HTTP requests refused in the last second: {}", counts);
  refusalInterval_ = clock_.schedule(refusalLogInterval, [this] { closeRefusalInterval(); });
}

void HTTPInterfaceModel::setToken(std::string token) {
  // An equal token is neither announced nor stored. A new one takes effect before it is stored, so
  // it holds for this run even if the store throws.
  if (!assignIfChanged(token_, std::move(token), [&] { emit tokenChanged(); })) return;
  try {
    credentials_.setSecret(tokenItem, token_);
  } catch (const std::exception& failure) {
    logger_.error("HTTP token could not be stored: {}", failure.what());
  }
}

void HTTPInterfaceModel::setError(std::optional<std::string> error) {
  assignIfChanged(error_, std::move(error), [&] { emit errorChanged(); });
}

}  // namespace tarnivox
