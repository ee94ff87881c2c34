#pragma once
// A rectangle of an X screen composed on the server from the top-level windows' own pictures,
// without some windows (our filter, picture-in-picture and studio windows must never be in their
// own input) or with only some (one application's windows). A root capture includes every window
// over the rectangle, whatever its input shape, so the picture is built instead: the desktop's
// background, then each kept top-level window's picture in stacking order, by XRender into one
// pixmap that the capture then fetches at once. Composite keeps each window's picture whole
// while other windows cover it: where a compositing manager runs the windows are redirected
// already; elsewhere the root's children are redirected automatically while the composer lives,
// which keeps the screen looking as before (the server copies each window to the screen itself)
// and ends with the connection.
//
// Each kept window has a DAMAGE object, so a change under a left-out window is seen although the
// screen does not show it; a window that is created, destroyed, mapped, moved or restacked
// composes the whole rectangle again. Used on the capture thread only, over its connection.

#include <QRect>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Linux/Capture/RenderFormats.hpp"

namespace tarnivox {

class X11WindowComposer {
 public:
  // `area`: the rectangle of the root window, in pixels. `damage`: DAMAGE and XFIXES are there.
  X11WindowComposer(xcb_connection_t* connection, const xcb_screen_t& screen, int screenNumber, QRect area,
                    std::vector<std::uint32_t> excluded, std::optional<std::vector<std::uint32_t>> included,
                    bool damage);
  ~X11WindowComposer();
  X11WindowComposer(const X11WindowComposer&) = delete;
  X11WindowComposer& operator=(const X11WindowComposer&) = delete;

  // Composite and Render are there and the pixmap was made.
  bool isUsable() const { return usable_; }
  // Whether the root's children were redirected here (no compositing manager runs).
  bool redirected() const { return redirected_; }
  // The pixmap the capture fetches from, the size of `area`.
  std::uint32_t pixmap() const { return pixmap_; }
  // Its Render picture, in the root's format.
  std::uint32_t picture() const { return picture_; }

  // One event of the connection: true when it was the composer's; the areas it changed (in the
  // rectangle's own coordinates) are added to `changed`. `takeDamage` empties a DAMAGE object
  // and gives its rectangles.
  bool handle(const xcb_generic_event_t& event, std::vector<QRect>& changed,
              const std::function<std::vector<QRect>(std::uint32_t)>& takeDamage);
  // Paints rows [top, bottom) of the pixmap afresh.
  void compose(const std::vector<std::pair<int, int>>& bands);
  // With only some windows kept: none of them is on screen any longer.
  bool keptWindowsGone() const { return included_.has_value() && keptGone_; }

 private:
  struct Window {
    std::uint32_t id = 0;
    QRect inside;  // root coordinates, without the border
    bool argb = false;
    std::uint32_t picture = 0;
    std::uint32_t damage = 0;
  };
  void refresh();
  void release();
  std::uint32_t topLevelOf(std::uint32_t window) const;

  xcb_connection_t* connection_;
  const xcb_screen_t& screen_;
  QRect area_;
  std::vector<std::uint32_t> excluded_;
  std::optional<std::vector<std::uint32_t>> included_;
  bool damage_;
  bool usable_ = false;
  bool redirected_ = false;
  bool stale_ = true;
  bool keptGone_ = false;
  std::uint32_t pixmap_ = 0;
  std::uint32_t picture_ = 0;
  std::uint32_t background_ = 0;  // the desktop's background pixmap's picture, when it has one
  RenderFormats formats_;
  std::vector<Window> windows_;  // bottom to top
  std::uint8_t damageEvent_ = 0;
};

}  // namespace tarnivox
