/*
 * Flattens the server's nested reply about Render formats into plain lists, which the two lookups
 * then search linearly without asking the server again. Zero stands for "no format" throughout.
 */
#include "Linux/Capture/RenderFormats.hpp"

#include <algorithm>

#include "Linux/Capture/XcbCaptureExtensions.hpp"
#include "Linux/RandR/XcbReply.hpp"

namespace tarnivox {

std::optional<RenderFormats> RenderFormats::read(xcb_connection_t* connection) {
  const auto& render = xcbRenderLibrary();
  if (!render) return std::nullopt;
  const auto reply = own(render->query_pict_formats_reply(connection, render->query_pict_formats(connection), nullptr));
  if (!reply) return std::nullopt;
  RenderFormats formats;
  // The reply nests visuals in depths in screens, and the iterators point into it, so `reply` must
  // outlive these loops.
  for (auto screens = render->query_pict_formats_screens_iterator(reply.get()); screens.rem > 0;
       render->pictscreen_next(&screens))
    for (auto depths = render->pictscreen_depths_iterator(screens.data); depths.rem > 0; render->pictdepth_next(&depths))
      for (auto visuals = render->pictdepth_visuals_iterator(depths.data); visuals.rem > 0;
           render->pictvisual_next(&visuals))
        formats.visuals.emplace_back(visuals.data->visual, visuals.data->format);
  const auto* info = render->query_pict_formats_formats(reply.get());
  const int count = render->query_pict_formats_formats_length(reply.get());
  for (int i = 0; i < count; ++i) {
    const auto& f = info[i];
    // The channel shifts and masks read below mean something only for direct formats, not for
    // indexed ones.
    if (f.type != XCB_RENDER_PICT_TYPE_DIRECT) continue;
    if (f.direct.alpha_mask != 0) formats.withAlpha.push_back(f.id);
    // Masks apply after the shift, so opaque red is 0xFFFF0000, which lies in little-endian memory
    // as 00 00 FF FF. The final test keeps the first match.
    if (f.depth == 32 && f.direct.alpha_shift == 24 && f.direct.alpha_mask == 0xff && f.direct.red_shift == 16 &&
        f.direct.red_mask == 0xff && f.direct.green_shift == 8 && f.direct.green_mask == 0xff &&
        f.direct.blue_shift == 0 && f.direct.blue_mask == 0xff && formats.argb32 == 0)
      formats.argb32 = f.id;
  }
  return formats;
}

// An unknown visual gives 0, which callers must check before making a picture.
std::uint32_t RenderFormats::formatOf(std::uint32_t visual) const {
  const auto found = std::find_if(visuals.begin(), visuals.end(), [&](const auto& entry) { return entry.first == visual; });
  return found != visuals.end() ? found->second : 0;
}

bool RenderFormats::hasAlpha(std::uint32_t format) const {
  return std::find(withAlpha.begin(), withAlpha.end(), format) != withAlpha.end();
}

}  // namespace tarnivox
