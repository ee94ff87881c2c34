/*
 * Answers the window server's private display calls from the shared desk state. Queries give false
 * or illegalArgument when the display is unknown or not online. HDR and underscan changes are
 * applied at once through modify, while enabling and output modes are staged on the configuration
 * passed in. Each changing call is recorded first, may then end with an injected failure, and
 * checks its arguments last, so the record also holds calls that fail.
 */
#include "System/SkyLight/SkyLight.hpp"

#include <algorithm>

namespace tarnivox {

namespace {

// Two links are the same when all four fields match; this is how a description handed out earlier
// is traced back to a colour mode.
bool sameLink(const Desk::ColorMode& mode, const OutputLinkDescription& link) {
  return mode.bitDepth == link.bitDepth && mode.range == link.range && mode.eotf == link.eotf &&
         mode.encoding == link.pixelEncoding;
}

}  // namespace

std::optional<SkyLight> SkyLight::open(DeskState& desk) {
  if (desk.isMissing(std::string(frameworkName))) return std::nullopt;
  return SkyLight(desk);
}

// The other methods do not consult this themselves, so a caller that skips it can still call a
// function the desk lacks.
bool SkyLight::resolves(const std::string& function) const { return !desk_->isMissing(function); }

std::int32_t SkyLight::configureDisplayEnabled(DisplayConfiguration configuration, DisplayID id, bool enabled) {
  desk_->record("configure enabled " + std::to_string(id) + " " + (enabled ? "on" : "off"));
  if (const auto failure = desk_->injectedFailure(ConfigurationStep::configureEnabled)) return *failure;
  // Asks just that the display exists, not that it is online as the other functions do, so a
  // display that is not online can be named here, for example to enable it.
  if (!desk_->read([&](const Desk& desk) { return desk.display(id) != nullptr; })) return DeskStatus::illegalArgument;
  // Captures by value, so the staged change does not refer to this call's parameters. It looks the
  // display up again and does nothing if it is gone or already in the wanted state.
  const bool staged = desk_->stage(configuration.value, [id, enabled](Desk& desk, auto& notices) {
    auto* display = desk.display(id);
    if (!display || display->enabled == enabled) return;
    display->enabled = enabled;
    // Disabling is reported as a removal too, and enabling as an addition, so listeners watching
    // for either kind of flag learn of it.
    notices[id] |= enabled ? (ReconfigurationFlag::enabled | ReconfigurationFlag::added)
                           : (ReconfigurationFlag::disabled | ReconfigurationFlag::removed);
  });
  // A configuration that stage does not accept comes back as illegalArgument, the same code as for
  // an unknown display.
  return staged ? DeskStatus::success : DeskStatus::illegalArgument;
}

bool SkyLight::displaySupportsHDRMode(DisplayID id) const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = desk.display(id);
    return display && desk.isOnline(*display) && display->hdrSupported;
  });
}

bool SkyLight::displayIsHDRModeEnabled(DisplayID id) const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = desk.display(id);
    return display && desk.isOnline(*display) && display->hdrEnabled;
  });
}

// The last two arguments are ignored.
std::int32_t SkyLight::displaySetHDRModeEnabled(DisplayID id, bool enabled, std::int32_t, std::int32_t) {
  desk_->record("set HDR " + std::to_string(id) + " " + (enabled ? "on" : "off"));
  if (const auto failure = desk_->injectedFailure(ConfigurationStep::setHDR)) return *failure;
  return desk_->modify([&](Desk& desk, auto& notices) {
    auto* display = desk.display(id);
    if (!display || !desk.isOnline(*display) || !display->hdrSupported) return DeskStatus::illegalArgument;
    // Compared before the assignment below, so that setting the present value succeeds without a
    // notice.
    if (display->hdrEnabled != enabled) notices[id] |= ReconfigurationFlag::changed;
    display->hdrEnabled = enabled;
    return DeskStatus::success;
  });
}

std::int32_t SkyLight::currentDisplayMode(DisplayID id, std::int32_t& modeNumber) const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = desk.display(id);
    // On failure modeNumber keeps the caller's value; the other queries with output arguments
    // treat them the same way.
    if (!display || !desk.isOnline(*display)) return DeskStatus::illegalArgument;
    modeNumber = display->outputModeNumber;
    return DeskStatus::success;
  });
}

std::int32_t SkyLight::displayOutputModeCount(DisplayID id, std::int32_t modeNumber, std::int32_t& count) const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = desk.display(id);
    // Colour modes are kept for the current output mode alone, so any other mode number is
    // refused. Callers get the right number from currentDisplayMode first.
    if (!display || !desk.isOnline(*display) || modeNumber != display->outputModeNumber)
      return DeskStatus::illegalArgument;
    count = static_cast<std::int32_t>(display->colorModes.size());
    return DeskStatus::success;
  });
}

std::int32_t SkyLight::displayOutputModeLinkDescriptions(DisplayID id, std::int32_t modeNumber,
                                                         OutputLinkDescription* links, std::int32_t& count,
                                                         std::int32_t& currentIndex) const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = desk.display(id);
    // The caller's array must have room for count entries. A count of 0 is allowed and writes
    // none, but links must still not be null.
    if (!display || !desk.isOnline(*display) || modeNumber != display->outputModeNumber || !links || count < 0)
      return DeskStatus::illegalArgument;
    const auto offered = static_cast<std::int32_t>(display->colorModes.size());
    for (std::int32_t index = 0; index < std::min(count, offered); ++index) {
      const auto& mode = display->colorModes[static_cast<std::size_t>(index)];
      links[index] = {mode.bitDepth, mode.range, mode.eotf, mode.encoding};
    }
    // Reports the number offered, not the number written: with room for 4 and 6 on offer, 4
    // entries are filled and count becomes 6. Callers must not read past their own room, and
    // currentIndex may also lie beyond it.
    count = offered;
    currentIndex = display->currentColorMode;
    return DeskStatus::success;
  });
}

std::int32_t SkyLight::configureDisplayOutputMode(DisplayConfiguration configuration, DisplayID id,
                                                  OutputLinkDescription link) {
  desk_->record("configure output mode " + std::to_string(id));
  if (const auto failure = desk_->injectedFailure(ConfigurationStep::configureOutputMode)) return *failure;
  // Checks the link now, so that a mode the display does not offer fails this call instead of
  // being dropped silently by the staged change.
  const bool offered = desk_->read([&](const Desk& desk) {
    const auto* display = desk.display(id);
    return display && desk.isOnline(*display) &&
           std::any_of(display->colorModes.begin(), display->colorModes.end(),
                       [&](const Desk::ColorMode& mode) { return sameLink(mode, link); });
  });
  if (!offered) return DeskStatus::illegalArgument;
  const bool staged = desk_->stage(configuration.value, [id, link](Desk& desk, auto& notices) {
    auto* display = desk.display(id);
    if (!display) return;
    // Searches again, since the display or its modes may differ from those checked above. Of
    // several equal modes the first is taken.
    const auto it = std::find_if(display->colorModes.begin(), display->colorModes.end(),
                                 [&](const Desk::ColorMode& mode) { return sameLink(mode, link); });
    const auto index = static_cast<std::int32_t>(it - display->colorModes.begin());
    // The end test matters because a failed search yields an index equal to the number of modes,
    // which must not be stored as the current one.
    if (it == display->colorModes.end() || index == display->currentColorMode) return;
    display->currentColorMode = index;
    notices[id] |= ReconfigurationFlag::changed;
  });
  return staged ? DeskStatus::success : DeskStatus::illegalArgument;
}

std::int32_t SkyLight::displayUnderscanParameters(DisplayID id, float& minimum, float& maximum, float& current) const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = desk.display(id);
    // A display without underscan data is refused just like one that is not online.
    if (!display || !desk.isOnline(*display) || !display->underscan) return DeskStatus::illegalArgument;
    minimum = display->underscan->minimum;
    maximum = display->underscan->maximum;
    current = display->underscan->value;
    return DeskStatus::success;
  });
}

std::int32_t SkyLight::displaySetUnderscan(DisplayID id, float value) {
  desk_->record("set underscan " + std::to_string(id) + " " + std::to_string(value));
  if (const auto failure = desk_->injectedFailure(ConfigurationStep::setUnderscan)) return *failure;
  // The notices go unused: an underscan change adds no reconfiguration flag.
  return desk_->modify([&](Desk& desk, auto&) {
    auto* display = desk.display(id);
    if (!display || !desk.isOnline(*display) || !display->underscan) return DeskStatus::illegalArgument;
    display->underscan->value = value;
    return DeskStatus::success;
  });
}

}  // namespace tarnivox
