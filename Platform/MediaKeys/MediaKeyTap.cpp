/*
 * Listens to system-defined keyboard events through a tap and decides for each whether it is
 * swallowed or passed on. The tap's callback feeds handle, which decodes the key, asks the
 * brightness or volume handler, and remembers the codes whose key-down was taken so that the
 * key-up shares its fate. The same function revives the tap when the system disables it.
 * Brightness presses also carry the list of candidate displays, worked out from the location of
 * the event.
 */
#include "Platform/MediaKeys/MediaKeyTap.hpp"

#include <array>
#include <map>

#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Keyboard/Accessibility.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {
constexpr std::int64_t soundUp = 0, soundDown = 1, brightnessUp = 2, mute = 7;  // brightness down is 3
constexpr std::int64_t keyDown = 0x0A;
}  // namespace

MediaKeyTap::MediaKeyTap(DeskKeyboard& keyboard) : keyboard_(keyboard) {}

MediaKeyTap::~MediaKeyTap() { uninstall(); }

bool MediaKeyTap::isTrusted() const { return Accessibility::isProcessTrusted(keyboard_.desk()); }

void MediaKeyTap::requestTrust() { Accessibility::promptForTrust(keyboard_.desk()); }

bool MediaKeyTap::start(BrightnessHandler handler) {
  // The handler is stored before the tap exists, so the first event already finds it. It stays
  // stored when installing fails.
  handler_ = std::move(handler);
  return install();
}

void MediaKeyTap::stop() {
  uninstall();
  handler_ = nullptr;
  swallowed_.clear();
  logger_.notice("Brightness key tap removed");
}

bool MediaKeyTap::install() {
  // Dropping the old tap first keeps at most one alive, which lets handle call this again to
  // replace a dead tap.
  uninstall();
  const auto tap = keyboard_.createEventTap(
      std::uint64_t{1} << DeskKeyboard::systemDefined,
      [this](std::uint32_t type, const DeskKeyboard::Event& event) -> std::optional<DeskKeyboard::Event> {
        // An empty result swallows the event; returning the event passes it on unchanged.
        if (handle(type, event)) return std::nullopt;
        return event;
      });
  if (!tap) {
    logger_.error("CGEvent.tapCreate failed (Accessibility not granted?)");
    return false;
  }
  keyboard_.enableTap(*tap, true);
  tap_ = tap;
  return true;
}

void MediaKeyTap::uninstall() {
  if (tap_) keyboard_.invalidateTap(*tap_);
  tap_.reset();
}

bool MediaKeyTap::handle(std::uint32_t type, const DeskKeyboard::Event& event) {
  if (type == DeskKeyboard::tapDisabledByTimeout || type == DeskKeyboard::tapDisabledByUserInput) {
    logger_.notice("Event tap disabled by the system ({}); re-enabling", type);
    if (tap_) keyboard_.enableTap(*tap_, true);
    // Enabling may not take effect, so the state is read back before the tap is replaced. The
    // notice itself is not a key and is never swallowed.
    if (tap_ && keyboard_.isTapEnabled(*tap_)) return false;
    if (!install()) logger_.error("Event tap could not be recreated");
    return false;
  }
  if (type != DeskKeyboard::systemDefined || event.subtype != auxiliaryControlButtons) return false;
  // For example, 0x00020A01 splits into code 2 (brightness up), state 0x0A (down) and repeat bit
  // 1.
  const auto data1 = static_cast<std::uint32_t>(event.data1);
  const std::int64_t code = (data1 >> 16) & 0xFFFF;
  // The mask ignores the lowest bit of the code, so codes 2 and 3 both match.
  const bool isBrightness = (data1 & 0xFFFE0000u) == 0x20000u;
  const bool isVolume = code == soundUp || code == soundDown || code == mute;
  if (!isBrightness && !isVolume) return false;
  // Anything but a key-down is swallowed only if the latest key-down of that code was.
  if (((data1 >> 8) & 0xFF) != keyDown) return swallowed_.contains(code);

  // Both modifiers must be held; Shift or Option alone leaves the step coarse.
  const bool isFine = (event.flags & (shiftFlag | optionFlag)) == (shiftFlag | optionFlag);
  bool handled = false;
  if (isBrightness) {
    if (handler_) handled = handler_({code == brightnessUp, isFine, candidatesAt(keyboard_.desk(), event.location)});
  } else if (volumeHandler) {
    const auto key = code == soundUp ? VolumeKeyPress::Key::up
                     : code == soundDown ? VolumeKeyPress::Key::down
                                         : VolumeKeyPress::Key::mute;
    handled = volumeHandler({key, isFine, (data1 & 1u) != 0});
  }
  // The latest key-down decides: erasing the code lets the coming key-up through when this press
  // was not taken, even if an earlier one was.
  if (handled)
    swallowed_.insert(code);
  else
    swallowed_.erase(code);
  return handled;
}

std::vector<DisplayID> MediaKeyTap::candidatesUnderCursor(DeskState& desk, const WindowServer& windows) {
  return candidatesAt(desk, windows.mouseLocation());
}

std::vector<DisplayID> MediaKeyTap::candidatesAt(DeskState& desk, Point point) {
  const DisplayServer server(desk);
  std::optional<DisplayID> underCursor;
  DisplayID found = 0;
  std::uint32_t count = 0;
  if (server.displaysWithPoint(point, 1, &found, &count) == DeskStatus::success && count > 0) underCursor = found;
  // At most 16 online displays are looked at. If the query fails the list counts as empty, and the
  // main display and the one under the point still go into the result.
  std::array<DisplayID, 16> online{};
  std::uint32_t onlineCount = 0;
  if (server.onlineDisplayList(static_cast<std::uint32_t>(online.size()), online.data(), &onlineCount) != DeskStatus::success)
    onlineCount = 0;
  std::map<DisplayID, DisplayID> mirrorOf;
  std::optional<DisplayID> builtIn;
  for (std::uint32_t i = 0; i < onlineCount; ++i) {
    // A master of 0 means that the display mirrors nothing, so only real mirrors enter the map.
    if (const auto master = server.mirrorsDisplay(online[i]); master != 0) mirrorOf[online[i]] = master;
    if (!builtIn && server.isBuiltin(online[i])) builtIn = online[i];
  }
  return BrightnessKeyPress::candidatesFor(underCursor, server.mainDisplay(), builtIn, mirrorOf);
}

}  // namespace tarnivox
