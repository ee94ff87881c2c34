/*
 * Lists what can be captured on an X server and turns a capture request into a running stream's
 * aim. Displays come from a RandR snapshot; windows come from the process's own window list joined
 * with the children of the X root. Aiming draws on both to resolve a filter into a pixel rectangle
 * of the root and a set of X window ids. Streams call back here for their aim, and a RandR change
 * makes the known ones ask again. These callbacks share a life token with the object, so that one
 * which outlasts it does nothing or fails with a reason.
 */
#include "Linux/Capture/X11ScreenCapture.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Linux/Common/XcbConnection.hpp"
#include "Linux/RandR/XcbReply.hpp"
#include "Linux/Common/XcbRandR.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"
#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

// The 1 asks only for an atom that already exists, so a name no client has used gives XCB_NONE and
// is not created on the server. Each call waits for a reply.
xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
  const auto reply = own(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

// A missing property has format 0 and so reads as empty text, as does a failed request. The value
// is taken by its length, so NULs inside it survive, which the splitting of WM_CLASS depends on.
std::string text(xcb_get_property_reply_t* reply) {
  if (reply == nullptr || reply->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

Rect rectOf(const QRect& r) { return Rect(r.x(), r.y(), r.width(), r.height()); }

}  // namespace

// The early returns leave the object usable without the RandR listener: it still answers queries
// and makes streams, but does not call displaysChanged by itself.
X11ScreenCapture::X11ScreenCapture(std::shared_ptr<XcbConnection> server, const RandRDisplayRepository& displays,
                                   WindowServer* windows)
    : server_(std::move(server)), repository_(displays), windows_(windows) {
  auto* connection = server_ ? server_->xcb() : nullptr;
  if (connection == nullptr || !xcbRandRLibrary()) return;
  const auto* extension = xcb_get_extension_data(connection, randr().id);
  if (extension == nullptr || extension->present == 0) return;
  // RandR's screen and CRTC notices, which the display list selects on the root.
  XcbConnection::Listener listener;
  listener.types = XcbConnection::extensionEvents(extension->first_event, 2);
  // One change of the screen layout can bring several events. They only set this shared flag, and
  // however many did so before the next "taken" call, the streams are told once.
  auto noticed = std::make_shared<bool>(false);
  listener.event = [noticed](const xcb_generic_event_t&) { *noticed = true; };
  listener.taken = [this, alive = std::weak_ptr<bool>(alive_), noticed] {
    if (!std::exchange(*noticed, false) || !alive.lock()) return;
    displaysChanged();
  };
  listening_ = server_->listen(std::move(listener));
}

// The token goes before any member is destroyed, so callbacks that run later see it expired. They
// test it without holding it, so they must not run at the same time as this destructor.
X11ScreenCapture::~X11ScreenCapture() { alive_.reset(); }

// A failed snapshot gives an empty list, and outputs without a CRTC that is on are skipped. The
// frame is the pixel rectangle unless the window server knows the screen; its frame may then
// differ in scale, which aim() works out from the two widths.
std::vector<X11ScreenCapture::Display> X11ScreenCapture::displays() const {
  std::vector<Display> found;
  const auto read = repository_.snapshot();
  if (!read) return found;
  for (const auto output : read->online) {
    const auto id = read->id(output);
    const auto* crtc = id ? read->crtc(*id) : nullptr;
    if (crtc == nullptr || !crtc->isOn()) continue;
    Display display;
    display.id = *id;
    display.pixels = QRect(crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height));
    display.frame = rectOf(display.pixels);
    if (windows_ != nullptr)
      if (const auto screen = windows_->screen(*id)) display.frame = screen->frame;
    found.push_back(display);
  }
  return found;
}

std::optional<std::pair<std::int64_t, std::int64_t>> X11ScreenCapture::pixelSize(DisplayID display) const {
  for (const auto& shown : displays())
    if (shown.id == display) return std::pair<std::int64_t, std::int64_t>{shown.pixels.width(), shown.pixels.height()};
  return std::nullopt;
}

std::vector<std::uint32_t> X11ScreenCapture::ownXWindows() const {
  std::vector<std::uint32_t> ids;
  if (windows_ == nullptr) return ids;
  for (auto* window : windows_->windows())
    if (const auto id = window->internalWinId()) ids.push_back(static_cast<std::uint32_t>(id));
  return ids;
}

// Translates an id as windowList gives it out: our own windows go by window number, other clients'
// windows already by X id, so an id that matches none of ours passes through. One of ours that has
// no X window yields 0.
std::uint32_t X11ScreenCapture::xWindowOf(std::uint32_t id) const {
  if (windows_ != nullptr)
    for (auto* window : windows_->windows())
      if (window->windowNumber() == id) return static_cast<std::uint32_t>(window->internalWinId());
  return id;
}

// The server lists the root's children from bottom to top, hence the reversal at the end. A window
// may vanish at any moment during the walk, so each reply can be null.
std::vector<X11ScreenCapture::TopLevel> X11ScreenCapture::topLevels() const {
  std::vector<TopLevel> found;
  auto* connection = server_ ? server_->xcb() : nullptr;
  if (connection == nullptr) return found;
  const auto tree = own(xcb_query_tree_reply(connection, xcb_query_tree(connection, server_->root()), nullptr));
  if (!tree) return found;
  const xcb_atom_t wmState = atomNamed(connection, "WM_STATE");
  const xcb_atom_t netName = atomNamed(connection, "_NET_WM_NAME");
  const xcb_atom_t netPid = atomNamed(connection, "_NET_WM_PID");
  const xcb_atom_t utf8 = atomNamed(connection, "UTF8_STRING");
  const auto* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  struct Asked {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_query_tree_cookie_t tree;
    xcb_get_property_cookie_t state;
  };
  // All requests go out before the first reply is awaited, so this part costs about one round trip
  // however many windows there are. WM_STATE is asked for with length 0 because only its presence
  // matters.
  std::vector<Asked> asked;
  for (int i = 0; i < count; ++i)
    asked.push_back({xcb_get_window_attributes(connection, children[i]), xcb_get_geometry(connection, children[i]),
                     xcb_query_tree(connection, children[i]),
                     xcb_get_property(connection, 0, children[i], wmState, XCB_ATOM_ANY, 0, 0)});
  for (int i = 0; i < count; ++i) {
    const auto& question = asked[static_cast<std::size_t>(i)];
    // All four replies are fetched before any is judged: skipping the window earlier would leave
    // the rest waiting in the connection.
    const auto attributes = own(xcb_get_window_attributes_reply(connection, question.attributes, nullptr));
    const auto geometry = own(xcb_get_geometry_reply(connection, question.geometry, nullptr));
    const auto subtree = own(xcb_query_tree_reply(connection, question.tree, nullptr));
    const auto state = own(xcb_get_property_reply(connection, question.state, nullptr));
    // Drops windows destroyed since the tree was read, and input-only windows, which have no
    // pixels.
    if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) continue;
    TopLevel window;
    window.id = children[i];
    // X gives the position of the border's outer corner but a size without the border: a window
    // 100 wide with a border of 2 covers 104 pixels.
    window.pixels = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                          geometry->height + 2 * geometry->border_width);
    window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // The client window: the top-level itself without a window manager, else the framed child
    // that carries WM_STATE.
    std::uint32_t client = window.id;
    // Looks one level down and takes the first child with WM_STATE. If none has it, the top-level
    // itself stays the client.
    if ((!state || state->type == XCB_NONE) && subtree) {
      const auto* inner = xcb_query_tree_children(subtree.get());
      for (int j = 0; j < xcb_query_tree_children_length(subtree.get()); ++j) {
        const auto has = own(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, inner[j], wmState, XCB_ATOM_ANY, 0, 0), nullptr));
        if (has && has->type != XCB_NONE) {
          client = inner[j];
          break;
        }
      }
    }
    // The length counts 32-bit units, so at most 4096 bytes of title are read. A property of
    // another type than the one asked for comes back without a value, which leads to the WM_NAME
    // fallback.
    const auto name = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, client, netName, utf8, 0, 1024), nullptr));
    window.title = text(name.get());
    if (window.title.empty()) {
      const auto plain = own(xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, client, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 1024), nullptr));
      window.title = text(plain.get());
    }
    const auto wmClass = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    const auto classes = text(wmClass.get());
    // "instance\0class\0": the class names the application.
    if (const auto split = classes.find('\0'); split != std::string::npos)
      window.className = std::string(classes.c_str() + split + 1);
    const auto pid = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, client, netPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // Copied only when the property is exactly one 32-bit value; otherwise the pid keeps its
    // initial value.
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
      std::memcpy(&window.pid, xcb_get_property_value(pid.get()), 4);
    found.push_back(std::move(window));
  }
  // Replies waited for above may have queued events the socket will not tell again.
  server_->scheduleTakeIn();
  std::reverse(found.begin(), found.end());  // front to back
  return found;
}

// Our own windows come first, described by the window server; their X ids are then skipped among
// the top-levels so that they are not listed twice.
std::vector<WindowListEntry> X11ScreenCapture::windowList(bool onScreenOnly) const {
  auto list = windows_ != nullptr ? ownWindows(*windows_, onScreenOnly) : std::vector<WindowListEntry>();
  const auto ours = ownXWindows();
  for (const auto& window : topLevels()) {
    if (std::find(ours.begin(), ours.end(), window.id) != ours.end()) continue;
    if (onScreenOnly && !window.viewable) continue;
    list.push_back({window.id, window.pid, window.className, 0, rectOf(window.pixels), window.viewable, window.title,
                    std::nullopt});
  }
  return list;
}

ShareableContent X11ScreenCapture::shareableContent(bool onScreenOnly) const {
  return contentOf(displays(), windowList(onScreenOnly));
}

// Reads the displays afresh at each call, so a stream that asks again after a layout change gets
// the new rectangle. The reason is written only when nothing is returned.
std::optional<X11CaptureStream::Aim> X11ScreenCapture::aim(const CaptureContentFilter& filter,
                                                          const CaptureConfiguration& configuration,
                                                          std::string& why) const {
  const auto all = displays();
  const auto display = std::find_if(all.begin(), all.end(), [&](const Display& d) { return d.id == filter.display; });
  if (display == all.end()) {
    why = "The display is not available for capture";
    return std::nullopt;
  }
  X11CaptureStream::Aim aim;
  aim.pixels = display->pixels;
  if (configuration.sourceRect) {
    // Pixels per frame unit: a display 3840 pixels wide with a frame of 1920 gives 2, so a source
    // starting at 100.25 starts at pixel 200 of the display. The size is the configuration's,
    // already in pixels, and is cut at the display's edge: 1000 wide from pixel 3000 leaves 840.
    // The lower bound of 1 avoids dividing by zero.
    const double k = display->pixels.width() / std::max(1.0, display->frame.width());
    const auto& source = *configuration.sourceRect;
    aim.pixels = QRect(display->pixels.x() + static_cast<int>(std::floor(source.minX() * k)),
                       display->pixels.y() + static_cast<int>(std::floor(source.minY() * k)),
                       static_cast<int>(configuration.width), static_cast<int>(configuration.height))
                     .intersected(display->pixels);
  }
  if (aim.pixels.isEmpty()) {
    why = "The capture rectangle is outside the display";
    return std::nullopt;
  }
  if (filter.includedWindows) {
    // Set even when the list is empty: keeping no window is a different request from having no
    // such list.
    aim.included.emplace();
    for (const auto id : *filter.includedWindows) aim.included->push_back(xWindowOf(id));
  }
  for (const auto id : filter.excludedWindows) aim.excluded.push_back(xWindowOf(id));
  // Our windows that are never to be captured, where they are over the display (elsewhere they
  // would only make the stream compose what the screen shows anyway).
  if (windows_ != nullptr && !aim.included)
    for (auto* window : windows_->windows()) {
      const auto id = static_cast<std::uint32_t>(window->internalWinId());
      if (id == 0 || !window->isExcludedFromCapture() || !window->isOnScreen() ||
          !window->frame().intersects(display->frame))
        continue;
      // The filter may already have named this window.
      if (std::find(aim.excluded.begin(), aim.excluded.end(), id) == aim.excluded.end()) aim.excluded.push_back(id);
    }
  // Zeros come from our own windows that have no X window yet; there is nothing on the server to
  // leave out for them.
  std::erase(aim.excluded, 0u);
  return aim;
}

// The caller owns the stream. Only a raw pointer is kept here, and onGone must remove it before it
// dangles, since displaysChanged calls through it.
std::unique_ptr<CaptureStream> X11ScreenCapture::makeStream(const CaptureContentFilter& filter,
                                                            const CaptureConfiguration& configuration) {
  auto stream = std::make_unique<X11CaptureStream>(
      server_ ? server_->display() : std::string(), filter, configuration,
      [this, alive = std::weak_ptr<bool>(alive_)](const CaptureContentFilter& f, const CaptureConfiguration& c,
                                                  std::string& why) -> std::optional<X11CaptureStream::Aim> {
        if (!alive.lock()) {
          why = "Screen capture has ended";
          return std::nullopt;
        }
        return aim(f, c, why);
      });
  streams_.push_back(stream.get());
  stream->onGone = [this, alive = std::weak_ptr<bool>(alive_), raw = stream.get()] {
    if (alive.lock()) std::erase(streams_, raw);
  };
  return stream;
}

void X11ScreenCapture::displaysChanged() {
  // Walks a copy, so an onGone that runs during reaim can erase from streams_ without invalidating
  // the loop.
  for (auto* stream : std::vector<X11CaptureStream*>(streams_)) stream->reaim();
}

}  // namespace tarnivox
