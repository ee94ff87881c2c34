/*
 * Lists, extension by extension, the xcb functions to be looked up at run time, and gives access
 * to each resulting table through an inline function. A list feeds TARNIVOX_RUNTIME_FUNCTIONS
 * together with a library name, and callers reach the entries by their short names, as in
 * render->free_picture. They test the accessor's result before the first call through it. A
 * function has to be in its list before it can be called this way.
 */
#pragma once
// The X extensions screen capture uses, each through its own library opened with the first
// capture stream rather than with the program: MIT-SHM (frames into shared memory), DAMAGE (what
// changed), XFIXES (regions and the cursor's picture), Composite (the windows' own pictures) and
// Render (composing them on the server).

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include "Platform/Common/RuntimeLibrary.hpp"

// Prefix and name are separate so that xcb_shm_detach can be called as detach. The id entry is the
// library's extension record rather than a function; xcb_get_extension_data takes it. The checked
// variants let the caller collect an error itself instead of finding it among the events.
#define TARNIVOX_XCB_SHM_FUNCTIONS(X) \
  X(xcb_shm_, id)                     \
  X(xcb_shm_, attach_checked)         \
  X(xcb_shm_, create_pixmap_checked)  \
  X(xcb_shm_, detach)                 \
  X(xcb_shm_, get_image)              \
  X(xcb_shm_, get_image_reply)        \
  X(xcb_shm_, query_version)          \
  X(xcb_shm_, query_version_reply)

// subtract empties a damage object, which is what lets one created with the non-empty level report
// again.
#define TARNIVOX_XCB_DAMAGE_FUNCTIONS(X) \
  X(xcb_damage_, id)                     \
  X(xcb_damage_, create)                 \
  X(xcb_damage_, destroy)                \
  X(xcb_damage_, query_version)          \
  X(xcb_damage_, query_version_reply)    \
  X(xcb_damage_, subtract)

// Regions carry the rectangles of a damage object to the client. The rectangles and cursor pixels
// lie inside their replies, so a reply must be kept until they are read.
#define TARNIVOX_XCB_XFIXES_FUNCTIONS(X)             \
  X(xcb_xfixes_, id)                                 \
  X(xcb_xfixes_, create_region)                      \
  X(xcb_xfixes_, destroy_region)                     \
  X(xcb_xfixes_, fetch_region)                       \
  X(xcb_xfixes_, fetch_region_rectangles)            \
  X(xcb_xfixes_, fetch_region_rectangles_length)     \
  X(xcb_xfixes_, fetch_region_reply)                 \
  X(xcb_xfixes_, get_cursor_image)                   \
  X(xcb_xfixes_, get_cursor_image_cursor_image)      \
  X(xcb_xfixes_, get_cursor_image_reply)             \
  X(xcb_xfixes_, query_version)                      \
  X(xcb_xfixes_, query_version_reply)

#define TARNIVOX_XCB_COMPOSITE_FUNCTIONS(X) \
  X(xcb_composite_, id)                     \
  X(xcb_composite_, query_version)          \
  X(xcb_composite_, query_version_reply)    \
  X(xcb_composite_, redirect_subwindows)    \
  X(xcb_composite_, unredirect_subwindows)

// The composite entry is Render's drawing request and has nothing to do with the Composite
// extension above. The iterator and next entries walk the formats reply from screens to depths to
// visuals.
#define TARNIVOX_XCB_RENDER_FUNCTIONS(X)            \
  X(xcb_render_, id)                                \
  X(xcb_render_, composite)                         \
  X(xcb_render_, composite_checked)                 \
  X(xcb_render_, create_picture)                    \
  X(xcb_render_, fill_rectangles)                   \
  X(xcb_render_, free_picture)                      \
  X(xcb_render_, pictdepth_next)                    \
  X(xcb_render_, pictdepth_visuals_iterator)        \
  X(xcb_render_, pictscreen_depths_iterator)        \
  X(xcb_render_, pictscreen_next)                   \
  X(xcb_render_, pictvisual_next)                   \
  X(xcb_render_, query_pict_formats)                \
  X(xcb_render_, query_pict_formats_formats)        \
  X(xcb_render_, query_pict_formats_formats_length) \
  X(xcb_render_, query_pict_formats_reply)          \
  X(xcb_render_, query_pict_formats_screens_iterator)

namespace tarnivox {

// The names carry the .so.0 suffix because the plain .so link usually comes only with development
// packages.
TARNIVOX_RUNTIME_FUNCTIONS(XcbShmFunctions, "libxcb-shm.so.0", TARNIVOX_XCB_SHM_FUNCTIONS);
TARNIVOX_RUNTIME_FUNCTIONS(XcbDamageFunctions, "libxcb-damage.so.0", TARNIVOX_XCB_DAMAGE_FUNCTIONS);
TARNIVOX_RUNTIME_FUNCTIONS(XcbXFixesFunctions, "libxcb-xfixes.so.0", TARNIVOX_XCB_XFIXES_FUNCTIONS);
TARNIVOX_RUNTIME_FUNCTIONS(XcbCompositeFunctions, "libxcb-composite.so.0", TARNIVOX_XCB_COMPOSITE_FUNCTIONS);
TARNIVOX_RUNTIME_FUNCTIONS(XcbRenderFunctions, "libxcb-render.so.0", TARNIVOX_XCB_RENDER_FUNCTIONS);

// The libraries, opened by the first call of each (absent: the extension is not used).
inline const RuntimeFunctions<XcbShmFunctions>& xcbShmLibrary() { return RuntimeFunctions<XcbShmFunctions>::shared(); }
inline const RuntimeFunctions<XcbDamageFunctions>& xcbDamageLibrary() {
  return RuntimeFunctions<XcbDamageFunctions>::shared();
}
inline const RuntimeFunctions<XcbXFixesFunctions>& xcbXFixesLibrary() {
  return RuntimeFunctions<XcbXFixesFunctions>::shared();
}
// An opened library says nothing about the server, so the composer also checks that the extension
// is present there.
inline const RuntimeFunctions<XcbCompositeFunctions>& xcbCompositeLibrary() {
  return RuntimeFunctions<XcbCompositeFunctions>::shared();
}
inline const RuntimeFunctions<XcbRenderFunctions>& xcbRenderLibrary() {
  return RuntimeFunctions<XcbRenderFunctions>::shared();
}

}  // namespace tarnivox
