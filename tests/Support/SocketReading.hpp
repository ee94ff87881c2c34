#pragma once
#include <sys/socket.h>

#include <string>

namespace tarnivox::testing {

// Everything the peer sends on a connected socket until it closes its side (or an error).
inline std::string readUntilClosed(int fd) {
  std::string received;
  char buffer[4096];
  while (true) {
    const auto count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  return received;
}

}  // namespace tarnivox::testing
