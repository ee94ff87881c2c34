/*
 * Reads and writes the gamma ramps of an X server's CRTCs over a shared connection, and caches the
 * list of lit outputs. Opening checks the display name, the connection, the library and the RandR
 * version before an object is made. Waiting for a reply can queue events meant for other users of
 * the connection, so the methods that ask the server hold a HandOutLater, which schedules their
 * delivery on return. A lost connection shows as an empty result, or as -1 when setting.
 */
#include "Linux/X11Gamma/RandRGammaConnection.hpp"

#include <xcb/xcb.h>

#include <cstdlib>

#include "Linux/Common/XcbRandR.hpp"

namespace tarnivox {

namespace {

// A reply xcb allocated, freed with it.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

// The key leaves the screen number out, so that names of the same server agree: ":0.0" and ":0.1"
// both give ":0".
std::string keyOf(const std::string& display) {
  char* host = nullptr;
  int number = 0;
  int screen = 0;
  // Zero means the name could not be parsed; it then serves as its own key.
  if (xcb_parse_display(display.c_str(), &host, &number, &screen) == 0) return display;
  std::string key = host ? host : "";
  std::free(host);
  return key + ":" + std::to_string(number);
}

// The events a wait for a reply queued are handed out on the next turn of the event loop.
struct HandOutLater {
  XcbConnection& server;
  // Running in the destructor covers the early returns as well.
  ~HandOutLater() { server.scheduleTakeIn(); }
};

}  // namespace

std::unique_ptr<RandRGammaConnection> RandRGammaConnection::open(const std::string& display, std::string* why) {
  // An empty name is refused here rather than left to stand for $DISPLAY.
  if (display.empty()) {
    if (why) *why = "no X display is named";
    return nullptr;
  }
  return open(XcbConnection::open(display), why);
}

std::unique_ptr<RandRGammaConnection> RandRGammaConnection::open(std::shared_ptr<XcbConnection> server,
                                                                 std::string* why) {
  const auto fail = [why](std::string reason) -> std::unique_ptr<RandRGammaConnection> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (!server || server->display().empty()) return fail("no X display is named");
  const std::string& display = server->display();
  if (!server->isUsable())
    return fail(server->whyUnusable() == XcbConnection::noServer ? "no X server answers at " + display
                                                                 : "the X server at " + display + ": " +
                                                                       server->whyUnusable());
  xcb_connection_t* connection = server->xcb();
  if (!xcbRandRLibrary()) return fail(xcbRandRLibrary().error());
  // This reply belongs to the connection's own cache and must not be freed, so it is not wrapped
  // in `owned`.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, randr().id);
  if (!extension || !extension->present) return fail("the X server at " + display + " has no RandR");
  // The version the display list asks for too: sharing the connection leaves it as it was.
  const auto version =
      owned(randr().query_version_reply(connection, randr().query_version(connection, 1, 5), nullptr));
  // Scheduled before the version is judged, so that a refusal also hands out what the wait queued.
  server->scheduleTakeIn();
  // Version 1.3 brought the request for current resources that outputs() and crtcs() rely on: 1.2
  // is refused, 1.3 and 2.0 pass.
  if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 3))
    return fail("the X server at " + display + " has RandR older than 1.3");
  return std::unique_ptr<RandRGammaConnection>(new RandRGammaConnection(server, keyOf(display)));
}

RandRGammaConnection::RandRGammaConnection(std::shared_ptr<XcbConnection> server, std::string serverKey)
    : server_(std::move(server)),
      connection_(server_->xcb()),
      root_(server_->root()),
      serverKey_(std::move(serverKey)) {}

RandRGammaConnection::~RandRGammaConnection() = default;

bool RandRGammaConnection::isBroken() const { return !server_->isAlive(); }

// The reference is to the cached list, whose contents a later call may replace.
const std::vector<RandRGammaConnection::Output>& RandRGammaConnection::outputs() {
  const HandOutLater later{*server_};
  if (isBroken()) {
    outputs_.clear();
    // With no stamps kept, the next successful reply cannot match, so the list is built anew
    // instead of staying empty.
    stamps_.reset();
    return outputs_;
  }
  const auto resources = owned(randr().get_screen_resources_current_reply(
      connection_, randr().get_screen_resources_current(connection_, root_), nullptr));
  if (!resources) {
    outputs_.clear();
    stamps_.reset();
    return outputs_;
  }
  const std::pair<std::uint32_t, std::uint32_t> stamps{resources->timestamp, resources->config_timestamp};
  // Both stamps unchanged means the same configuration, so only the one resources request is spent
  // and the gamma sizes are kept too.
  if (stamps_ == stamps) return outputs_;
  outputs_.clear();
  const int count = randr().get_screen_resources_current_outputs_length(resources.get());
  const xcb_randr_output_t* ids = randr().get_screen_resources_current_outputs(resources.get());
  // All requests first, then the replies: one round trip for every output.
  std::vector<xcb_randr_get_output_info_cookie_t> cookies;
  cookies.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    cookies.push_back(randr().get_output_info(connection_, ids[i], resources->config_timestamp));
  for (const auto cookie : cookies) {
    const auto info = owned(randr().get_output_info_reply(connection_, cookie, nullptr));
    // An output without a CRTC shows nothing and has no ramps to set, so it is left out.
    if (!info || info->crtc == XCB_NONE) continue;
    const auto* name = reinterpret_cast<const char*>(randr().get_output_info_name(info.get()));
    // The name in the reply has no terminating zero; its length must be given.
    outputs_.push_back(
        {std::string(name, static_cast<std::size_t>(randr().get_output_info_name_length(info.get()))), info->crtc, 0});
  }
  // A second batch, sent only for the outputs kept, so `sizes[i]` belongs to `outputs_[i]`.
  std::vector<xcb_randr_get_crtc_gamma_size_cookie_t> sizes;
  sizes.reserve(outputs_.size());
  for (const Output& output : outputs_) sizes.push_back(randr().get_crtc_gamma_size(connection_, output.crtc));
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const auto size = owned(randr().get_crtc_gamma_size_reply(connection_, sizes[i], nullptr));
    // A size of 0 marks an output whose ramp size could not be read.
    outputs_[i].gammaSize = size ? size->size : 0;
  }
  // Kept only once the list is complete, so the stamps describe what is cached.
  stamps_ = stamps;
  return outputs_;
}

// Lists the CRTCs whether or not an output uses them, and asks afresh on each call.
std::vector<std::pair<std::uint32_t, std::uint16_t>> RandRGammaConnection::crtcs() {
  const HandOutLater later{*server_};
  std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
  if (isBroken()) return out;
  const auto resources = owned(randr().get_screen_resources_current_reply(
      connection_, randr().get_screen_resources_current(connection_, root_), nullptr));
  if (!resources) return out;
  const int count = randr().get_screen_resources_current_crtcs_length(resources.get());
  const xcb_randr_crtc_t* ids = randr().get_screen_resources_current_crtcs(resources.get());
  std::vector<xcb_randr_get_crtc_gamma_size_cookie_t> sizes;
  for (int i = 0; i < count; ++i) sizes.push_back(randr().get_crtc_gamma_size(connection_, ids[i]));
  for (int i = 0; i < count; ++i) {
    const auto size =
        owned(randr().get_crtc_gamma_size_reply(connection_, sizes[static_cast<std::size_t>(i)], nullptr));
    out.emplace_back(ids[i], size ? size->size : 0);
  }
  return out;
}

std::optional<GammaRamps> RandRGammaConnection::gamma(std::uint32_t crtc) {
  const HandOutLater later{*server_};
  if (isBroken()) return std::nullopt;
  const auto reply =
      owned(randr().get_crtc_gamma_reply(connection_, randr().get_crtc_gamma(connection_, crtc), nullptr));
  if (!reply || reply->size == 0) return std::nullopt;
  // Copies the values, because they lie inside the reply, which is freed on return.
  const auto channel = [](const std::uint16_t* values, int length) {
    return std::vector<std::uint16_t>(values, values + std::max(length, 0));
  };
  GammaRamps ramps{channel(randr().get_crtc_gamma_red(reply.get()), randr().get_crtc_gamma_red_length(reply.get())),
                   channel(randr().get_crtc_gamma_green(reply.get()), randr().get_crtc_gamma_green_length(reply.get())),
                   channel(randr().get_crtc_gamma_blue(reply.get()), randr().get_crtc_gamma_blue_length(reply.get()))};
  if (!ramps.isWellFormed()) return std::nullopt;
  return ramps;
}

// Gives 0 when the server took the ramps, -1 when the connection is lost, otherwise an X error
// code.
int RandRGammaConnection::setGamma(std::uint32_t crtc, const GammaRamps& ramps) {
  const HandOutLater later{*server_};
  if (isBroken()) return -1;
  // The request carries the size in 16 bits: 65536 entries would be cast to 0. Such ramps get the
  // code for a bad value without being sent.
  if (!ramps.isWellFormed() || ramps.size() > 0xFFFF) return XCB_VALUE;
  const auto cookie = randr().set_crtc_gamma_checked(connection_, crtc, static_cast<std::uint16_t>(ramps.size()),
                                                     ramps.red.data(), ramps.green.data(), ramps.blue.data());
  // Waits for the server's verdict, so the result is about this very request.
  const auto error = owned(xcb_request_check(connection_, cookie));
  if (error) return error->error_code;
  // No error is also what a connection lost during the wait gives, hence the second look.
  return isBroken() ? -1 : 0;
}

}  // namespace tarnivox
