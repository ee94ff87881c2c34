/*
 * Builds the gamma objects for an X server: both entry points open a RandR connection, one from a
 * display name and one from an existing server connection, and pass it with the failure text to
 * one helper that builds the rest or gives up.
 */
#include "Linux/X11Gamma/X11Gamma.hpp"

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {

std::optional<X11Gamma> made(std::unique_ptr<RandRGammaConnection> connection, const std::string& why,
                             const std::filesystem::path& runtimeFolder, X11GammaTables::OutputOf outputOf) {
  if (!connection) {
    Logger{"Gamma"}.notice("No gamma ramps through RandR: {}", why);
    return std::nullopt;
  }
  auto tables = std::make_shared<X11GammaTables>(std::move(connection), runtimeFolder, std::move(outputOf));
  tables->restoreLeftovers();
  // The colour temperature holds a share of the same tables, so dimming and warmth meet in one
  // object, which lives until its last holder lets go.
  return X11Gamma{tables, std::make_shared<X11GammaColorTemperature>(tables)};
}

}  // namespace

std::optional<X11Gamma> X11Gamma::make(const std::string& display, const std::filesystem::path& runtimeFolder,
                                       X11GammaTables::OutputOf outputOf) {
  std::string why;
  auto connection = RandRGammaConnection::open(display, &why);
  return made(std::move(connection), why, runtimeFolder, std::move(outputOf));
}

std::optional<X11Gamma> X11Gamma::make(std::shared_ptr<XcbConnection> server,
                                       const std::filesystem::path& runtimeFolder, X11GammaTables::OutputOf outputOf) {
  std::string why;
  auto connection = RandRGammaConnection::open(std::move(server), &why);
  return made(std::move(connection), why, runtimeFolder, std::move(outputOf));
}

}  // namespace tarnivox
