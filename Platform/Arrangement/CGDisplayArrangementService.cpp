/*
 * Collects each display's place, size, mirroring and notch, and changes origins or mirroring
 * through display-server transactions. A change begins a configuration, fills it in, then
 * completes it, or cancels it at the first step that is refused. Both changing methods describe
 * the action in words up front and finish in report(), which logs success or throws with the
 * status code, so a caller that gets control back knows the server accepted the change.
 */
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"

#include <cmath>
#include <limits>
#include <sstream>

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

namespace {

// The status used when a transaction gives nothing to configure, or an origin cannot be given
// to the display server at all.
constexpr std::int32_t noConfiguration = -1;

// For log text only: default stream formatting drops trailing zeros and keeps six significant
// digits, so 1440.0 reads 1440.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Has to be asked before a cast to a 32-bit integer, since converting an out-of-range double is
// undefined. A double holds both limits exactly, so the limits themselves pass.
bool fitsInt32(double value) {
  return std::isfinite(value) && value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

CGDisplayArrangementService::CGDisplayArrangementService(DeskState& desk, DisplayRepository& repository)
    : server_(desk), screens_(desk), repository_(repository) {}

std::vector<DisplayPlacement> CGDisplayArrangementService::placements() const {
  std::map<DisplayID, Screen> screens;
  // Screens without a display id are skipped, and the first screen with an id wins.
  for (auto& screen : screens_.screens())
    if (screen.displayID) screens.try_emplace(*screen.displayID, std::move(screen));

  std::vector<DisplayPlacement> out;
  for (const auto& display : repository_.displays()) {
    const DisplayID id = display.id();
    const Size size = server_.screenSize(id);
    std::optional<Size> physical;
    // A size with a zero or negative side is passed on as unknown.
    if (size.width > 0 && size.height > 0) physical = size;
    const DisplayID master = server_.mirrorsDisplay(id);
    std::optional<Rect> notch;
    if (const auto it = screens.find(id); it != screens.end()) {
      const Screen& screen = it->second;
      if (screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
        const double width = screen.frame.width();
        const double height = screen.frame.height();
        // The notch is the width left between the two top side areas, given as fractions of the
        // screen. On a 1600 by 1000 frame with side areas 700 wide and a top inset of 30, 200 is
        // left: x 0.4375, width 0.125, height 0.03.
        const double notchWidth = width - screen.auxiliaryTopLeftArea->width() - screen.auxiliaryTopRightArea->width();
        // Positive width and height keep the divisions defined; without a gap or a top inset there
        // is no notch.
        if (notchWidth > 0 && width > 0 && height > 0 && screen.safeAreaInsets.top > 0)
          notch = Rect(screen.auxiliaryTopLeftArea->width() / width, 0, notchWidth / width,
                       screen.safeAreaInsets.top / height);
      }
    }
    // A master of 0 means the display mirrors nothing and becomes an empty value.
    out.emplace_back(id, repository_.hardwareKey(id), display.name(), display.isBuiltIn(), server_.isMain(id),
                     server_.bounds(id), physical, master != 0 ? std::optional<DisplayID>(master) : std::nullopt,
                     static_cast<std::int64_t>(server_.rotation(id)),
                     server_.vendorNumber(id) == VirtualScreenConfig::vendorID, notch, display.systemName());
  }
  return out;
}

void CGDisplayArrangementService::apply(const std::map<DisplayID, Point>& origins, bool permanently) {
  std::string action = "apply origins";
  // The text ends in "s" only before the first entry and in ")" after one, so a space comes first
  // and commas later: "apply origins 1: (0, 0), 2: (1440, 0)".
  for (const auto& [id, point] : origins)
    action += (action.back() == 's' ? " " : ", ") + std::to_string(id) + ": (" + number(point.x) + ", " +
              number(point.y) + ")";
  if (!permanently) action += " for the session";

  // The whole map is checked before anything begins, so one origin out of range refuses the entire
  // set.
  for (const auto& [id, point] : origins) {
    const double x = std::round(point.x);
    const double y = std::round(point.y);
    // Refused before any transaction: the display server takes whole 32-bit coordinates only.
    if (!fitsInt32(x) || !fitsInt32(y)) return report(DeskStatus::illegalArgument, action);
  }

  std::optional<DisplayConfiguration> configuration;
  std::int32_t code = server_.beginConfiguration(configuration);
  // A begin that succeeds without handing over a configuration is turned into an error, so the
  // dereferences below always have a value.
  if (code == 0 && !configuration) code = noConfiguration;
  if (code == 0) {
    // An empty map configures nothing, yet the transaction is still completed.
    for (const auto& [id, point] : origins) {
      code = server_.configureOrigin(*configuration, id, static_cast<std::int32_t>(std::round(point.x)),
                                     static_cast<std::int32_t>(std::round(point.y)));
      if (code != 0) break;
    }
    // Cancelling leaves the code untouched, so report() gets the error of the origin that was
    // refused.
    if (code != 0)
      server_.cancelConfiguration(*configuration);
    else
      code = server_.completeConfiguration(*configuration,
                                           permanently ? DisplayServer::permanently : DisplayServer::forSession);
  }
  report(code, action);
}

void CGDisplayArrangementService::setMirror(DisplayID display, std::optional<DisplayID> master) {
  // True when either side carries the virtual screens' vendor number. Such a mirror is completed
  // for the session only; ending a mirror is completed permanently, whichever displays are
  // involved.
  const bool involvesOwnVirtual =
      server_.vendorNumber(display) == VirtualScreenConfig::vendorID ||
      (master && server_.vendorNumber(*master) == VirtualScreenConfig::vendorID);
  const std::string action =
      "mirror " + std::to_string(display) + " of " + (master ? std::to_string(*master) : std::string("nothing"));

  std::optional<DisplayConfiguration> configuration;
  std::int32_t code = server_.beginConfiguration(configuration);
  if (code == 0 && !configuration) code = noConfiguration;
  if (code == 0) {
    // A master of 0 asks for no mirroring, the same value placements() reads as none.
    code = server_.configureMirror(*configuration, display, master.value_or(0));
    if (code != 0)
      server_.cancelConfiguration(*configuration);
    else
      code = server_.completeConfiguration(*configuration, master && involvesOwnVirtual ? DisplayServer::forSession
                                                                                         : DisplayServer::permanently);
  }
  report(code, action);
}

void CGDisplayArrangementService::report(std::int32_t code, const std::string& action) const {
  if (code == 0) {
    logger_.notice("Did {}", action);
    return;
  }
  // Logged before the throw, so the failure is on record even if the caller swallows the
  // exception.
  logger_.error("Failed to {}: CGError {}", action, code);
  throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, code);
}

}  // namespace tarnivox
