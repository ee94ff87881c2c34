#pragma once
// An output's "EDID" property set from outside, as a driver sets it when a monitor is plugged:
// for tests on an X server of their own (the dummy driver's outputs have none). Header only.

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tarnivox::testing {

// Sets (or with no bytes, deletes) an output's "EDID" property through a connection of the
// test's own, as a driver does when a monitor is plugged.
inline bool setEDID(const std::string& display, const std::string& outputName, const std::vector<std::uint8_t>& bytes,
             std::uint8_t format = 8) {
  auto* c = xcb_connect(display.c_str(), nullptr);
  bool done = false;
  if (!xcb_connection_has_error(c)) {
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 4, "EDID"), nullptr);
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* resources =
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr);
    if (atom && resources) {
      const auto* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
      for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(resources); ++i) {
        auto* info = xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, outputs[i], 0), nullptr);
        if (!info) continue;
        const std::string name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                               static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info)));
        std::free(info);
        if (name != outputName) continue;
        auto* error = xcb_request_check(
            c, bytes.empty() ? xcb_randr_delete_output_property_checked(c, outputs[i], atom->atom)
                             : xcb_randr_change_output_property_checked(
                                   c, outputs[i], atom->atom, XCB_ATOM_INTEGER, format, XCB_PROP_MODE_REPLACE,
                                   static_cast<std::uint32_t>(bytes.size() * 8 / format), bytes.data()));
        done = error == nullptr;
        std::free(error);
      }
    }
    std::free(atom);
    std::free(resources);
  }
  xcb_disconnect(c);
  return done;
}

}  // namespace tarnivox::testing
