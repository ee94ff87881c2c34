#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <QCoroTask>

#include "Entities/Common/Base64.hpp"

namespace tarnivox {

// The loopback HTTP interface.
class HTTPCommandServer {
 public:
  // Takes a request as read from its connection, gives the complete response.
  using Handler = std::function<QCoro::Task<Bytes>(Bytes request)>;

  virtual ~HTTPCommandServer() = default;

  // Stops a running listener, then listens on 127.0.0.1:port. Throws std::runtime_error when
  // the port is outside 0…65535 or the listener cannot be created; later failures of the
  // listener go to `onFailure`.
  virtual void start(std::int64_t port, Handler handler, std::function<void(std::string)> onFailure) = 0;
  virtual void stop() = 0;
};

}  // namespace tarnivox
