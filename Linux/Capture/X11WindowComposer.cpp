/*
 * Paints a pixmap on the X server from separate window pictures, in two stages. The constructor
 * checks the extensions, makes the target and asks for the root's substructure events; refresh()
 * later lists the root's children and gives each one that is drawn a picture and, if asked, a
 * DAMAGE object. handle() turns events into changed areas and marks the list stale, and compose()
 * rebuilds a stale list before it paints. Events therefore go through handle() first, or compose()
 * paints from the old list.
 */
#include "Linux/Capture/X11WindowComposer.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Linux/Capture/XcbCaptureExtensions.hpp"
#include "Linux/RandR/XcbReply.hpp"
#include "Linux/Windowing/CompositingManager.hpp"

namespace tarnivox {

namespace {

// The client library may be installed while the server lacks the extension, so the server's own
// answer counts. xcb caches it for the connection.
bool present(xcb_connection_t* connection, xcb_extension_t* id) {
  const auto* data = xcb_get_extension_data(connection, id);
  return data != nullptr && data->present != 0;
}

// The 1 means only if it exists: a name no client has interned gives XCB_NONE instead of a new
// atom.
std::uint32_t atom(xcb_connection_t* connection, const std::string& name) {
  const auto reply = own(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Every early return comes before the first change on the server, so usable_ alone tells the
// destructor whether there is anything to undo.
X11WindowComposer::X11WindowComposer(xcb_connection_t* connection, const xcb_screen_t& screen, int screenNumber,
                                     QRect area, std::vector<std::uint32_t> excluded,
                                     std::optional<std::vector<std::uint32_t>> included, bool damage)
    : connection_(connection), screen_(screen), area_(area), excluded_(std::move(excluded)),
      included_(std::move(included)), damage_(damage) {
  const auto& composite = xcbCompositeLibrary();
  const auto& render = xcbRenderLibrary();
  if (!composite || !render || !present(connection, composite->id) || !present(connection, render->id)) return;
  // Composite expects a client to state its version before other requests; the reply also proves
  // that the server answers.
  const auto compositeVersion =
      own(composite->query_version_reply(connection, composite->query_version(connection, 0, 4), nullptr));
  auto formats = RenderFormats::read(connection);
  if (!compositeVersion || !formats) return;
  formats_ = std::move(*formats);
  const std::uint32_t rootFormat = formats_.formatOf(screen.root_visual);
  // A pixmap without width or height is an error in X, and the target's picture needs the root
  // visual's format.
  if (rootFormat == 0 || area.isEmpty()) return;
  // Windows are kept whole off screen: by the compositing manager where one runs, else by us.
  if (!CompositingManager::isRunning(connection, screenNumber)) {
    composite->redirect_subwindows(connection, screen.root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    redirected_ = true;
  }
  // Selected before refresh() first asks for the tree, so a window that appears in between is
  // either in that list or announced by an event.
  const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen.root, XCB_CW_EVENT_MASK, &events);
  pixmap_ = xcb_generate_id(connection);
  xcb_create_pixmap(connection, screen.root_depth, pixmap_, screen.root, static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()));
  picture_ = xcb_generate_id(connection);
  render->create_picture(connection, picture_, pixmap_, rootFormat, 0, nullptr);
  // The desktop's background, where the session set one as a pixmap on the root.
  if (!included_) {
    // With only some windows kept there is no desktop behind them: background_ stays 0 and the
    // black fill of compose() shows.
    const std::uint32_t property = atom(connection, "_XROOTPMAP_ID");
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen.root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    // A property of another type comes back without a value, so these checks leave exactly one
    // 32-bit id to copy.
    if (property != XCB_NONE && reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4) {
      std::uint32_t background = 0;
      std::memcpy(&background, xcb_get_property_value(reply.get()), 4);
      if (background != XCB_NONE) {
        background_ = xcb_generate_id(connection);
        render->create_picture(connection, background_, background, rootFormat, 0, nullptr);
      }
    }
  }
  // Extension events are numbered from a base the server assigns at run time, so it is read here
  // for handle().
  if (damage_) damageEvent_ = xcb_get_extension_data(connection, xcbDamageLibrary()->id)->first_event;
  usable_ = true;
}

X11WindowComposer::~X11WindowComposer() {
  release();
  if (!usable_) return;
  const auto& render = xcbRenderLibrary();
  if (background_ != 0) render->free_picture(connection_, background_);
  render->free_picture(connection_, picture_);
  xcb_free_pixmap(connection_, pixmap_);
  const std::uint32_t none = 0;
  xcb_change_window_attributes(connection_, screen_.root, XCB_CW_EVENT_MASK, &none);
  if (redirected_)
    xcbCompositeLibrary()->unredirect_subwindows(connection_, screen_.root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  // xcb only buffers requests; without the flush the clean-up could stay unsent while the
  // connection lives on.
  xcb_flush(connection_);
}

// Climbs parent by parent until the next one is the root. For a client C inside a frame F under
// the root, C's parent is F and F's parent is the root, so F is returned. A window that is gone
// gives XCB_NONE, which matches no child; the 32 steps bound the round trips.
std::uint32_t X11WindowComposer::topLevelOf(std::uint32_t window) const {
  for (int depth = 0; depth < 32 && window != XCB_NONE; ++depth) {
    const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) return XCB_NONE;
    if (tree->parent == screen_.root || tree->parent == XCB_NONE) return window;
    window = tree->parent;
  }
  return XCB_NONE;
}

void X11WindowComposer::release() {
  for (const auto& window : windows_) {
    if (window.picture != 0) xcbRenderLibrary()->free_picture(connection_, window.picture);
    if (window.damage != 0) xcbDamageLibrary()->destroy(connection_, window.damage);
  }
  windows_.clear();
}

void X11WindowComposer::refresh() {
  stale_ = false;
  release();
  // Given windows may be clients a window manager framed since: their top-level windows count.
  std::vector<std::uint32_t> leftOut, kept;
  for (const auto id : excluded_) leftOut.push_back(topLevelOf(id));
  if (included_)
    for (const auto id : *included_) kept.push_back(topLevelOf(id));
  const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_.root), nullptr));
  if (!tree) return;
  const auto* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // All requests go out before the first reply is awaited: 50 windows cost about one round trip
  // instead of 100.
  std::vector<xcb_get_window_attributes_cookie_t> attributes;
  std::vector<xcb_get_geometry_cookie_t> geometries;
  for (int i = 0; i < count; ++i) {
    attributes.push_back(xcb_get_window_attributes(connection_, children[i]));
    geometries.push_back(xcb_get_geometry(connection_, children[i]));
  }
  keptGone_ = true;
  // A picture leaves out the areas of child windows by default, which would lose a client drawn
  // inside its frame.
  const std::uint32_t inferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
  for (int i = 0; i < count; ++i) {
    const auto attribute = own(xcb_get_window_attributes_reply(connection_, attributes[static_cast<std::size_t>(i)], nullptr));
    const auto geometry = own(xcb_get_geometry_reply(connection_, geometries[static_cast<std::size_t>(i)], nullptr));
    const std::uint32_t id = children[i];
    // A window destroyed since the tree was read has no replies, and an input-only one has no
    // pixels. Both replies are taken before this test, so none is left waiting in xcb.
    if (!attribute || !geometry || attribute->map_state != XCB_MAP_STATE_VIEWABLE ||
        attribute->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
      continue;
    if (contains(leftOut, id) || (included_ && !contains(kept, id))) continue;
    // Set before the tests of area and format: a kept window that is viewable but outside the
    // rectangle still counts as being there.
    keptGone_ = false;
    Window window;
    window.id = id;
    // X gives the outer corner of the border but the size without it: x 100 with border 2 and
    // width 300 covers 102 to 401.
    window.inside = QRect(geometry->x + geometry->border_width, geometry->y + geometry->border_width, geometry->width,
                          geometry->height);
    window.argb = geometry->depth == 32;
    if (!window.inside.intersects(area_)) continue;
    const std::uint32_t format = formats_.formatOf(attribute->visual);
    if (format == 0) continue;
    window.picture = xcb_generate_id(connection_);
    xcbRenderLibrary()->create_picture(connection_, window.picture, id, format, XCB_RENDER_CP_SUBWINDOW_MODE,
                                       &inferiors);
    if (damage_) {
      window.damage = xcb_generate_id(connection_);
      // This level reports only when the object goes from empty to not empty, so handle() must
      // have it emptied through takeDamage or no further notice comes.
      xcbDamageLibrary()->create(connection_, window.damage, id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }
    // The tree lists children bottom to top, and compose() relies on that order to let upper
    // windows cover lower ones.
    windows_.push_back(window);
  }
}

bool X11WindowComposer::handle(const xcb_generic_event_t& event, std::vector<QRect>& changed,
                               const std::function<std::vector<QRect>(std::uint32_t)>& takeDamage) {
  // The top bit only marks events sent by another client.
  const std::uint8_t type = event.response_type & 0x7f;
  if (damage_ && type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
    const auto& notify = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    const auto window = std::find_if(windows_.begin(), windows_.end(),
                                     [&](const Window& w) { return w.damage == notify.damage; });
    // A notice may still be queued for an object that release() has destroyed; the event that made
    // the list stale has already reported the whole rectangle.
    if (window == windows_.end()) return false;
    // Damage is relative to the window's inside. With the window at x 150 and the area at x 100,
    // damage at 10 becomes 60; with the window at 50 it becomes -40, as nothing is clipped here.
    for (const auto& area : takeDamage(window->damage))
      changed.push_back(area.translated(window->inside.topLeft() - area_.topLeft()));
    return true;
  }
  switch (type) {
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
      // The list is not edited in place: ten such events before the next compose() cost one
      // refresh.
      stale_ = true;
      changed.emplace_back(0, 0, area_.width(), area_.height());
      return true;
    default:
      return false;
  }
}

// Nothing is awaited here. The server carries out one connection's requests in order, so a fetch
// sent afterwards sees the finished rows.
void X11WindowComposer::compose(const std::vector<std::pair<int, int>>& bands) {
  if (!usable_) return;
  if (stale_) refresh();
  const auto& render = xcbRenderLibrary();
  for (const auto& [top, bottom] : bands) {
    const QRect band(0, top, area_.width(), bottom - top);
    const xcb_rectangle_t fill{0, static_cast<std::int16_t>(top), static_cast<std::uint16_t>(band.width()),
                               static_cast<std::uint16_t>(band.height())};
    // Opaque black first, or translucent windows would blend with what the last pass left in these
    // rows.
    render->fill_rectangles(connection_, XCB_RENDER_PICT_OP_SRC, picture_, {0, 0, 0, 0xffff}, 1, &fill);
    const QRect rootBand = band.translated(area_.topLeft());
    if (background_ != 0)
      render->composite(connection_, XCB_RENDER_PICT_OP_SRC, background_, XCB_NONE, picture_,
                        static_cast<std::int16_t>(rootBand.x()), static_cast<std::int16_t>(rootBand.y()), 0, 0, 0,
                        static_cast<std::int16_t>(top), static_cast<std::uint16_t>(band.width()),
                        static_cast<std::uint16_t>(band.height()));
    for (const auto& window : windows_) {
      const QRect part = window.inside.intersected(rootBand);
      if (part.isEmpty()) continue;
      // Source offsets count from the window's inside, target offsets from the area. With the area
      // at x 100, a window at 150 is read from 0 and drawn at 50; one at 50 is read from 50 and
      // drawn at 0. Only 32-bit windows are blended, the others overwrite.
      render->composite(connection_, window.argb ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC, window.picture,
                        XCB_NONE, picture_, static_cast<std::int16_t>(part.x() - window.inside.x()),
                        static_cast<std::int16_t>(part.y() - window.inside.y()), 0, 0,
                        static_cast<std::int16_t>(part.x() - area_.x()), static_cast<std::int16_t>(part.y() - area_.y()),
                        static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height()));
    }
  }
}

}  // namespace tarnivox
