/*
 * Opens its own xcb connection to one display and asks the server anew on each query, waiting for
 * the reply, so no ramps are cached and a read shows what the server holds at that moment. The
 * root window found while connecting is where the output lookup starts. The CRTC id from that
 * lookup is then the key for reading the gamma size and for reading or writing ramps. Ramps can
 * also be computed without a server, to serve as test input.
 */
#pragma once
// The tests' own look at an X server's CRTCs through RandR, independent of the code under test:
// which CRTC an output drives, its gamma size and ramps, and setting ramps as another program
// would.

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Linux/CrtcGamma/GammaRamps.hpp"

namespace tarnivox::testing {

class RandRProbe {
 public:
  // xcb_connect returns an object even when it fails, so failure has to be asked for separately
  // and the destructor can disconnect in either case. After a failure root_ stays 0.
  explicit RandRProbe(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // A RandR client announces the version it speaks before its other requests. The reply is
    // waited for and freed without being looked at.
    free(xcb_randr_query_version_reply(connection_, xcb_randr_query_version(connection_, 1, 5), nullptr));
  }
  ~RandRProbe() { xcb_disconnect(connection_); }
  RandRProbe(const RandRProbe&) = delete;
  RandRProbe& operator=(const RandRProbe&) = delete;

  bool isConnected() const { return xcb_connection_has_error(connection_) == 0; }

  // The CRTC the output drives; 0 when it drives none or does not exist.
  std::uint32_t crtcOf(const std::string& name) {
    auto* resources = xcb_randr_get_screen_resources_current_reply(
        connection_, xcb_randr_get_screen_resources_current(connection_, root_), nullptr);
    if (!resources) return 0;
    std::uint32_t crtc = 0;
    const auto* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
    // The name list belongs to the reply, which is why `resources` is freed after the loop and not
    // earlier.
    for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(resources) && crtc == 0; ++i) {
      auto* info = xcb_randr_get_output_info_reply(
          connection_, xcb_randr_get_output_info(connection_, outputs[i], resources->config_timestamp), nullptr);
      if (!info) continue;
      // The name in the reply has no terminating null, so its length must be passed along.
      const std::string found(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                              static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info)));
      if (found == name) crtc = info->crtc;
      free(info);
    }
    free(resources);
    return crtc;
  }

  int gammaSize(std::uint32_t crtc) {
    auto* reply = xcb_randr_get_crtc_gamma_size_reply(connection_, xcb_randr_get_crtc_gamma_size(connection_, crtc),
                                                      nullptr);
    const int size = reply ? reply->size : 0;
    free(reply);
    return size;
  }

  std::optional<GammaRamps> gamma(std::uint32_t crtc) {
    auto* reply = xcb_randr_get_crtc_gamma_reply(connection_, xcb_randr_get_crtc_gamma(connection_, crtc), nullptr);
    if (!reply) return std::nullopt;
    // The accessors point into the reply, so the values are copied before it is freed.
    const auto channel = [](const std::uint16_t* values, int length) {
      return std::vector<std::uint16_t>(values, values + length);
    };
    GammaRamps ramps{channel(xcb_randr_get_crtc_gamma_red(reply), xcb_randr_get_crtc_gamma_red_length(reply)),
                     channel(xcb_randr_get_crtc_gamma_green(reply), xcb_randr_get_crtc_gamma_green_length(reply)),
                     channel(xcb_randr_get_crtc_gamma_blue(reply), xcb_randr_get_crtc_gamma_blue_length(reply))};
    free(reply);
    return ramps;
  }

  // The checked request waits for the server's verdict, so ramps read afterwards already include
  // this change. The length sent is that of the ramps, and all three channels must have it.
  bool setGamma(std::uint32_t crtc, const GammaRamps& ramps) {
    auto* error = xcb_request_check(
        connection_, xcb_randr_set_crtc_gamma_checked(connection_, crtc, static_cast<std::uint16_t>(ramps.size()),
                                                      ramps.red.data(), ramps.green.data(), ramps.blue.data()));
    free(error);
    return error == nullptr;
  }

  // Ramps of `size` entries along a curve per channel: value = (i/(size−1))^exponent × top.
  static GammaRamps curve(int size, double exponent, double top = 1.0) {
    GammaRamps ramps;
    for (auto* channel : {&ramps.red, &ramps.green, &ramps.blue}) channel->resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
      const double x = static_cast<double>(i) / (size - 1);
      const double v = std::pow(x, exponent) * top;
      const auto level = static_cast<std::uint16_t>(std::lround(v * 65535));
      ramps.red[static_cast<std::size_t>(i)] = level;
      ramps.green[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::lround(v * 0.9 * 65535));
      ramps.blue[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::lround(v * 0.8 * 65535));
    }
    return ramps;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

}  // namespace tarnivox::testing
