/*
 * Opens the X connection, picks the display's screen and carries events from libxcb to the
 * registered listeners. `readIn` moves them into `queue_`, `handOutNext` takes them from its front
 * one at a time, and `handedOut` tells the listeners that a batch is over. The base class drives
 * these three once `watch` has given it the descriptor.
 */
#include "Linux/Common/XcbConnection.hpp"

#include <cstdlib>

namespace tarnivox {

XcbConnection::EventTypes XcbConnection::coreEvents(std::initializer_list<std::uint8_t> types) {
  EventTypes set;
  // The mask drops the sent-event bit and keeps the index inside the 128 bits, past which `set`
  // throws.
  for (const auto type : types) set.set(type & 0x7F);
  return set;
}

XcbConnection::EventTypes XcbConnection::extensionEvents(std::uint8_t firstEvent, std::uint8_t count) {
  EventTypes set;
  for (unsigned type = firstEvent; type < unsigned(firstEvent) + count && type < set.size(); ++type) set.set(type);
  return set;
}

std::shared_ptr<XcbConnection> XcbConnection::open(const std::string& display) {
  return std::make_shared<XcbConnection>(display);
}

XcbConnection::XcbConnection(const std::string& display) : display_(display) {
  connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber_);
  if (xcb_connection_has_error(connection_)) {
    refuse(std::string(noServer));
    return;
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // Asking for screen 2 of a server with two uses up `rem`, and the connection is refused below.
  for (int i = 0; i < screenNumber_ && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    refuse("the X server has no screen " + std::to_string(screenNumber_));
    return;
  }
  screen_ = screens.data;
  watch(xcb_get_file_descriptor(connection_));
}

XcbConnection::~XcbConnection() {
  // Watching ends first, as `xcb_disconnect` closes the descriptor.
  unwatch();
  queue_.clear();
  xcb_disconnect(connection_);
}

std::shared_ptr<void> XcbConnection::listen(Listener listener) { return listeners_.add(std::move(listener)); }

void XcbConnection::selectRootEvents(std::uint32_t mask) {
  if (!isUsable() || (rootEvents_ | mask) == rootEvents_) return;
  // The server replaces this client's whole mask, so the union is sent, not just the new bits.
  rootEvents_ |= mask;
  xcb_change_window_attributes(connection_, root(), XCB_CW_EVENT_MASK, &rootEvents_);
  xcb_flush(connection_);
}

void XcbConnection::readIn() {
  while (auto* event = xcb_poll_for_event(connection_)) queue_.emplace_back(event, &std::free);
}

bool XcbConnection::handOutNext() {
  if (queue_.empty()) return false;
  // Taken out before the listeners run, so a nested take-in finds only later events in the queue.
  const auto event = std::move(queue_.front());
  queue_.pop_front();
  const auto type = static_cast<std::size_t>(event->response_type & 0x7F);
  // Type 0 is an error of a request nobody checks.
  if (type != 0)
    listeners_.each([&](const Listener& listener) {
      if (listener.types.test(type) && listener.event) listener.event(*event);
    });
  return true;
}

void XcbConnection::handedOut() {
  listeners_.each([](const Listener& listener) {
    if (listener.taken) listener.taken();
  });
}

bool XcbConnection::isClosed() const { return xcb_connection_has_error(connection_) != 0; }

}  // namespace tarnivox
