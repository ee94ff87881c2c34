/*
 * Opens a Wayland display, collects the registry's globals during one bounded round trip, and from
 * then on tells its listeners of globals that come and go. Two paths hand events out: the base
 * class's hooks (`readIn`, `handOutNext`, `handedOut`) and `waitFor`, which loops by itself until
 * a condition holds. Both read the socket through `readFor`, and both dispatch on the display's
 * default queue, so a wait for one answer also runs the callbacks of everyone else's events.
 */
#include "Linux/Wayland/WaylandConnection.hpp"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>

namespace tarnivox {

namespace {

// libwayland keeps the pointer to this table instead of copying it, so the table needs static
// storage. The order of the two functions is the protocol's: global, then global_remove.
const wl_registry_listener registryListener{&WaylandConnection::announcedThunk, &WaylandConnection::withdrawnThunk};

}  // namespace

std::shared_ptr<WaylandConnection> WaylandConnection::open(const std::string& socket) {
  return std::make_shared<WaylandConnection>(socket);
}

WaylandConnection::WaylandConnection(const std::string& socket) : socket_(socket) {
  // A null name makes libwayland choose the socket from the environment.
  display_ = wl_display_connect(socket.empty() ? nullptr : socket.c_str());
  if (!display_) {
    refuse(std::string(noCompositor));
    return;
  }
  registry_ = wl_display_get_registry(display_);
  // The listener must be set before the round trip below, which dispatches the announcements;
  // without one they would be dropped.
  wl_registry_add_listener(registry_, &registryListener, this);
  if (!roundTrip(openingBound)) {
    refuse("the Wayland compositor did not list its globals");
    return;
  }
  // Reached only once the initial globals are in. Announcements up to here fill `globals_`
  // silently, later ones also reach the listeners.
  opening_ = false;
  watch(wl_display_get_fd(display_));
}

WaylandConnection::~WaylandConnection() {
  // Watching ends first because disconnecting closes the descriptor; the registry proxy must
  // likewise go before its display.
  unwatch();
  if (registry_) wl_registry_destroy(registry_);
  if (display_) wl_display_disconnect(display_);
}

void WaylandConnection::announcedThunk(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                       std::uint32_t version) {
  static_cast<WaylandConnection*>(data)->announced(registry, name, interface, version);
}

void WaylandConnection::withdrawnThunk(void* data, wl_registry* registry, std::uint32_t name) {
  static_cast<WaylandConnection*>(data)->withdrawn(registry, name);
}

void WaylandConnection::announced(wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
  // A local copy goes to the listeners, so their reference stays valid even if `globals_` grows
  // and reallocates during a callback.
  Global global{name, interface ? interface : "", version};
  globals_.push_back(global);
  if (opening_) return;
  listeners_.each([&](const Listener& listener) {
    if (listener.added) listener.added(global);
  });
}

void WaylandConnection::withdrawn(wl_registry*, std::uint32_t name) {
  // The entry goes before the listeners run, so one that looks at `globals()` no longer finds the
  // withdrawn global.
  std::erase_if(globals_, [&](const Global& global) { return global.name == name; });
  listeners_.each([&](const Listener& listener) {
    if (listener.removed) listener.removed(name);
  });
}

std::vector<WaylandConnection::Global> WaylandConnection::globals(std::string_view interface) const {
  std::vector<Global> found;
  for (const auto& global : globals_)
    if (global.interface == interface) found.push_back(global);
  return found;
}

std::uint32_t WaylandConnection::boundVersion(const Global& global, std::uint32_t newest) {
  // Offered version 4 with `newest` 2 binds 2; offered 1 with `newest` 2 binds 1. Asking for more
  // than was offered is a protocol error, which ends the connection.
  return std::min(global.version, newest);
}

wl_proxy* WaylandConnection::bind(const Global& global, const wl_interface& interface, std::uint32_t newest) {
  if (!display_ || !registry_ || isClosed()) return nullptr;
  return static_cast<wl_proxy*>(wl_registry_bind(registry_, global.name, &interface, boundVersion(global, newest)));
}

std::shared_ptr<void> WaylandConnection::listen(Listener listener) { return listeners_.add(std::move(listener)); }

void WaylandConnection::flush() {
  if (display_) wl_display_flush(display_);
}

void WaylandConnection::readFor(std::chrono::milliseconds wait) {
  // Events queued already are handed out first; the socket is read only with an empty queue.
  if (wl_display_prepare_read(display_) != 0) return;
  // Requests must leave before the poll, or it could wait for an answer to something never sent.
  wl_display_flush(display_);
  pollfd descriptor{wl_display_get_fd(display_), POLLIN, 0};
  const int timeout = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
  // Hang-up and error are read as well, so that libwayland records the failure and `isClosed`
  // turns true. A successful prepare must be paired with either a read or a cancel, hence the else
  // branch.
  if (::poll(&descriptor, 1, timeout) > 0 && (descriptor.revents & (POLLIN | POLLHUP | POLLERR)))
    wl_display_read_events(display_);
  else
    wl_display_cancel_read(display_);
}

bool WaylandConnection::waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  if (!display_) return false;
  const auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Dispatching comes before the checks, so events already queued can satisfy `done` even with a
    // bound of zero, and events that came in before a close are still handed out.
    wl_display_dispatch_pending(display_);
    if (done()) return true;
    if (isClosed()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    readFor(left);
  }
}

bool WaylandConnection::roundTrip(std::chrono::milliseconds bound) {
  if (!display_) return false;
  struct Answer {
    bool came = false;
  };
  // The callback writes through this pointer, so the answer must outlive the callback proxy, which
  // is destroyed before the return whether or not the reply came.
  auto answer = std::make_unique<Answer>();
  static const wl_callback_listener listener{[](void* data, wl_callback*, std::uint32_t) {
    static_cast<Answer*>(data)->came = true;
  }};
  auto* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &listener, answer.get());
  const bool answered = waitFor([&] { return answer->came; }, bound);
  // An answer that comes later is dropped with the callback.
  wl_callback_destroy(callback);
  return answered;
}

void WaylandConnection::readIn() {
  flush();
  readFor(std::chrono::milliseconds(0));
}

// Zero events and the -1 of a failed dispatch both give false.
bool WaylandConnection::handOutNext() { return wl_display_dispatch_pending(display_) > 0; }

void WaylandConnection::handedOut() {
  listeners_.each([](const Listener& listener) {
    if (listener.taken) listener.taken();
  });
  // Sends the requests that callbacks and listeners queued while the events were handed out.
  flush();
}

bool WaylandConnection::isClosed() const { return !display_ || wl_display_get_error(display_) != 0; }

}  // namespace tarnivox
