#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "Entities/Command/ControlProtocol.hpp"

namespace tarnivox {

// The control socket of the command-line tool.
class CommandServer {
 public:
  // Called on the main thread once per request with its argument list.
  using Handler = std::function<QCoro::Task<ControlProtocol::Reply>(std::vector<std::string> arguments)>;

  virtual ~CommandServer() = default;

  // Throws std::runtime_error when the socket cannot be created or bound.
  virtual void start(Handler handler) = 0;
  // Closes the socket and removes its file; nothing when stopped.
  virtual void stop() = 0;
};

}  // namespace tarnivox
