/*
 * Lists power supplies by reading their attribute files afresh on each call, and tells registered
 * callbacks when something changes. For the system root the constructor opens a netlink socket and
 * a stop pipe and starts a thread in listen(), which turns matching kernel events into
 * postChange(). The destructor ends that thread through the pipe. One mutex guards the callbacks
 * and is held while they run, so a callback must not register, cancel or post.
 */
#include "System/Power/PowerSupplyClass.hpp"

#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace tarnivox {

namespace {

// The first line of a small attribute file; absent when it cannot be read.
std::optional<std::string> attribute(const std::filesystem::path& folder, const char* name) {
  std::ifstream file(folder / name);
  if (!file) return std::nullopt;
  std::string line;
  std::getline(file, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

PowerSupplyClass::PowerSupplyClass(std::string root) : root_(std::move(root)) {
  if (root_ != kSystemRoot) return;
  // The kernel's events; without them (a sandbox) the state is still read, only not followed.
  socket_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  if (socket_ < 0) return;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  // A bit mask: the lowest bit selects the group to which the kernel sends its own events.
  address.nl_groups = 1;
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::pipe2(stop_, O_CLOEXEC) != 0) {
    ::close(socket_);
    // Marks the socket as closed, so the destructor does not close it a second time.
    socket_ = -1;
    return;
  }
  listener_ = std::thread([this] { listen(); });
}

PowerSupplyClass::~PowerSupplyClass() {
  if (listener_.joinable()) {
    const char byte = 0;
    (void)!::write(stop_[1], &byte, 1);
    // The thread has to end before the descriptors it polls are closed.
    listener_.join();
  }
  for (const int fd : {socket_, stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
}

void PowerSupplyClass::listen() {
  char buffer[8192];
  for (;;) {
    pollfd watched[2] = {{socket_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the socket, so a stop request wins over a waiting event.
    if (watched[1].revents) return;
    const ssize_t count = ::recv(socket_, buffer, sizeof buffer, 0);
    if (count <= 0) continue;
    // "action@path", then "KEY=value" fields, each ending in a zero byte.
    const std::string_view message(buffer, static_cast<std::size_t>(count));
    // The length 23 is 22 characters plus the closing zero byte, so a longer subsystem name with
    // this beginning does not match.
    if (message.find(std::string_view("SUBSYSTEM=power_supply\0", 23)) != std::string_view::npos) postChange();
  }
}

std::optional<std::vector<PowerSupplyClass::Supply>> PowerSupplyClass::supplies() const {
  std::error_code error;
  std::filesystem::directory_iterator folders(root_, error);
  if (error) return std::nullopt;
  std::vector<Supply> out;
  for (const auto& entry : folders) {
    if (!entry.is_directory(error)) continue;
    Supply supply;
    supply.name = entry.path().filename().string();
    supply.type = attribute(entry.path(), "type").value_or("");
    // Stays absent without an "online" file, which differs from false; any content but "0" counts
    // as connected.
    if (const auto online = attribute(entry.path(), "online")) supply.online = *online != "0";
    supply.status = attribute(entry.path(), "status").value_or("");
    supply.scope = attribute(entry.path(), "scope").value_or("");
    out.push_back(std::move(supply));
  }
  // Directory order is unspecified; sorting makes two listings comparable.
  std::sort(out.begin(), out.end(), [](const Supply& a, const Supply& b) { return a.name < b.name; });
  return out;
}

std::uint64_t PowerSupplyClass::registerForChanges(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  // Tokens count up from 1 and are not reused, so cancelling an old one cannot remove a newer
  // callback.
  const auto token = nextToken_++;
  callbacks_.emplace(token, std::move(callback));
  return token;
}

void PowerSupplyClass::cancel(std::uint64_t token) {
  std::lock_guard lock(mutex_);
  callbacks_.erase(token);
}

void PowerSupplyClass::postChange() {
  std::lock_guard lock(mutex_);
  for (const auto& [token, callback] : callbacks_) callback();
}

}  // namespace tarnivox
