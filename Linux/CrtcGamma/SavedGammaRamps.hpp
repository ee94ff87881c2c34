#pragma once
// The original ramps of the CRTCs whose tables this run changed, kept in the runtime folder so
// that a run that ended without restoring them (a crash, a kill) is undone by the next start.
// One file per server (an X display, or a GNOME session as "mutter:<Wayland display>"):
//
//   {"display": ":1", "crtcs": [{"crtc": 63, "output": "DUMMY1",
//                                "red": [0, 257, …], "green": […], "blue": […],
//                                "set": {"red": […], "green": […], "blue": […]},
//                                "previous": {"red": […], "green": […], "blue": […]}}]}
//
// "set" is what this run set on the CRTC last, written before the ramps go to the server;
// "previous", when present, is what it had set before, which the CRTC shows until the newer ramps
// arrive. A CRTC that shows neither (another program's ramps, a new server on the same display)
// is no longer ours to restore. Files of earlier versions lack both.
//
// The file comes from disk and may have been damaged or replaced: `parse` takes any bytes and
// either gives ramps that are safe to put back (every table 2...maximumSize entries of 0...65535,
// the three of a CRTC equally long, at most maximumCrtcs CRTCs, each named once) or throws
// DecodingError saying what is wrong.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Linux/CrtcGamma/GammaRamps.hpp"

namespace tarnivox {

struct SavedGammaRamps {
  static constexpr std::size_t maximumSize = 16384;
  static constexpr std::size_t maximumCrtcs = 64;
  // Room for every CRTC at the largest size, written as above.
  static constexpr std::size_t maximumFileBytes = 8 * 1024 * 1024;

  struct Crtc {
    std::uint32_t crtc = 0;
    std::string output;
    GammaRamps original;
    std::optional<GammaRamps> set;       // as long as `original` when present
    std::optional<GammaRamps> previous;  // likewise
    friend bool operator==(const Crtc&, const Crtc&) = default;
  };

  std::string display;
  std::vector<Crtc> crtcs;

  std::string text() const;
  static SavedGammaRamps parse(std::string_view text);

  friend bool operator==(const SavedGammaRamps&, const SavedGammaRamps&) = default;
};

}  // namespace tarnivox
