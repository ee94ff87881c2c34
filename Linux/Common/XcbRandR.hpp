/*
 * Names the RandR calls the program uses once, in a macro list, and makes from it the type
 * `XcbRandRFunctions`, through which callers reach them. The header of libxcb-randr gives the
 * types at compile time, while the functions come from the library found at run time.
 * `xcbRandRLibrary()` gives the shared library object, whose state can be asked first, and
 * `randr()` goes straight to the functions. A connection therefore has to look at the former
 * before any code behind it uses the latter.
 */
#pragma once
// The X server's RandR extension through libxcb-randr, opened with the first connection that asks
// for it (RandRConnection, RandRGammaConnection) rather than with the program: the built-in desk
// and a start without a window never load it.

#include <xcb/randr.h>

#include "Platform/Common/RuntimeLibrary.hpp"

// Each entry holds the prefix and the rest of a symbol's name apart: `xcb_randr_` and
// `get_crtc_info` make `xcb_randr_get_crtc_info`, which callers write as `randr().get_crtc_info`.
// A call to a function that is not listed does not compile, so a new one is added here first.
// Every line but the last must end in the backslash, and a `//` comment inside the list would
// swallow the entries after it. `id` is the odd one: libxcb-randr exports it as a data object, the
// extension's handle for `xcb_get_extension_data`, not as a function.
#define TARNIVOX_XCB_RANDR_FUNCTIONS(X)                      \
  X(xcb_randr_, get_crtc_gamma)                              \
  X(xcb_randr_, get_crtc_gamma_blue)                         \
  X(xcb_randr_, get_crtc_gamma_blue_length)                  \
  X(xcb_randr_, get_crtc_gamma_green)                        \
  X(xcb_randr_, get_crtc_gamma_green_length)                 \
  X(xcb_randr_, get_crtc_gamma_red)                          \
  X(xcb_randr_, get_crtc_gamma_red_length)                   \
  X(xcb_randr_, get_crtc_gamma_reply)                        \
  X(xcb_randr_, get_crtc_gamma_size)                         \
  X(xcb_randr_, get_crtc_gamma_size_reply)                   \
  X(xcb_randr_, get_crtc_info)                               \
  X(xcb_randr_, get_crtc_info_outputs)                       \
  X(xcb_randr_, get_crtc_info_outputs_length)                \
  X(xcb_randr_, get_crtc_info_possible)                      \
  X(xcb_randr_, get_crtc_info_possible_length)               \
  X(xcb_randr_, get_crtc_info_reply)                         \
  X(xcb_randr_, get_output_info)                             \
  X(xcb_randr_, get_output_info_crtcs)                       \
  X(xcb_randr_, get_output_info_crtcs_length)                \
  X(xcb_randr_, get_output_info_modes)                       \
  X(xcb_randr_, get_output_info_modes_length)                \
  X(xcb_randr_, get_output_info_name)                        \
  X(xcb_randr_, get_output_info_name_length)                 \
  X(xcb_randr_, get_output_info_reply)                       \
  X(xcb_randr_, get_output_primary)                          \
  X(xcb_randr_, get_output_primary_reply)                    \
  X(xcb_randr_, get_output_property)                         \
  X(xcb_randr_, get_output_property_data)                    \
  X(xcb_randr_, get_output_property_data_length)             \
  X(xcb_randr_, get_output_property_reply)                   \
  X(xcb_randr_, get_screen_resources_current)                \
  X(xcb_randr_, get_screen_resources_current_crtcs)          \
  X(xcb_randr_, get_screen_resources_current_crtcs_length)   \
  X(xcb_randr_, get_screen_resources_current_modes)          \
  X(xcb_randr_, get_screen_resources_current_modes_length)   \
  X(xcb_randr_, get_screen_resources_current_names)          \
  X(xcb_randr_, get_screen_resources_current_names_length)   \
  X(xcb_randr_, get_screen_resources_current_outputs)        \
  X(xcb_randr_, get_screen_resources_current_outputs_length) \
  X(xcb_randr_, get_screen_resources_current_reply)          \
  X(xcb_randr_, get_screen_size_range)                       \
  X(xcb_randr_, get_screen_size_range_reply)                 \
  X(xcb_randr_, id)                                          \
  X(xcb_randr_, query_version)                               \
  X(xcb_randr_, query_version_reply)                         \
  X(xcb_randr_, select_input)                                \
  X(xcb_randr_, set_crtc_config)                             \
  X(xcb_randr_, set_crtc_config_reply)                       \
  X(xcb_randr_, set_crtc_gamma_checked)                      \
  X(xcb_randr_, set_output_primary_checked)                  \
  X(xcb_randr_, set_screen_size_checked)

namespace tarnivox {

// The name carries the library's ABI number, as the file is called on machines without the
// development package. The plain `libxcb-randr.so` is usually there only for linking programs.
TARNIVOX_RUNTIME_FUNCTIONS(XcbRandRFunctions, "libxcb-randr.so.0", TARNIVOX_XCB_RANDR_FUNCTIONS);

// The library, opened on the first call; `error()` says why it is not there.
inline const RuntimeFunctions<XcbRandRFunctions>& xcbRandRLibrary() {
  return RuntimeFunctions<XcbRandRFunctions>::shared();
}
// Its functions, `randr().query_version(c, 1, 5)`: only behind a connection that found the library
// open.
inline const XcbRandRFunctions& randr() { return *xcbRandRLibrary(); }

}  // namespace tarnivox
