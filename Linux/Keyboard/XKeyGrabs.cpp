/*
 * Makes and drops key grabs on the root window, checks each request for a refusal and passes the
 * grabbed keys' events to one callback. Without a usable server the connection stays null, and the
 * grabbing calls then return without doing anything. The symbol table that turns key symbols into
 * key codes is built at the first lookup and kept current by the server's mapping events. Calls
 * that wait for the server also schedule a take-in, since events can be queued during the wait.
 */
#include "Linux/Keyboard/XKeyGrabs.hpp"

#include <array>
#include <cstdlib>

#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "Platform/Common/RuntimeLibrary.hpp"

namespace tarnivox {

namespace {
// Every state of the locks a combination must work in.
constexpr std::array<std::uint16_t, 4> kLockStates{0, XKeyGrabs::lockMask, XKeyGrabs::numLockMask,
                                                   XKeyGrabs::lockMask | XKeyGrabs::numLockMask};

// libxcb-keysyms is opened when the first key is looked up rather than with the program.
#define TARNIVOX_XCB_KEYSYMS_FUNCTIONS(X) \
  X(xcb_, key_symbols_alloc)              \
  X(xcb_, key_symbols_free)               \
  X(xcb_, key_symbols_get_keycode)        \
  X(xcb_, refresh_keyboard_mapping)
TARNIVOX_RUNTIME_FUNCTIONS(XcbKeySymsFunctions, "libxcb-keysyms.so.1", TARNIVOX_XCB_KEYSYMS_FUNCTIONS);

const RuntimeFunctions<XcbKeySymsFunctions>& keySyms() { return RuntimeFunctions<XcbKeySymsFunctions>::shared(); }
}  // namespace

bool XKeyGrabs::isX11Session() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

XKeyGrabs::XKeyGrabs(const std::string& display) : XKeyGrabs(XcbConnection::open(display)) {}

XKeyGrabs::XKeyGrabs(std::shared_ptr<XcbConnection> server) {
  if (!server || !server->isUsable()) {
    if (!server || server->whyUnusable() == XcbConnection::noServer)
      logger_.error("Cannot connect to the X display for key grabs");
    return;
  }
  server_ = std::move(server);
  connection_ = server_->xcb();
  root_ = server_->root();
  // The subscription is held in a member, as the handler uses this object.
  events_ = server_->listen({XcbConnection::coreEvents({XCB_KEY_PRESS, XCB_KEY_RELEASE, XCB_MAPPING_NOTIFY}),
                             [this](const xcb_generic_event_t& event) { noticed(event); }, nullptr});
  lost_ = server_->onLost([this] { logger_.error("The X display closed the connection for key grabs"); });
}

XKeyGrabs::~XKeyGrabs() {
  // The table exists only if the library was loaded, so its functions can be called here.
  if (symbols_) keySyms()->key_symbols_free(symbols_);
}

_XCBKeySymbols* XKeyGrabs::symbols() const {
  // A failed load is remembered, so the library is tried and the error logged once, not at each
  // lookup.
  if (symbols_ || !connection_ || symbolsMissing_) return symbols_;
  if (!keySyms()) {
    symbolsMissing_ = true;
    logger_.error("No key can be grabbed: {}", keySyms().error());
    return nullptr;
  }
  symbols_ = keySyms()->key_symbols_alloc(connection_);
  return symbols_;
}

std::vector<std::uint8_t> XKeyGrabs::keycodes(std::uint32_t keysym) const {
  std::vector<std::uint8_t> codes;
  auto* keySymbols = symbols();
  if (!keySymbols) return codes;
  // Reading the keyboard's mapping waits for replies.
  server_->scheduleTakeIn();
  auto* found = keySyms()->key_symbols_get_keycode(keySymbols, keysym);
  if (!found) return codes;
  // The list ends with XCB_NO_SYMBOL and is allocated by the library for the caller, who frees it.
  for (auto* code = found; *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
  std::free(found);
  return codes;
}

bool XKeyGrabs::grab(std::uint8_t keycode, std::uint16_t modifiers, bool synchronous) {
  if (!connection_ || keycode == 0) return false;
  const auto keyboardMode = synchronous ? XCB_GRAB_MODE_SYNC : XCB_GRAB_MODE_ASYNC;
  // All requests are sent before the first is checked, so the waits for the server overlap instead
  // of adding up.
  std::vector<xcb_void_cookie_t> cookies;
  if (modifiers == anyModifier) {
    cookies.push_back(xcb_grab_key_checked(connection_, 1, root_, XCB_MOD_MASK_ANY, keycode, XCB_GRAB_MODE_ASYNC,
                                           keyboardMode));
  } else {
    // X matches modifiers exactly, so each lock state needs its own grab: Control (4) is grabbed
    // as 4, 6, 20 and 22.
    for (const auto locks : kLockStates)
      cookies.push_back(xcb_grab_key_checked(connection_, 1, root_, modifiers | locks, keycode, XCB_GRAB_MODE_ASYNC,
                                             keyboardMode));
  }
  bool refused = false;
  for (const auto cookie : cookies) {
    if (auto* error = xcb_request_check(connection_, cookie)) {
      refused = true;
      std::free(error);
    }
  }
  // One refused state undoes the others too; otherwise the combination would work or not depending
  // on Caps Lock and Num Lock.
  if (refused) ungrab(keycode, modifiers);
  scheduleDispatch();
  return !refused;
}

void XKeyGrabs::ungrab(std::uint8_t keycode, std::uint16_t modifiers) {
  if (!connection_) return;
  if (modifiers == anyModifier) {
    xcb_ungrab_key(connection_, keycode, root_, XCB_MOD_MASK_ANY);
  } else {
    for (const auto locks : kLockStates) xcb_ungrab_key(connection_, keycode, root_, modifiers | locks);
  }
  xcb_flush(connection_);
}

void XKeyGrabs::release(bool taken, std::uint32_t time) {
  if (!connection_) return;
  xcb_allow_events(connection_, taken ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD, time);
  // The keyboard stays frozen until the server has the answer, so it must not linger in the output
  // buffer.
  xcb_flush(connection_);
  scheduleDispatch();
}

// Waiting for a reply may have queued events that the socket will not report again.
void XKeyGrabs::scheduleDispatch() {
  if (server_) server_->scheduleTakeIn();
}

void XKeyGrabs::noticed(const xcb_generic_event_t& event) {
  // The top bit only marks events another client sent, so it is masked off before the type is
  // compared.
  const auto type = event.response_type & 0x7F;
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
    // Presses and releases share one layout in xcb, so one cast serves both.
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(&event);
    const KeyEvent forwarded{type == XCB_KEY_PRESS, key->detail,
                             static_cast<std::uint16_t>(key->state & ~(lockMask | numLockMask)), key->time};
    if (onKey) onKey(forwarded);
  } else if (type == XCB_MAPPING_NOTIFY && symbols_) {
    // Symbols not looked up yet are read afresh when they are.
    keySyms()->refresh_keyboard_mapping(
        symbols_, const_cast<xcb_mapping_notify_event_t*>(reinterpret_cast<const xcb_mapping_notify_event_t*>(&event)));
  }
}

}  // namespace tarnivox
