// The HTTP interface alone, for the load benchmark (benchmarks/http_load.sh): the loopback
// server and its model with a fixed token, answering /list with a short listing.
//
//   bench_HTTPInterfaceHost <port> <token>
#include <QCoreApplication>

#include <cstdio>
#include <map>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Platform/HTTP/LoopbackHTTPServer.hpp"

namespace {

// Holds one token in memory for all names: `secret` ignores the name it is asked for, and
// `setSecret` under any name replaces the token that every later lookup returns.
class FixedCredentials : public tarnivox::CredentialStore {
 public:
  explicit FixedCredentials(std::string token) : token_(std::move(token)) {}
  std::optional<std::string> secret(std::string_view) const override { return token_; }
  void setSecret(std::string_view, const std::string& secret) override { token_ = secret; }

 private:
  std::string token_;
};

// Ignores the route and awaits nothing, so each call completes with the same status 0 and text.
QCoro::Task<tarnivox::ControlProtocol::Reply> listing(tarnivox::HTTPControl::Route) {
  co_return tarnivox::ControlProtocol::Reply{0, "Main: 1920×1080, 60 Hz"};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <port> <token>\n", argv[0]);
    return 2;
  }
  tarnivox::SystemClock clock;
  tarnivox::MemorySettingsStore defaults;
  // Stored before the model is built, so the port is there whenever the model reads it; `atoi`
  // turns "8080" into 8080 and text without leading digits into 0.
  defaults.setValue("httpInterfacePort", tarnivox::PropertyValue(static_cast<std::int64_t>(std::atoi(argv[1]))));
  FixedCredentials credentials(argv[2]);
  tarnivox::LoopbackHTTPServer server(clock);
  // Declared last, so it is destroyed before the server, store, credentials and clock it was
  // given.
  tarnivox::HTTPInterfaceModel model(server, defaults, credentials, clock, listing);
  model.setEnabled(true);
  if (model.error()) {
    std::fprintf(stderr, "%s\n", model.error()->c_str());
    return 1;
  }
  return application.exec();
}
