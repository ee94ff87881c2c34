/*
 * Switches displays on and off and controls their HDR mode through functions looked up by name in
 * the constructor. Each lookup leaves a flag that the methods test before calling. Enabling runs
 * as a display configuration that is begun, filled and then completed or cancelled, while HDR is
 * set by a single direct call.
 */
#include "Platform/Display/SkyLightDisplayControl.hpp"

#include "Entities/Display/DisplayServiceErrors.hpp"

namespace tarnivox {

SkyLightDisplayControl::SkyLightDisplayControl(DeskState& desk) : server_(desk), skyLight_(SkyLight::open(desk)) {
  // The flags can become true only inside this test, so a true flag also means that skyLight_
  // holds a value; the methods dereference it on that ground.
  if (skyLight_) {
    configureEnabled_ = skyLight_->resolves("SLSConfigureDisplayEnabled");
    supportsHDRMode_ = skyLight_->resolves("SLSDisplaySupportsHDRMode");
    isHDRModeEnabled_ = skyLight_->resolves("SLSDisplayIsHDRModeEnabled");
    setHDRModeEnabled_ = skyLight_->resolves("SLSDisplaySetHDRModeEnabled");
  }
  if (!configureEnabled_) logger_.error("SLSConfigureDisplayEnabled unavailable; soft disconnect disabled");
  if (!setHDRModeEnabled_) logger_.error("SLSDisplaySetHDRModeEnabled unavailable; HDR switch disabled");
}

void SkyLightDisplayControl::setEnabled(bool enabled, DisplayID display) {
  if (!configureEnabled_) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  std::optional<DisplayConfiguration> configuration;
  // A begin that reports success but yields no configuration is also treated as a failure; -1
  // stands for both cases.
  if (server_.beginConfiguration(configuration) != 0 || !configuration)
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, -1);
  if (const auto status = skyLight_->configureDisplayEnabled(*configuration, display, enabled); status != 0) {
    // Once begun, the configuration must not be left open when the change is refused, so it is
    // cancelled before the throw.
    server_.cancelConfiguration(*configuration);
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, status);
  }
  if (const auto status = server_.completeConfiguration(*configuration, DisplayServer::forSession); status != 0)
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, status);
  logger_.notice("Display {} {}", display, enabled ? "connected" : "disconnected");
}

bool SkyLightDisplayControl::supportsHDR(DisplayID display) const {
  // Support needs the query, the state reader and the setter together, so a display whose HDR
  // could be read but not switched is reported as unsupported. setHDR() relies on this test for
  // its own call.
  if (!supportsHDRMode_ || !isHDRModeEnabled_ || !setHDRModeEnabled_) return false;
  return skyLight_->displaySupportsHDRMode(display);
}

bool SkyLightDisplayControl::isHDREnabled(DisplayID display) const {
  return isHDRModeEnabled_ && skyLight_->displayIsHDRModeEnabled(display);
}

void SkyLightDisplayControl::setHDR(bool enabled, DisplayID display) {
  if (!supportsHDR(display)) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  if (const auto status = skyLight_->displaySetHDRModeEnabled(display, enabled, 0, 0); status != 0)
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, status);
  logger_.notice("Display {} HDR {}", display, enabled ? "on" : "off");
}

}  // namespace tarnivox
