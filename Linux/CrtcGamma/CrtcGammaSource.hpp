#pragma once
// Where a display server keeps its CRTCs' gamma ramps, as CrtcGammaTables reads and sets them: the
// outputs that drive a CRTC with ramps, each CRTC's ramps, and setting ramps. The X server's RandR
// is one (RandRGammaConnection), Mutter's display configuration on the session bus another
// (MutterCrtcGamma). Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Linux/CrtcGamma/GammaRamps.hpp"

namespace tarnivox {

class CrtcGammaSource {
 public:
  struct Output {
    std::string name;
    std::uint32_t crtc = 0;
    std::uint16_t gammaSize = 0;  // 0 when the server did not say
  };

  virtual ~CrtcGammaSource() = default;

  // The server as one key, the same for every connection to it; it names the saved ramps' file.
  virtual const std::string& serverKey() const = 0;
  // What kind of server the key names, for the log ("X server").
  virtual std::string_view serverKind() const = 0;
  virtual bool isBroken() const = 0;
  // The outputs that drive a CRTC, in the server's order.
  virtual const std::vector<Output>& outputs() = 0;
  // The CRTC's ramps now; nothing when it has none or does not exist.
  virtual std::optional<GammaRamps> gamma(std::uint32_t crtc) = 0;
  // 0 when the server took them (or they are on their way to it), otherwise the server's status
  // (negative when the connection broke).
  virtual int setGamma(std::uint32_t crtc, const GammaRamps& ramps) = 0;
};

}  // namespace tarnivox
