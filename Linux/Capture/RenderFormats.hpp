#pragma once
// The server's Render picture formats that capture needs: the format of each visual (a window's
// or the root's pictures are made in it) and the 32-bit format with alpha whose pixels lie in
// memory as our frames do (blue, green, red, alpha bytes), into which the server writes opaque
// pixels when it copies a picture without alpha.

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarnivox {

struct RenderFormats {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> visuals;  // visual → format
  std::uint32_t argb32 = 0;                                       // 0: the server has none
  std::vector<std::uint32_t> withAlpha;                           // formats with an alpha channel

  // One round trip; nothing when the server refuses. Render must be on the server.
  static std::optional<RenderFormats> read(xcb_connection_t* connection);
  std::uint32_t formatOf(std::uint32_t visual) const;
  bool hasAlpha(std::uint32_t format) const;
};

}  // namespace tarnivox
