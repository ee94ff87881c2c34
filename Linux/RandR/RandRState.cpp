/*
 * Reads the whole RandR configuration of the root window into plain values that no longer depend
 * on any XCB reply. The reading goes in two waves, first the screen-wide requests, then one batch
 * for the outputs and CRTCs the first wave named; in each wave the requests are sent before the
 * first reply is awaited. The rest are helpers on the result: lookups by ID, the refresh rate, and
 * the conversion between degrees and rotation bits.
 */
#include "Linux/RandR/RandRState.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "Linux/Common/XcbRandR.hpp"
#include "Linux/RandR/RandRConnection.hpp"
#include "Linux/RandR/XcbReply.hpp"

namespace tarnivox {

namespace {

// The EDID's base block is all that names a monitor: 32 units of four bytes.
constexpr std::uint32_t edidLongs = 32;

template <class T>
std::vector<T> copied(const T* data, int length) {
  // The arrays XCB hands out lie inside the reply's own memory, which is freed with the reply, so
  // they are copied before it goes. A null pointer or a length of zero or less gives an empty
  // vector.
  if (!data || length <= 0) return {};
  return std::vector<T>(data, data + length);
}

}  // namespace

// Divides the dot clock by the dots in one pass over the screen. 148,500,000 Hz with totals of
// 2200 by 1125 gives 60. An interlaced mode counts half the lines, so 74,250,000 Hz with the same
// totals also gives 60, the rate of its fields. The line count is a double because half of 1125 is
// 562.5.
double RandRMode::refreshRate() const {
  if (dotClock == 0 || hTotal == 0 || vTotal == 0) return 0;
  double lines = vTotal;
  if (flags & doubleScanFlag) lines *= 2;
  if (flags & interlaceFlag) lines /= 2;
  return dotClock / (double(hTotal) * lines);
}

// Reflection bits are masked off first, so 0x12 (rotate90 plus 0x10) still reads as 90. A value
// with no angle bit, or with several, falls to the default.
std::int64_t RandRRotation::degrees(std::uint16_t rotation) {
  switch (rotation & rotations) {
    case rotate90:
      return 90;
    case rotate180:
      return 180;
    case rotate270:
      return 270;
    default:
      return 0;
  }
}

// Angles are matched exactly and not wrapped: 360 and -90 give nothing, so a caller has to
// normalise them first.
std::optional<std::uint16_t> RandRRotation::bit(std::int64_t degrees) {
  switch (degrees) {
    case 0:
      return rotate0;
    case 90:
      return rotate90;
    case 180:
      return rotate180;
    case 270:
      return rotate270;
    default:
      return std::nullopt;
  }
}

bool RandROutput::offers(std::uint32_t mode) const {
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

std::optional<RandRState> RandRState::read(RandRConnection& connection) {
  auto* c = connection.xcb();
  if (!connection.isAlive()) return std::nullopt;
  const auto edidAtom = connection.atom("EDID");
  // All four requests go out before the first reply is awaited, so together they cost one round
  // trip. Waiting after each would cost four.
  const auto resourcesCookie = randr().get_screen_resources_current(c, connection.root());
  const auto primaryCookie = randr().get_output_primary(c, connection.root());
  const auto geometryCookie = xcb_get_geometry(c, connection.root());
  const auto rangeCookie = randr().get_screen_size_range(c, connection.root());
  XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
      randr().get_screen_resources_current_reply(c, resourcesCookie, nullptr));
  XcbReply<xcb_randr_get_output_primary_reply_t> primary(randr().get_output_primary_reply(c, primaryCookie, nullptr));
  XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
  XcbReply<xcb_randr_get_screen_size_range_reply_t> range(randr().get_screen_size_range_reply(c, rangeCookie, nullptr));
  // Only the screen resources are indispensable. The check comes after all four replies were
  // collected, so none is left waiting in XCB's queue when this returns early.
  if (!resources) {
    connection.scheduleDispatch();
    return std::nullopt;
  }

  RandRState state;
  state.configTimestamp = resources->config_timestamp;
  // The remaining three replies are optional: without one, its fields keep their defaults, such as
  // no primary output, a screen size of 0 by 0, or a minimum size of 1 by 1.
  if (primary) state.primary = primary->output;
  if (geometry) {
    state.width = geometry->width;
    state.height = geometry->height;
  }
  if (range) {
    state.minWidth = range->min_width;
    state.minHeight = range->min_height;
    state.maxWidth = range->max_width;
    state.maxHeight = range->max_height;
  }

  // Modes: their names follow one another in one block of text.
  const auto* modeInfos = randr().get_screen_resources_current_modes(resources.get());
  const int modeCount = randr().get_screen_resources_current_modes_length(resources.get());
  const auto* names = reinterpret_cast<const char*>(randr().get_screen_resources_current_names(resources.get()));
  const int namesLength = randr().get_screen_resources_current_names_length(resources.get());
  int nameOffset = 0;
  for (int i = 0; i < modeCount; ++i) {
    const auto& info = modeInfos[i];
    RandRMode mode{info.id, {}, info.width, info.height, info.dot_clock, info.htotal, info.vtotal, info.mode_flags};
    // The names carry no terminators, so each is cut out by its length and the offset moves on by
    // as much. With lengths 9 and 8 the second name starts at 9. The length is capped by what is
    // left of the block: were it only 12 bytes long, the second name would get 3, and later ones
    // none.
    const int length = std::min<int>(info.name_len, std::max(0, namesLength - nameOffset));
    if (names && length > 0) mode.name.assign(names + nameOffset, static_cast<std::size_t>(length));
    nameOffset += length;
    state.modes.emplace(info.id, std::move(mode));
  }

  const auto outputIds = copied(randr().get_screen_resources_current_outputs(resources.get()),
                                randr().get_screen_resources_current_outputs_length(resources.get()));
  const auto crtcIds = copied(randr().get_screen_resources_current_crtcs(resources.get()),
                              randr().get_screen_resources_current_crtcs_length(resources.get()));
  // The cookies stand in the same order as the IDs, so index i below pairs each reply with its
  // output or CRTC. edidCookies stays empty when there is no EDID atom, and is then never indexed.
  std::vector<xcb_randr_get_output_info_cookie_t> outputCookies;
  std::vector<xcb_randr_get_output_property_cookie_t> edidCookies;
  std::vector<xcb_randr_get_crtc_info_cookie_t> crtcCookies;
  for (const auto output : outputIds) {
    outputCookies.push_back(randr().get_output_info(c, output, state.configTimestamp));
    if (edidAtom)
      edidCookies.push_back(
          randr().get_output_property(c, output, edidAtom, XCB_ATOM_ANY, 0, edidLongs, /*delete=*/0, /*pending=*/0));
  }
  for (const auto crtc : crtcIds) crtcCookies.push_back(randr().get_crtc_info(c, crtc, state.configTimestamp));

  for (std::size_t i = 0; i < outputIds.size(); ++i) {
    XcbReply<xcb_randr_get_output_info_reply_t> info(randr().get_output_info_reply(c, outputCookies[i], nullptr));
    // The EDID reply is collected before the output's own reply is tested, so that skipping a
    // vanished output does not leave it unclaimed in XCB's queue.
    XcbReply<xcb_randr_get_output_property_reply_t> edid(
        edidAtom ? randr().get_output_property_reply(c, edidCookies[i], nullptr) : nullptr);
    if (!info) continue;  // gone since the resources were read
    RandROutput output;
    output.id = outputIds[i];
    const auto* name = reinterpret_cast<const char*>(randr().get_output_info_name(info.get()));
    const int nameLength = randr().get_output_info_name_length(info.get());
    if (name && nameLength > 0) output.name.assign(name, static_cast<std::size_t>(nameLength));
    output.connection = info->connection;
    output.crtc = info->crtc;
    output.mmWidth = info->mm_width;
    output.mmHeight = info->mm_height;
    output.modes = copied(randr().get_output_info_modes(info.get()), randr().get_output_info_modes_length(info.get()));
    // Capped at the number of modes copied, so the first preferredCount entries of modes exist
    // even if the server names a larger count.
    output.preferredCount =
        std::min<std::uint16_t>(info->num_preferred, static_cast<std::uint16_t>(output.modes.size()));
    output.crtcs = copied(randr().get_output_info_crtcs(info.get()), randr().get_output_info_crtcs_length(info.get()));
    // Only bytes as the property holds an EDID: eight-bit integers.
    if (edid && edid->format == 8 && edid->type == XCB_ATOM_INTEGER) {
      // At most 32 * 4 = 128 bytes are kept, which is also all the request asked for.
      const int length = std::min<int>(randr().get_output_property_data_length(edid.get()), int(edidLongs * 4));
      output.edid = copied(randr().get_output_property_data(edid.get()), length);
    }
    state.outputs.push_back(std::move(output));
  }
  for (std::size_t i = 0; i < crtcIds.size(); ++i) {
    XcbReply<xcb_randr_get_crtc_info_reply_t> info(randr().get_crtc_info_reply(c, crtcCookies[i], nullptr));
    if (!info) continue;
    RandRCrtc crtc;
    crtc.id = crtcIds[i];
    crtc.x = info->x;
    crtc.y = info->y;
    crtc.width = info->width;
    crtc.height = info->height;
    crtc.mode = info->mode;
    crtc.rotation = info->rotation;
    crtc.rotations = info->rotations;
    crtc.outputs = copied(randr().get_crtc_info_outputs(info.get()), randr().get_crtc_info_outputs_length(info.get()));
    crtc.possible =
        copied(randr().get_crtc_info_possible(info.get()), randr().get_crtc_info_possible_length(info.get()));
    state.crtcs.push_back(std::move(crtc));
  }
  // Waiting for replies can make XCB move events from the socket into its own queue, where
  // watching the socket no longer shows them. A dispatch is therefore scheduled on both ways out
  // that follow the waiting.
  connection.scheduleDispatch();
  return state;
}

// The pointers from these three lookups point into this state's own containers: they end with the
// state, and adding or removing entries may invalidate them. An unknown ID gives null.
const RandROutput* RandRState::output(std::uint32_t id) const {
  const auto found = std::find_if(outputs.begin(), outputs.end(), [id](const RandROutput& o) { return o.id == id; });
  return found == outputs.end() ? nullptr : &*found;
}

const RandRCrtc* RandRState::crtc(std::uint32_t id) const {
  const auto found = std::find_if(crtcs.begin(), crtcs.end(), [id](const RandRCrtc& c) { return c.id == id; });
  return found == crtcs.end() ? nullptr : &*found;
}

const RandRMode* RandRState::mode(std::uint32_t id) const {
  const auto found = modes.find(id);
  return found == modes.end() ? nullptr : &found->second;
}

}  // namespace tarnivox
