/*
 * Describes where a PipeWire daemon is reached, by socket path or by a descriptor handed over, and
 * turns that into a connected socket in open(). Failures come back as text instead of a
 * descriptor.
 */
#include "Linux/PipeWire/PipeWireRemote.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarnivox {

OwnedDescriptor::~OwnedDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept {
  // Without this check a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
}  // namespace

PipeWireRemote PipeWireRemote::sessionDaemon() {
  // An absolute name is used as it is, any other is put under the runtime folder: with only
  // XDG_RUNTIME_DIR=/run/user/1000 set, the result is /run/user/1000/pipewire-0.
  std::string name = environment("PIPEWIRE_REMOTE");
  if (name.empty()) name = "pipewire-0";
  if (name.starts_with('/')) return socketAt(name);
  std::string folder = environment("PIPEWIRE_RUNTIME_DIR");
  if (folder.empty()) folder = environment("XDG_RUNTIME_DIR");
  // Without a runtime folder there is no session daemon to reach; the open says so.
  return socketAt(folder.empty() ? std::filesystem::path() : std::filesystem::path(folder) / name);
}

PipeWireRemote PipeWireRemote::socketAt(std::filesystem::path path) {
  PipeWireRemote remote;
  remote.path_ = std::move(path);
  return remote;
}

PipeWireRemote PipeWireRemote::connectedSocket(int fd) {
  PipeWireRemote remote;
  // Shared between copies of the remote, so the descriptor is given out once, whichever copy opens
  // it first.
  remote.handedOver_ = std::make_shared<OwnedDescriptor>(fd);
  return remote;
}

std::variant<OwnedDescriptor, std::string> PipeWireRemote::open() const {
  if (handedOver_) {
    if (!*handedOver_) return std::string("the PipeWire socket handed over was used already");
    return OwnedDescriptor(handedOver_->release());
  }
  if (path_.empty()) return std::string("no PipeWire daemon: XDG_RUNTIME_DIR is not set");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path_.string();
  // Equal length is refused too, since the copy below includes the terminating zero.
  if (text.size() >= sizeof(address.sun_path)) return "the PipeWire socket path is too long: " + text;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  // Non-blocking, so that connect() cannot hold the caller; close-on-exec keeps the socket out of
  // programs started later. Each failure below closes it through its owner.
  OwnedDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return std::string("cannot make a socket: ") + std::strerror(errno);
  // A local socket connects at once or not at all (a full backlog refuses with EAGAIN).
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return "no PipeWire daemon at " + text + ": " + std::strerror(errno);
  return socket;
}

}  // namespace tarnivox
