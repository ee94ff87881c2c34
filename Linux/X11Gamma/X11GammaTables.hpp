#pragma once
// The gamma dimming service's tables on an X server: CrtcGammaTables over the CRTCs' ramps through
// RandR (RandRGammaConnection), a display's table going to the CRTC of its RandR output, with the
// originals saved and restored as CrtcGammaTables says. Main thread only.

#include <filesystem>
#include <memory>

#include "Linux/CrtcGamma/CrtcGammaTables.hpp"
#include "Linux/X11Gamma/RandRGammaConnection.hpp"

namespace tarnivox {

class X11GammaTables : public CrtcGammaTables {
 public:
  // `outputOf` gives a display's RandR output name ("DP-1").
  X11GammaTables(std::unique_ptr<RandRGammaConnection> connection, std::filesystem::path runtimeFolder,
                 OutputOf outputOf)
      : CrtcGammaTables(std::move(connection), std::move(runtimeFolder), std::move(outputOf)) {}
};

}  // namespace tarnivox
