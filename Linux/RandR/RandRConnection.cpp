/*
 * Sets up RandR on an X connection and passes the server's RandR events on to listeners. The
 * constructor runs a chain of checks and sets connection_ once they have all passed; most methods
 * that talk to the server test that pointer first. Events travel in two stages: noticed turns them
 * into entries in notices_, and handOut later delivers what has gathered there. hasExtension, atom
 * and sync each see to events that XCB may have queued while they waited for a reply.
 */
#include "Linux/RandR/RandRConnection.hpp"

#include <utility>

#include <xcb/xcb.h>

#include "Linux/Common/XcbRandR.hpp"
#include "Linux/RandR/XcbReply.hpp"

namespace tarnivox {

RandRConnection::RandRConnection(const std::string& display) : RandRConnection(XcbConnection::open(display)) {}

RandRConnection::RandRConnection(std::shared_ptr<XcbConnection> server) : server_(std::move(server)) {
  if (!server_ || !server_->isUsable()) {
    why_ = server_ ? server_->whyUnusable() : std::string(XcbConnection::noServer);
    return;
  }
  auto* connection = server_->xcb();
  const auto* setup = xcb_get_setup(connection);
  const auto* screen = server_->screen();
  if (!xcbRandRLibrary()) {
    why_ = xcbRandRLibrary().error();
    return;
  }
  const auto* extension = xcb_get_extension_data(connection, randr().id);
  if (!extension || !extension->present) {
    why_ = "the X server has no RandR extension";
    return;
  }
  XcbReply<xcb_randr_query_version_reply_t> version(randr().query_version_reply(
      connection, randr().query_version(connection, requiredMajor, requiredMinor), nullptr));
  if (!version) {
    why_ = "the X server did not tell its RandR version";
    return;
  }
  // A higher major version passes whatever its minor version is: 2.0 is accepted, 1.4 is not.
  if (version->major_version < requiredMajor ||
      (version->major_version == requiredMajor && version->minor_version < requiredMinor)) {
    why_ = "the X server's RandR is version " + std::to_string(version->major_version) + "." +
           std::to_string(version->minor_version) + ", older than 1.5";
    return;
  }

  // From here on isUsable() is true. The returns above leave connection_ null and the reason in
  // why_.
  connection_ = connection;
  root_ = screen->root;
  major_ = static_cast<int>(version->major_version);
  minor_ = static_cast<int>(version->minor_version);
  // The server assigns an extension's event numbers at run time, so RandR events are recognised by
  // their offset from this base.
  firstEvent_ = extension->first_event;
  // XCB's vendor text is not null-terminated, so it is copied by its length.
  vendor_.assign(xcb_setup_vendor(setup), static_cast<std::size_t>(std::max(0, xcb_setup_vendor_length(setup))));
  // A server that reports a size of zero leaves the 96 dpi default in place, and the division
  // never sees a zero.
  if (screen->width_in_pixels > 0 && screen->width_in_millimeters > 0)
    millimetresPerPixel_ = double(screen->width_in_millimeters) / screen->width_in_pixels;

  randr().select_input(connection_, root_,
                       XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                           XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY |
                           XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
  // select_input waits for no reply, so the flush makes sure that the request leaves now.
  xcb_flush(connection_);
  // The callbacks capture `this` and use notices_ and listeners_. The handle is declared after
  // both, so it is destroyed before them.
  events_ = server_->listen({XcbConnection::extensionEvents(firstEvent_, XCB_RANDR_NOTIFY + 1),
                             [this](const xcb_generic_event_t& event) { noticed(event); }, [this] { handOut(); }});
  lost_ = server_->onLost([this] { logger_.error("The X server closed the RandR connection"); });
}

RandRConnection::~RandRConnection() = default;

bool RandRConnection::hasExtension(const std::string& name) {
  if (!connection_) return false;
  XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
      connection_, xcb_query_extension(connection_, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  scheduleDispatch();
  return reply && reply->present;
}

std::uint32_t RandRConnection::atom(const std::string& name) {
  if (!connection_) return 0;
  // Only atoms that were found are cached. A name without an atom is asked for again on the next
  // call, since another client may have made it by then.
  if (const auto found = atoms_.find(name); found != atoms_.end()) return found->second;
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, /*only_if_exists=*/1, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr));
  scheduleDispatch();
  if (!reply || reply->atom == XCB_ATOM_NONE) return 0;
  atoms_[name] = reply->atom;
  return reply->atom;
}

std::shared_ptr<void> RandRConnection::listen(Listener listener) { return listeners_.add(std::move(listener)); }

bool RandRConnection::isAlive() const { return connection_ && server_->isAlive(); }

void RandRConnection::scheduleDispatch() {
  if (connection_) server_->scheduleTakeIn();
}

void RandRConnection::sync() {
  if (!isAlive()) return;
  // The server handles a client's requests in order, so this reply, whose content is not used,
  // shows that it has dealt with everything sent before. Events it sent earlier have then arrived
  // too.
  XcbReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  takeIn();
}

void RandRConnection::takeIn() {
  if (connection_) server_->takeIn();
}

void RandRConnection::noticed(const xcb_generic_event_t& event) {
  // The top bit marks an event that a client sent with SendEvent; it is masked off to leave the
  // event number.
  const int type = event.response_type & 0x7F;
  if (type == firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
    notices_.emplace_back(RandRNotice::screen, 0);
  } else if (type == firstEvent_ + XCB_RANDR_NOTIFY) {
    const auto* notify = reinterpret_cast<const xcb_randr_notify_event_t*>(&event);
    switch (notify->subCode) {
      case XCB_RANDR_NOTIFY_CRTC_CHANGE:
        notices_.emplace_back(RandRNotice::crtc, 0);
        break;
      case XCB_RANDR_NOTIFY_OUTPUT_CHANGE:
        notices_.emplace_back(RandRNotice::output, 0);
        break;
      case XCB_RANDR_NOTIFY_OUTPUT_PROPERTY:
        // This notice carries the atom of the property that changed; the other kinds pass 0.
        notices_.emplace_back(RandRNotice::outputProperty, notify->u.op.atom);
        break;
      case XCB_RANDR_NOTIFY_RESOURCE_CHANGE:
        notices_.emplace_back(RandRNotice::resources, 0);
        break;
      default:
        break;
    }
  }
}

// The notices of one take-in are handed out together, once it has read them all.
void RandRConnection::handOut() {
  if (notices_.empty()) return;
  // The queue is emptied before any listener runs. A listener that calls sync can come back here
  // through takeIn, and would otherwise deliver the same notices again.
  const auto notices = std::exchange(notices_, {});
  // A listener may listen, stop listening or wait for replies while it runs.
  const auto listeners = listeners_.current();
  // The weak handle is locked for each notice, so a listener dropped by an earlier one is skipped
  // from then on.
  for (const auto& [notice, atom] : notices)
    for (const auto& weak : listeners)
      if (const auto listener = weak.lock()) (*listener)(notice, atom);
}

}  // namespace tarnivox
