/*
 * Reads and sets a display's signal colour mode and its underscan through functions looked up by
 * name in the constructor. Colour modes come from outputModes(), which asks for the current
 * display mode, then the number of its links, then their descriptions. Setting one goes through a
 * display configuration that is completed permanently. Underscan is read with its limits, and the
 * setter reads them again to keep the new value within them.
 */
#include "Platform/Display/SkyLightSignalFormat.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Display/DisplayServiceErrors.hpp"

namespace tarnivox {

namespace {

// setColorMode() does the reverse with the same four fields, so a mode taken from colorModes() can
// be handed back to it unchanged.
DisplayColorMode colorModeOf(const OutputLinkDescription& link) {
  return {link.bitDepth, link.range, link.eotf, link.pixelEncoding};
}

}  // namespace

SkyLightSignalFormat::SkyLightSignalFormat(DeskState& desk) : server_(desk), skyLight_(SkyLight::open(desk)) {
  if (skyLight_) {
    currentMode_ = skyLight_->resolves("SLSGetCurrentDisplayMode");
    linkCount_ = skyLight_->resolves("SLSGetDisplayOutputModeCount");
    links_ = skyLight_->resolves("SLSGetDisplayOutputModeLinkDescriptions");
    configureLink_ = skyLight_->resolves("SLSConfigureDisplayOutputMode");
    underscanParameters_ = skyLight_->resolves("SLSDisplayGetUnderscanParameters");
    setUnderscanValue_ = skyLight_->resolves("SLSDisplaySetUnderscan");
  }
  if (!links_ || !configureLink_) logger_.error("SkyLight output modes unavailable; colour mode disabled");
  if (!underscanParameters_ || !setUnderscanValue_) logger_.error("SkyLight underscan unavailable");
}

// Gives the links of the display's current mode and the index of the active one. A missing
// function, a failed call, a negative mode or a count of zero gives nothing.
std::optional<SkyLightSignalFormat::OutputModes> SkyLightSignalFormat::outputModes(DisplayID display) const {
  if (!currentMode_ || !linkCount_ || !links_) return std::nullopt;
  std::int32_t mode = -1;
  if (skyLight_->currentDisplayMode(display, mode) != 0 || mode < 0) return std::nullopt;
  std::int32_t count = 0;
  if (skyLight_->displayOutputModeCount(display, mode, count) != 0 || count <= 0) return std::nullopt;
  OutputModes result;
  result.links.resize(static_cast<std::size_t>(count));
  // Passed in as the room in the buffer and read afterwards as the number of entries filled.
  std::int32_t returned = count;
  if (skyLight_->displayOutputModeLinkDescriptions(display, mode, result.links.data(), returned, result.current) != 0)
    return std::nullopt;
  // The reported number is held between 0 and the allocated count: with room for 8, a reply of 5
  // keeps 5 entries, 12 keeps 8 and -1 keeps none.
  result.links.resize(static_cast<std::size_t>(std::clamp(returned, 0, count)));
  return result;
}

std::vector<DisplayColorMode> SkyLightSignalFormat::colorModes(DisplayID display) const {
  // Without the function that sets a mode the list is empty, though currentColorMode() can still
  // report the one in use.
  if (!configureLink_) return {};
  const auto modes = outputModes(display);
  if (!modes) return {};
  std::vector<DisplayColorMode> out;
  for (const auto& link : modes->links) out.push_back(colorModeOf(link));
  return out;
}

std::optional<DisplayColorMode> SkyLightSignalFormat::currentColorMode(DisplayID display) const {
  const auto modes = outputModes(display);
  // The index comes from the framework and the list may have been shortened, so both bounds are
  // checked before it is used.
  if (!modes || modes->current < 0 || static_cast<std::size_t>(modes->current) >= modes->links.size())
    return std::nullopt;
  return colorModeOf(modes->links[static_cast<std::size_t>(modes->current)]);
}

void SkyLightSignalFormat::setColorMode(const DisplayColorMode& mode, DisplayID display) {
  if (!configureLink_) throw SignalFormatError(SignalFormatErrorCase::unsupported);
  std::optional<DisplayConfiguration> configuration;
  if (server_.beginConfiguration(configuration) != 0 || !configuration)
    throw SignalFormatError(SignalFormatErrorCase::failed, -1);
  const OutputLinkDescription link{mode.bitDepth, mode.range, mode.eotf, mode.encoding};
  if (const auto status = skyLight_->configureDisplayOutputMode(*configuration, display, link); status != 0) {
    // A refused link leaves a begun configuration behind, which is cancelled before the error is
    // thrown.
    server_.cancelConfiguration(*configuration);
    throw SignalFormatError(SignalFormatErrorCase::failed, status);
  }
  if (const auto status = server_.completeConfiguration(*configuration, DisplayServer::permanently); status != 0)
    throw SignalFormatError(SignalFormatErrorCase::failed, status);
  logger_.notice("Display {} signal {} {}-bit range {} eotf {}", display, mode.encodingName(), mode.bitDepth,
                 mode.range, mode.eotf);
}

std::optional<Underscan> SkyLightSignalFormat::underscan(DisplayID display) const {
  // The setter is required even for reading, so underscan is offered only where it can also be
  // changed.
  if (!underscanParameters_ || !setUnderscanValue_) return std::nullopt;
  float minimum = 0, maximum = 0, current = 0;
  if (skyLight_->displayUnderscanParameters(display, minimum, maximum, current) != 0) return std::nullopt;
  // Written as a negated comparison so that a limit that is not a number is rejected as well as an
  // empty or reversed range. It also gives the clamp below the ordered limits it requires.
  if (!(maximum > minimum)) return std::nullopt;
  Underscan result;
  result.value = static_cast<double>(std::clamp(current, minimum, maximum));
  result.range = {static_cast<double>(minimum), static_cast<double>(maximum)};
  return result;
}

void SkyLightSignalFormat::setUnderscan(double value, DisplayID display) {
  if (!setUnderscanValue_) throw SignalFormatError(SignalFormatErrorCase::unsupported);
  // Read afresh for the display's limits; a display without a usable range counts as unsupported.
  const auto current = underscan(display);
  if (!current) throw SignalFormatError(SignalFormatErrorCase::unsupported);
  // No clamp gives a number for what is not one: refused as an illegal argument, nothing stored.
  if (std::isnan(value)) throw SignalFormatError(SignalFormatErrorCase::failed, DeskStatus::illegalArgument);
  // With limits of 0 and 0.2, a request for 0.5 is sent as 0.2 and one for -1 as 0.
  const double clamped = std::clamp(value, current->range.lowerBound, current->range.upperBound);
  if (const auto status = skyLight_->displaySetUnderscan(display, static_cast<float>(clamped)); status != 0)
    throw SignalFormatError(SignalFormatErrorCase::failed, status);
  logger_.notice("Display {} underscan {}", display, std::to_string(value));
}

}  // namespace tarnivox
