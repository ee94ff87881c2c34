#include "Linux/RandR/RandRConnection.hpp"

#include <QMetaObject>
#include <QSocketNotifier>

#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

#include "Linux/Common/XcbRandR.hpp"
#include "Linux/RandR/XcbReply.hpp"

namespace tarnivox {

RandRConnection::RandRConnection(const std::string& display) {
  int screenNumber = 0;
  auto* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
  const auto refuse = [&](std::string why) {
    why_ = std::move(why);
    xcb_disconnect(connection);
  };
  if (xcb_connection_has_error(connection)) {
    refuse("no X server to connect to");
    return;
  }
  const auto* setup = xcb_get_setup(connection);
  auto screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    refuse("the X server has no screen " + std::to_string(screenNumber));
    return;
  }
  if (!xcbRandRLibrary()) {
    refuse(xcbRandRLibrary().error());
    return;
  }
  const auto* extension = xcb_get_extension_data(connection, randr().id);
  if (!extension || !extension->present) {
    refuse("the X server has no RandR extension");
    return;
  }
  XcbReply<xcb_randr_query_version_reply_t> version(randr().query_version_reply(
      connection, randr().query_version(connection, requiredMajor, requiredMinor), nullptr));
  if (!version) {
    refuse("the X server did not tell its RandR version");
    return;
  }
  if (version->major_version < requiredMajor ||
      (version->major_version == requiredMajor && version->minor_version < requiredMinor)) {
    refuse("the X server's RandR is version " + std::to_string(version->major_version) + "." +
           std::to_string(version->minor_version) + ", older than 1.5");
    return;
  }

  connection_ = connection;
  root_ = screens.data->root;
  major_ = static_cast<int>(version->major_version);
  minor_ = static_cast<int>(version->minor_version);
  firstEvent_ = extension->first_event;
  vendor_.assign(xcb_setup_vendor(setup), static_cast<std::size_t>(std::max(0, xcb_setup_vendor_length(setup))));
  if (screens.data->width_in_pixels > 0 && screens.data->width_in_millimeters > 0)
    millimetresPerPixel_ = double(screens.data->width_in_millimeters) / screens.data->width_in_pixels;

  randr().select_input(connection_, root_,
                       XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                           XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY |
                           XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
  xcb_flush(connection_);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, &mainThread_, [this] { dispatch(); });
}

RandRConnection::~RandRConnection() {
  notifier_.reset();
  if (connection_) xcb_disconnect(connection_);
}

bool RandRConnection::hasExtension(const std::string& name) {
  if (!connection_) return false;
  XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
      connection_, xcb_query_extension(connection_, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  scheduleDispatch();
  return reply && reply->present;
}

std::uint32_t RandRConnection::atom(const std::string& name) {
  if (!connection_) return 0;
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

std::shared_ptr<void> RandRConnection::listen(Listener listener) {
  auto held = std::make_shared<Listener>(std::move(listener));
  listeners_.emplace(nextListener_++, held);
  return held;
}

bool RandRConnection::isAlive() const { return connection_ && !xcb_connection_has_error(connection_); }

void RandRConnection::scheduleDispatch() {
  if (!connection_ || dispatchQueued_) return;
  dispatchQueued_ = true;
  QMetaObject::invokeMethod(
      &mainThread_,
      [this] {
        dispatchQueued_ = false;
        dispatch();
      },
      Qt::QueuedConnection);
}

void RandRConnection::sync() {
  if (!isAlive()) return;
  XcbReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  dispatch();
}

void RandRConnection::takeIn() { dispatch(); }

void RandRConnection::dispatch() {
  if (!connection_) return;
  std::vector<std::pair<RandRNotice, std::uint32_t>> notices;
  while (auto* event = xcb_poll_for_event(connection_)) {
    const int type = event->response_type & 0x7F;
    if (type == firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
      notices.emplace_back(RandRNotice::screen, 0);
    } else if (type == firstEvent_ + XCB_RANDR_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_randr_notify_event_t*>(event);
      switch (notify->subCode) {
        case XCB_RANDR_NOTIFY_CRTC_CHANGE:
          notices.emplace_back(RandRNotice::crtc, 0);
          break;
        case XCB_RANDR_NOTIFY_OUTPUT_CHANGE:
          notices.emplace_back(RandRNotice::output, 0);
          break;
        case XCB_RANDR_NOTIFY_OUTPUT_PROPERTY:
          notices.emplace_back(RandRNotice::outputProperty, notify->u.op.atom);
          break;
        case XCB_RANDR_NOTIFY_RESOURCE_CHANGE:
          notices.emplace_back(RandRNotice::resources, 0);
          break;
        default:
          break;
      }
    }
    std::free(event);
  }
  if (!notices.empty()) {
    // A listener may listen, stop listening or wait for replies while it runs.
    std::erase_if(listeners_, [](const auto& entry) { return entry.second.expired(); });
    std::vector<std::weak_ptr<Listener>> listeners;
    for (const auto& [key, listener] : listeners_) listeners.push_back(listener);
    for (const auto& [notice, atom] : notices)
      for (const auto& weak : listeners)
        if (const auto listener = weak.lock()) (*listener)(notice, atom);
  }
  if (xcb_connection_has_error(connection_) && !reportedLoss_) {
    reportedLoss_ = true;
    logger_.error("The X server closed the RandR connection");
    if (notifier_) notifier_->setEnabled(false);
  }
}

}  // namespace tarnivox
