#pragma once
// Where a PipeWire daemon listens, and the socket to it. The default is the session's own daemon
// ($PIPEWIRE_REMOTE, else "pipewire-0", in $PIPEWIRE_RUNTIME_DIR, else $XDG_RUNTIME_DIR); a socket
// path names another (tests start one of their own); a descriptor is a socket someone already
// connected and handed over (the screen-cast portal's OpenPipeWireRemote). Opening never waits:
// a local socket either takes the connection at once or refuses it.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace tarnivox {

// A file descriptor closed when dropped.
class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int fd) : fd_(fd) {}
  ~OwnedDescriptor();
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(other.release()) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept;
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class PipeWireRemote {
 public:
  static PipeWireRemote sessionDaemon();
  static PipeWireRemote socketAt(std::filesystem::path path);
  // Takes the descriptor over; it can be opened once.
  static PipeWireRemote connectedSocket(int fd);

  // A connected socket, or why there is none (in English, for the log and the error's text).
  std::variant<OwnedDescriptor, std::string> open() const;
  // The socket's path; empty for a handed-over descriptor.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::shared_ptr<OwnedDescriptor> handedOver_;
};

}  // namespace tarnivox
