/*
 * Turns requests to place, mirror, rotate and switch displays into Mutter configurations, and
 * reads the current arrangement back. Each change finds the display's connector in the
 * repository's snapshot, then hands config().apply a function that builds the wanted configuration
 * from the state passed to it. A refusal comes back as a value, is logged with its reason and is
 * thrown as the service's own error, so a change that returns normally was accepted. Between calls
 * only the control remembers anything of its own: how a display was shown before it was switched
 * off.
 */
#include "Linux/Mutter/MutterDisplayServices.hpp"

#include <cmath>
#include <sstream>

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/Display/EDID.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"

namespace tarnivox {

namespace {

using Method = MutterDisplayConfig::Method;

// A stream leaves out trailing zeros, so 1920 is logged as 1920 and not as 1920.000000, which
// std::to_string would give.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// Gives an empty list before the first reading. Displays, layout and EDIDs come from the one
// snapshot taken here, so an id from displays(*screen) turns back into its connector without a
// check.
std::vector<DisplayPlacement> MutterArrangementService::placements() const {
  const auto screen = repository_.snapshot();
  if (!screen) return {};
  const auto& state = *screen->state;
  const auto main = screen->mainDisplay();
  const auto config = configOf(state);
  // Places are told relative to the primary logical monitor: with the primary at (1920, 0), a
  // monitor at Mutter's (0, 0) is placed at (-1920, 0). Without a primary, Mutter's own
  // coordinates stand.
  int originX = 0, originY = 0;
  for (const auto& logical : config)
    if (logical.primary) {
      originX = logical.x;
      originY = logical.y;
    }
  std::vector<DisplayPlacement> out;
  for (const auto& display : repository_.displays(*screen)) {
    const auto connector = *screen->connectorOf(display.id());
    const MutterLogicalChoice* logical = nullptr;
    for (const auto& each : config)
      for (const auto& monitor : each.monitors)
        if (monitor.connector == connector) logical = &each;
    // A connected monitor in no logical monitor is off and has no place to tell.
    if (!logical) continue;
    const auto size = layoutSize(state, *logical);
    const std::int64_t degrees = degreesOf(logical->transform).value_or(0);
    std::optional<Size> physical;
    if (const auto edid = screen->edids.find(connector); edid != screen->edids.end())
      if (const auto parsed = EDID::parse(edid->second); parsed && parsed->sizeCM) {
        // The EDID's centimetres are for the unturned panel: 60 by 34 becomes 600 by 340 mm, or
        // 340 by 600 when turned by 90 or 270 degrees. Without an EDID that parses and has a size,
        // the physical size stays unset.
        const Size mm{double(parsed->sizeCM->width) * 10, double(parsed->sizeCM->height) * 10};
        physical = degrees % 180 == 0 ? mm : Size{mm.height, mm.width};
      }
    // The first monitor of a logical monitor counts as the master. With DP-1 and HDMI-1 in one
    // logical monitor, DP-1 mirrors nothing and HDMI-1 mirrors DP-1's id.
    const auto& master = logical->monitors.front().connector;
    const auto mirrorOf = master == connector ? std::nullopt : screen->id(master);
    out.emplace_back(display.id(), repository_.hardwareKey(display.id()), display.name(), display.isBuiltIn(),
                     main == display.id(), Rect(logical->x - originX, logical->y - originY, size.first, size.second),
                     physical, mirrorOf, degrees, /*isVirtual=*/false, /*notch=*/std::nullopt, display.systemName());
  }
  return out;
}

// All or nothing: one unknown display or unusable point refuses the whole request before anything
// is sent to Mutter.
void MutterArrangementService::apply(const std::map<DisplayID, Point>& origins, bool permanently) {
  std::string action = "apply origins";
  // The last letter tells whether this is the first entry: the text still ends in the s of origins
  // then, and in a closing bracket afterwards, so later entries get a comma.
  for (const auto& [id, point] : origins)
    action += (action.back() == 's' ? " " : ", ") + std::to_string(id) + ": (" + number(point.x) + ", " +
              number(point.y) + ")";
  if (!permanently) action += " for the session";
  const auto screen = repository_.snapshot();
  std::map<std::string, std::pair<int, int>> places;
  for (const auto& [id, point] : origins) {
    const auto connector = screen ? screen->connectorOf(id) : std::nullopt;
    // The finite and 1e7 limits keep the rounded values within int; report throws here, since it
    // is given a refusal.
    if (!connector || !std::isfinite(point.x) || !std::isfinite(point.y) || std::abs(point.x) > 1e7 ||
        std::abs(point.y) > 1e7)
      return report(MutterRefusal{MutterStatus::notBuilt, "no display " + std::to_string(id) + " at that place"}, action);
    places[*connector] = {int(std::lround(point.x)), int(std::lround(point.y))};
  }
  report(repository_.config().apply(
             [&](const MutterState& state) {
               // A mirror moves with its logical monitor: only the first monitor of each counts.
               auto own = places;
               // Index 0 is skipped because it is the monitor the logical monitor is placed by.
               for (const auto& logical : state.logicalMonitors)
                 for (std::size_t index = 1; index < logical.connectors.size(); ++index) {
                   const auto mirror = own.find(logical.connectors[index]);
                   if (mirror == own.end()) continue;
                   // try_emplace keeps a place given for the first monitor itself. If only the
                   // mirror was given one, that place moves the logical monitor; of several
                   // mirrors, the earliest in the list decides.
                   own.try_emplace(logical.connectors.front(), mirror->second);
                   // The mirror's own entry must go, so that withOrigins gets one place for each
                   // logical monitor.
                   own.erase(mirror);
                 }
               return withOrigins(state, own);
             },
             permanently ? Method::persistent : Method::temporary),
         action);
}

// No master ends the mirroring.
void MutterArrangementService::setMirror(DisplayID display, std::optional<DisplayID> master) {
  const std::string action =
      "mirror " + std::to_string(display) + " of " + (master ? std::to_string(*master) : std::string("nothing"));
  const auto screen = repository_.snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  const auto masterConnector = screen && master ? screen->connectorOf(*master) : std::nullopt;
  // An empty masterConnector means either that no master was asked for or that it was not found,
  // so master is tested too. A display cannot mirror itself.
  if (!connector || (master && (!masterConnector || *master == display)))
    return report(MutterRefusal{MutterStatus::notBuilt, "no such display"}, action);
  report(repository_.config().apply(
             [&](const MutterState& state) { return withMirror(state, *connector, masterConnector); },
             Method::persistent),
         action);
}

// The one way out of both changes: it returns only when there is no refusal, and passes the
// refusal's status on in the error.
void MutterArrangementService::report(const std::optional<MutterRefusal>& refusal, const std::string& action) const {
  if (!refusal) {
    logger_.notice("Did {}", action);
    return;
  }
  logger_.error("Failed to {}: {}", action, refusal->reason);
  throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, refusal->status);
}

// A display that is off has no logical monitor to turn, so it is unsupported until it is switched
// on.
bool MutterRotationService::isSupported(DisplayID display) const {
  if (!repository_.isConfigurable()) return false;
  const auto screen = repository_.snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  const auto* monitor = connector ? screen->state->monitor(*connector) : nullptr;
  return monitor && !monitor->isBuiltIn && screen->state->logicalOf(*connector);
}

// Gives 0 for an unknown display, for one that is off and for a transform that degreesOf has no
// angle for.
std::int64_t MutterRotationService::rotation(DisplayID display) const {
  const auto screen = repository_.snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  const auto* logical = connector ? screen->state->logicalOf(*connector) : nullptr;
  return logical ? degreesOf(logical->transform).value_or(0) : 0;
}

void MutterRotationService::setRotation(std::int64_t degrees, DisplayID display) {
  turn(degrees, display, Method::persistent);
}

void MutterRotationService::setTemporaryRotation(std::int64_t degrees, DisplayID display) {
  turn(degrees, display, Method::temporary);
}

// Both an angle without a Mutter transform and a refusal by Mutter reach the caller as
// unsupported; only the log has the reason.
void MutterRotationService::turn(std::int64_t degrees, DisplayID display, Method method) {
  const auto transform = mutterTransform(degrees);
  if (!transform || !isSupported(display)) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  // isSupported has just found this display in the snapshot, which is why neither the snapshot nor
  // the connector is checked again.
  const auto connector = *repository_.snapshot()->connectorOf(display);
  const auto refusal = repository_.config().apply(
      [&](const MutterState& state) { return withTransform(state, connector, *transform); }, method);
  if (refusal) {
    logger_.error("Display {} refused rotation to {}°: {}", display, degrees, refusal->reason);
    throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  }
  logger_.notice("Rotated display {} to {}°{}", display, degrees, method == Method::temporary ? " for the session" : "");
}

// Completes setTemporaryRotation: nothing is turned here, the layout in force is sent once more
// with the persistent method.
void MutterRotationService::keepRotation(DisplayID display) {
  if (!isSupported(display)) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  // The configuration as Mutter shows it now, with the current serial, kept.
  const auto refusal = repository_.config().apply(
      [](const MutterState& state) { return MutterChange{configOf(state), {}}; }, Method::persistent);
  if (refusal) {
    logger_.error("Display {} rotation not kept: {}", display, refusal->reason);
    throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  }
  logger_.notice("Kept the rotation of display {}", display);
}

void MutterDisplayControl::setEnabled(bool enabled, DisplayID display) {
  if (!repository_.isConfigurable()) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  const auto screen = repository_.snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  if (!connector) throw DisplayConnectionError(DisplayConnectionErrorCase::failed, MutterStatus::notBuilt);
  // What is shown must be noted before the change, since the state read afterwards no longer has
  // the display's logical monitor.
  std::optional<MutterShown> shown;
  if (!enabled) {
    const auto* logical = screen->state->logicalOf(*connector);
    const auto* mode = screen->state->monitor(*connector)->current();
    // A display that is already off leaves this empty, so an earlier entry in off_ is not
    // overwritten.
    if (logical && mode) shown = MutterShown{mode->id, logical->scale, logical->transform, logical->primary};
  } else if (const auto found = off_.find(display); found != off_.end()) {
    shown = found->second;
  }
  const auto refusal = repository_.config().apply(
      [&](const MutterState& state) {
        // Without a remembered entry, shown is empty and withMonitorOn has to choose the mode and
        // scale itself.
        return enabled ? withMonitorOn(state, *connector, shown) : without(state, *connector);
      },
      Method::temporary);
  if (refusal) {
    logger_.error("Display {} not switched {}: {}", display, enabled ? "on" : "off", refusal->reason);
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, refusal->status);
  }
  // The memory changes only after Mutter accepted the switch, so a refused attempt to switch on
  // can be repeated with the same mode, scale and transform.
  if (enabled)
    off_.erase(display);
  else if (shown)
    off_[display] = *shown;
  logger_.notice("Display {} switched {}", display, enabled ? "on" : "off");
}

// Gives id 0 when there is no reading yet or the reading has no main display.
DisplayID MutterDisplayControl::mainDisplay() const {
  const auto screen = repository_.snapshot();
  return (screen ? screen->mainDisplay() : std::nullopt).value_or(DisplayID(0));
}

}  // namespace tarnivox
