#pragma once
// The application's own connection to a Wayland compositor (DisplayServerConnection), whatever Qt
// platform its windows use: opened once for the socket, with the compositor's globals as its
// registry announces them, and shared by the facilities that speak the compositor's protocols
// (KWin's output devices and their configuration). Each binds the globals it needs at the version
// the compositor offers, up to the newest it knows, and sets its own listeners on what it binds;
// libwayland calls them while the connection hands out what the compositor sent, in the order it
// sent it. A facility that needs an answer before it goes on waits for it (`waitFor`), bounded,
// handing out meanwhile every event that arrives.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Linux/Common/DisplayServerConnection.hpp"

struct wl_display;
struct wl_registry;
struct wl_interface;
struct wl_proxy;

namespace tarnivox {

class WaylandConnection final : public DisplayServerConnection {
 public:
  // One global of the compositor's registry.
  struct Global {
    std::uint32_t name = 0;
    std::string interface;
    std::uint32_t version = 0;
    friend bool operator==(const Global&, const Global&) = default;
  };

  struct Listener {
    // A global announced after the connection was opened.
    std::function<void(const Global&)> added;
    // A global withdrawn (an output unplugged), by its name.
    std::function<void(std::uint32_t name)> removed;
    // After every take-in that handed out an event (of anyone's): a listener that gathers a burst
    // acts on it here. Optional.
    std::function<void()> taken;
  };

  // Why a connection is unusable when no compositor answered.
  static constexpr std::string_view noCompositor = "no Wayland compositor to connect to";
  // How long the opening waits for the registry's first answer.
  static constexpr std::chrono::milliseconds openingBound{5000};

  // Connects to the compositor's socket `socket` names ("" for $WAYLAND_DISPLAY). Always gives a
  // connection: `isUsable()` says whether the compositor answered with its globals.
  static std::shared_ptr<WaylandConnection> open(const std::string& socket);
  explicit WaylandConnection(const std::string& socket);
  ~WaylandConnection() override;

  // Nothing while the connection is not usable.
  wl_display* display() const { return isUsable() ? display_ : nullptr; }
  const std::string& socket() const { return socket_; }
  // The globals announced so far, in the order they were announced.
  const std::vector<Global>& globals() const { return globals_; }
  // The globals of one interface.
  std::vector<Global> globals(std::string_view interface) const;
  // Binds `global` at the lower of the compositor's version and `newest`; null when unusable.
  wl_proxy* bind(const Global& global, const wl_interface& interface, std::uint32_t newest);
  static std::uint32_t boundVersion(const Global& global, std::uint32_t newest);

  [[nodiscard]] std::shared_ptr<void> listen(Listener listener);

  // The registry's listener functions.
  static void announcedThunk(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                             std::uint32_t version);
  static void withdrawnThunk(void* data, wl_registry* registry, std::uint32_t name);

  // Sends what was asked so far.
  void flush();
  // Hands out what arrives until `done` holds, the compositor closed the connection or `bound`
  // passed; whether `done` held. Not while an event is being handed out.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound);
  // Waits until the compositor has answered everything asked so far; false when it did not
  // within `bound`.
  bool roundTrip(std::chrono::milliseconds bound);

 private:
  void announced(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void withdrawn(wl_registry* registry, std::uint32_t name);
  // Reads what the socket holds, waiting at most `wait`.
  void readFor(std::chrono::milliseconds wait);

  void readIn() override;
  bool handOutNext() override;
  void handedOut() override;
  bool isClosed() const override;

  std::string socket_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  bool opening_ = true;
  std::vector<Global> globals_;
  ConnectionListeners<Listener> listeners_;
};

}  // namespace tarnivox
